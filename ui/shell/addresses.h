#pragma once

#include <QString>
#include <QUrl>

namespace ui {

// The web addresses the window shows and opens, kept in one place.
namespace addresses {

// Set when the program is built (NAMECARD_AUTHOR_URL, NAMECARD_FORUM_URL); empty when none was
// given.
QString configuredAuthorPage();
QString configuredForumPage();

// The author page that ships with the program, share/namecard/page/index.html beside the
// program's bin directory: in the build tree as when installed.
QUrl builtInPage();

// What the web view shows and the "技术论坛" link and the farewell open: the configured author
// page, else the built-in one.
QString authorPage(const QString &configured);
// What the "云径论坛" link opens: the configured forum, else the built-in page's section on forums.
QString forumPage(const QString &configured);

} // namespace addresses

} // namespace ui
