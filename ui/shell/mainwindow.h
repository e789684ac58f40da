#pragma once

#include "addresses.h"
#include "backgroundmusic.h"
#include "cardunits.h"

#include <QString>
#include <QWidget>
#include <memory>

class EditBox;
class HyperlinkBox;
class Label;
class QPushButton;
class ShapeBox;

namespace ui {

class AvatarDrop;
class AvatarProblem;
class CardActions;
class TemplateActions;
class CardDrag;
class CardOpener;
class PreviewAccess;
class PreviewAnimation;
class SavedNotice;
class FramingControls;
class FramingMenu;
class PreviewFraming;
class TuneSwitch;

// Empty addresses: the author page that ships with the program stands in (addresses.h).
struct MainWindowOptions
{
    QString authorPage = addresses::configuredAuthorPage();
    QString forumPage = addresses::configuredForumPage();
    bool backgroundMusic = true;
    // Where the tune goes; the sound device when empty.
    BackgroundMusic::OutputOpener tuneOutput;
};

// The tool's one window: the card's preview and settings, the web view, the links, the about
// panel and the tune. Its units carry their layout names as object names.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(MainWindowOptions options = {});
    ~MainWindow() override;

    // Runs once the window has been created: makes the card's boards, routes the edit boxes'
    // events to 编辑框1 and shows the window.
    void 准备窗口();

    CardUnits &card() { return m_card; }
    // Made once the first card is on screen; until then nothing.
    QWidget *webView() const { return 超文本浏览框1; }
    CardActions *cardActions() const { return m_actions; }
    TuneSwitch *tuneSwitch() const { return m_tuneSwitch; }
    CardDrag *cardDrag() const { return m_cardDrag; }
    FramingMenu *framingMenu() const { return m_framingMenu; }
    CardOpener *cardOpener() const { return m_cardOpener; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildSettingsFrame();
    void buildAboutFrame();
    void buildWebView();
    void orderTabStops();
    void onFirstActivation();
    void afterFirstCardShown();
    void 选择头像();
    void 致谢道别();
    void 调整布局();
    void saveAndNotify();

    MainWindowOptions m_options;
    // The web view's start page, the "技术论坛" link's target and the farewell page.
    QString m_authorPage;
    CardUnits m_card;
    ShapeBox *外形框1 = nullptr;
    ShapeBox *外形框2 = nullptr;
    Label *标签1 = nullptr;
    Label *标签2 = nullptr;
    Label *标签3 = nullptr;
    Label *标签4 = nullptr;
    QPushButton *按钮1 = nullptr;
    QPushButton *按钮2 = nullptr;
    HyperlinkBox *超级链接框3 = nullptr;
    HyperlinkBox *超级链接框7 = nullptr;
    QWidget *超文本浏览框1 = nullptr;
    TuneSwitch *m_tuneSwitch = nullptr;
    CardActions *m_actions = nullptr;
    TemplateActions *m_templateActions = nullptr;
    AvatarDrop *m_avatarDrop = nullptr;
    CardOpener *m_cardOpener = nullptr;
    CardDrag *m_cardDrag = nullptr;
    PreviewAccess *m_previewAccess = nullptr;
    PreviewAnimation *m_previewAnimation = nullptr;
    SavedNotice *m_savedNotice = nullptr;
    AvatarProblem *m_avatarProblem = nullptr;
    FramingMenu *m_framingMenu = nullptr;
    FramingControls *m_framingControls = nullptr;
    PreviewFraming *m_previewFraming = nullptr;
    bool m_activated = false;
};

} // namespace ui
