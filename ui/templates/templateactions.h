#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

class QAction;
class QWidget;

namespace ui {

struct CardUnits;
class TemplateMaker;

// The member's own templates in the window: 导入模版 (a file dialog, or a template file dropped
// anywhere on the window, offered first), 重命名模版, 编辑模版, 导出模版 and 删除模版 (the
// member's templates only; deleting is confirmed) and 模版制作, in the chooser's right-click menu
// (also from the keyboard: the menu key or Shift+F10 on the chooser). After a change the chooser
// is filled again and the card's document follows. A file imported is read and checked off the
// window's thread, and the chooser changes when it is done; an import or an export is confirmed
// through the notifier.
class TemplateActions : public QObject
{
    Q_OBJECT

public:
    TemplateActions(QWidget *window, CardUnits &card);

    QAction *importAction() const { return m_import; }
    QAction *renameAction() const { return m_rename; }
    QAction *deleteAction() const { return m_delete; }
    QAction *makeAction() const { return m_make; }
    QAction *editAction() const { return m_edit; }
    QAction *exportAction() const { return m_export; }

    // Shows a short confirmation to the member (the window's notice).
    void setNotifier(std::function<void(const QString &text)> notifier)
    {
        m_notifier = std::move(notifier);
    }

    // Starts importing the template file and returns at once; when it is done the template is
    // chosen, or the member is told why it was refused. A later import wins over one that is
    // still on its way.
    void importFile(const QString &path);
    // True while a file is being imported.
    bool importing() const { return m_importsPending > 0; }
    // For a file dropped on the window: when it carries a template's settings, asks whether to
    // import it (or tells why it cannot be) and returns true; false for any other file, which
    // then goes where it would have gone.
    bool offerImport(const QString &path);
    // Writes a copy of the member's chosen template where the member chooses.
    void exportChosen();
    void renameChosen();
    void deleteChosen();
    // Opens the template maker (not waiting on it); a saved template is then chosen.
    TemplateMaker *openMaker();
    // Opens the template maker on the member's chosen template (not waiting on it); nothing,
    // the member told why, when its file cannot be read.
    TemplateMaker *editChosen();

    // Builds the templates anew, fills the chooser and chooses the template of that file, or
    // the first.
    void reload(const QString &chosenPath = {});

signals:
    // An import has been done, refused, or dropped for a later one.
    void importFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseImport();
    void chosenChanged();
    void showMaker(TemplateMaker *maker);
    QString chosenPath() const;

    QWidget *m_window;
    CardUnits &m_card;
    QAction *m_import = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_make = nullptr;
    QAction *m_edit = nullptr;
    // The last template chosen whose background can be drawn.
    int m_usableIndex = -1;
    QThreadPool m_pool;
    quint64 m_importRequest = 0;
    int m_importsPending = 0;
    QAction *m_export = nullptr;
    std::function<void(const QString &text)> m_notifier;
};

} // namespace ui
