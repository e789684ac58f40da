#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
            && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    qWarning(
        "namecard: Qt's Chinese translations were not found in %s; its dialogs stay in English",
        qPrintable(folder));
    return false;
}

} // namespace sys
