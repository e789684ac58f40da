/*
 * Resolves the author and forum addresses: the configured strings trimmed, else a file URL to the
 * page shipped beside the program.
 */
#include "addresses.h"

#include "configuredaddresses.h"

#include <QCoreApplication>
#include <QDir>

namespace ui {

namespace addresses {

QString configuredAuthorPage()
{
    return QString::fromUtf8(configured::authorPage).trimmed();
}

QString configuredForumPage()
{
    return QString::fromUtf8(configured::forumPage).trimmed();
}

QUrl builtInPage()
{
    return QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationDirPath()
        + QStringLiteral("/../share/namecard/page/index.html")));
}

QString authorPage(const QString &configured)
{
    // An empty setting gives the cleaned file path, so ".../bin/../share/namecard/page/index.html"
    // becomes ".../share/namecard/page/index.html".
    return configured.isEmpty() ? builtInPage().toString(QUrl::FullyEncoded) : configured;
}

QString forumPage(const QString &configured)
{
    if (!configured.isEmpty())
        return configured;
    QUrl section = builtInPage();
    // The forum fallback is that same page at its "forums" fragment.
    section.setFragment(QStringLiteral("forums"));
    return section.toString(QUrl::FullyEncoded);
}

} // namespace addresses

} // namespace ui
