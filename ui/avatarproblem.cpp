/*
 * Turns an avatar picture problem into a message and shows it three ways: in this label, as a
 * warning mark inside the avatar box, and as that box's tooltip and accessible description.
 * update() asks the card for the current problem and hands it to tell(), which does nothing while
 * the message stays the same. The box's own tooltip and description are saved before the first
 * problem shows, and put back once the problem is gone.
 */
#include "avatarproblem.h"

#include "composition.h"
#include "editbox.h"
#include "warningmark.h"

#include <QAction>

QString avatarProblemText(imaging::PictureProblem problem)
{
    using imaging::PictureProblem;
    // NotAFile and NotAPicture share one message, so a change from one to the other alone shows
    // nothing new.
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
    // Reached only for a value outside the listed cases.
    return {};
}

AvatarProblem::AvatarProblem(QWidget *parent, CardUnits &card)
    : QLabel(parent)
    , m_card(card)
    , m_mark(new QAction(this))
{
    setObjectName(QStringLiteral("avatarProblem"));
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("头像提示"));
    m_mark->setObjectName(QStringLiteral("avatarProblemMark"));
    hide();
}

void AvatarProblem::update()
{
    tell(avatarProblem(m_card));
}

void AvatarProblem::tell(imaging::PictureProblem problem)
{
    EditBox *box = m_card.编辑框5;
    const QString reason = avatarProblemText(problem);
    if (reason == m_reason)
        return;
    m_reason = reason;
    // While a problem is shown, the box's tooltip is that problem's text, so saving it then would
    // lose the box's own.
    if (m_shownOn.isEmpty()) {
        // What the box said before the problem, given back once it is gone.
        m_plainToolTip = box->toolTip();
        m_plainDescription = box->accessibleDescription();
    }
    if (reason.isEmpty()) {
        box->removeAction(m_mark);
        box->setToolTip(m_plainToolTip);
        box->setAccessibleDescription(m_plainDescription);
        m_shownOn.clear();
        hide();
        return;
    }
    // A file cut short still shows what was decoded of it.
    const bool partly = problem == imaging::PictureProblem::Incomplete;
    const QString told
        = (partly ? QStringLiteral("头像未能完整显示：%1") : QStringLiteral("头像未能显示：%1"))
              .arg(reason);
    m_shownOn = told;
    m_mark->setText(told);
    // Only once a problem shows, not on the way to the first card: the icon takes a while.
    widgets::showWarningMark(box, m_mark, told);
    box->setToolTip(told);
    box->setAccessibleDescription(told);
    setText(told);
    // With word wrap on, this sets the height the wrapped text needs at the current width.
    resize(width(), heightForWidth(width()));
    show();
    raise();
}

#include "moc_avatarproblem.cpp"
