/*
 * Maps each picture problem to the message the user is shown, one fixed string per case. NotAFile
 * and NotAPicture share a message, and None gives empty text, so callers can treat an empty result
 * as nothing to tell.
 */
#include "pictureproblemtext.h"

namespace card {

QString pictureProblemText(imaging::PictureProblem problem)
{
    using imaging::PictureProblem;
    switch (problem) {
    case PictureProblem::None:
        return {};
    case PictureProblem::NoFile:
        return QStringLiteral("头像文件不存在");
    case PictureProblem::Folder:
        return QStringLiteral("这是文件夹，不是图片文件");
    case PictureProblem::NotAFile:
    case PictureProblem::NotAPicture:
        return QStringLiteral("这不是图片文件");
    case PictureProblem::UnsupportedFormat:
        return QStringLiteral("不支持这种图片格式");
    case PictureProblem::Unreadable:
        return QStringLiteral("无法读取这个文件");
    case PictureProblem::FileTooLarge:
        return QStringLiteral("文件太大（超过 64 MB）");
    case PictureProblem::TooLarge:
        return QStringLiteral("图片太大，无法显示");
    case PictureProblem::Damaged:
        return QStringLiteral("图片已损坏或格式无法读取");
    case PictureProblem::TooSlow:
        return QStringLiteral("图片读取超时");
    case PictureProblem::Changing:
        return QStringLiteral("文件正在被改写，稍后再试");
    case PictureProblem::Incomplete:
        return QStringLiteral("图片不完整");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it gives the same empty text as None.
    return {};
}

} // namespace card
