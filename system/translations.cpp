#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt 6 moved the file types that its file dialog lists ("Folder", "Drive") to a context of
// their own, which the installed catalogs do not have yet; the same words are translated under
// the file dialog's context, and are taken from there. The catalog calls a file's size 体积 (a
// volume), where every Chinese file manager says 大小.
class MovedContextTranslator final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(
        const char *context, const char *source, const char *disambiguation, int n) const override
    {
        if (qstrcmp(context, "QFileSystemModel") == 0 && qstrcmp(source, "Size") == 0)
            return QStringLiteral("大小");
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QString moved = QCoreApplication::translate("QFileDialog", source, disambiguation, n);
        return moved == QLatin1String(source) ? QString() : moved;
    }
};

} // namespace

namespace sys {

bool installChineseTranslations()
{
    // The program speaks Chinese whatever the desktop's language, so Qt's dates, numbers and
    // dialogs follow suit.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qt_zh_CN gathers the catalogs of every Qt module; qtbase_zh_CN alone covers the dialogs.
    for (const char *catalog : {"qt_zh_CN", "qtbase_zh_CN"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalog), folder)
            && QCoreApplication::installTranslator(translator)) {
            QCoreApplication::installTranslator(
                new MovedContextTranslator(QCoreApplication::instance()));
            return true;
        }
        delete translator;
    }
    qWarning(
        "namecard: Qt's Chinese translations were not found in %s; its dialogs stay in English",
        qPrintable(folder));
    return false;
}

} // namespace sys
