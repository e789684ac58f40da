#include "assets.h"

#include <QFile>

namespace assets {

namespace {
QString resourcePath(const QString &name)
{
    static const struct
    {
        const char *name;
        const char *path;
    } table[] = {
        {"模版背景1", ":/pictures/模版背景1.gif"},
        {"模版背景2", ":/pictures/模版背景2.gif"},
        {"模版背景3", ":/pictures/模版背景3.gif"},
        {"模版背景4", ":/pictures/模版背景4.gif"},
        {"默认头像", ":/pictures/默认头像.gif"},
        {"窗口图标", ":/pictures/窗口图标.ico"},
        {"棋盘底图", ":/pictures/棋盘底图.jpg"},
        {"背景曲", ":/tune/背景曲.mid"},
    };
    for (const auto &entry : table) {
        if (name == QString::fromUtf8(entry.name))
            return QString::fromUtf8(entry.path);
    }
    return {};
}
} // namespace

QByteArray bytes(const QString &name)
{
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace assets
