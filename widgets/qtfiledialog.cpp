#include "qtfiledialog.h"

#include "filefilters.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QTreeView>
#include <algorithm>

namespace {

// Qt's own dialog keeps its columns' widths for all programs in the user's settings, and sizes
// its columns to fit barely, so the size, type and date are cut while room stays empty. They
// are fitted to their contents with a character to spare once shown and after each folder
// loads; the name takes the rest.
class ColumnFitter final : public QObject
{
public:
    explicit ColumnFitter(QFileDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            start();
        return false;
    }

private:
    void start()
    {
        auto *view = m_dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return;
        if (!m_view) {
            m_view = view;
            QHeaderView *header = view->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::Interactive);
            // Types and sizes arrive a little after the names; one fit after they settle.
            for (auto *files : m_dialog->findChildren<QFileSystemModel *>())
                connect(files, &QFileSystemModel::directoryLoaded, this, &ColumnFitter::fitSoon);
            connect(view->model(), &QAbstractItemModel::dataChanged, this, &ColumnFitter::fitSoon);
            connect(view->model(), &QAbstractItemModel::rowsInserted, this, &ColumnFitter::fitSoon);
        }
        fit();
    }

    void fitSoon()
    {
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &ColumnFitter::fit, Qt::QueuedConnection);
        }
    }

    void fit()
    {
        m_pending = false;
        if (!m_view)
            return;
        QHeaderView *header = m_view->header();
        const int spare = m_view->fontMetrics().horizontalAdvance(QChar(0x6587));
        auto *view = static_cast<QAbstractItemView *>(m_view.data());
        for (int column = 1; column < header->count(); ++column) {
            if (!header->isSectionHidden(column))
                header->resizeSection(column,
                    std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column))
                        + spare);
        }
    }

    QFileDialog *m_dialog;
    QPointer<QTreeView> m_view;
    bool m_pending = false;
};

// A file type named in English only (the system's catalog of types has no Chinese name for
// it): its extension and 图片 or 文件, as in "AVIF 图片".
QString chineseTypeName(const QString &named, const QFileInfo &file)
{
    const bool chinese
        = std::any_of(named.cbegin(), named.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
    if (chinese || named.isEmpty())
        return named;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    const QString kind = type.name().startsWith(QLatin1String("image/")) ? QStringLiteral("图片")
                                                                         : QStringLiteral("文件");
    const QString suffix = file.suffix().toUpper();
    return suffix.isEmpty() ? kind : suffix + QLatin1Char(' ') + kind;
}

// Qt's file list writes sizes and dates in the system's language ("102 bytes", "13 Dec 2026");
// the program speaks Chinese whatever the desktop's language, so they are written in the
// program's locale, sizes in the KB and MB that users know rather than KiB and MiB.
class LocalColumns final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        if (index.column() == 3)
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == 2) {
            return chineseTypeName(
                QIdentityProxyModel::data(index, role).toString(), files->fileInfo(source));
        }
        if (files->isDir(source))
            return QString();
        // Qt writes the kilo of this format in lower case (kB).
        return locale.formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat)
            .replace(QLatin1String("kB"), QLatin1String("KB"));
    }
};

} // namespace

namespace widgets {

QStringList qtFilterEntries(const FileDialogRequest &request)
{
    return qtNameFilters(request.filter).split(QStringLiteral(";;"));
}

// Qt names the chosen entry with or without its patterns, depending on how it shows them.
int indexOfQtEntry(const QStringList &entries, const QString &chosen)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == chosen || entries.at(i).startsWith(chosen + QStringLiteral(" (")))
            return int(i);
    }
    return -1;
}

void setUpFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    const bool saving = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The descriptions already name their patterns; Qt would show them a second time.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtFilterEntries(request);
    dialog.setNameFilters(filters);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.filterIndex > 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));

    // A name typed without extension gets the chosen entry's.
    auto suffixFor = [filter = request.filter, fallback = request.defaultExtension, filters](
                         const QString &qtFilter) {
        const QString extension = entryExtension(filter, indexOfQtEntry(filters, qtFilter));
        return extension.isEmpty() ? fallback : extension;
    };
    dialog.setDefaultSuffix(
        saving ? suffixFor(dialog.selectedNameFilter()) : request.defaultExtension);
    if (saving) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, suffixFor](
                const QString &qtFilter) { dialog.setDefaultSuffix(suffixFor(qtFilter)); });
    }

    // Only Qt's own dialog has widgets to fit; a native one shows none of them.
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new LocalColumns(&dialog));
    dialog.installEventFilter(new ColumnFitter(&dialog));
}

} // namespace widgets
