#include "listpaths.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

QString fileInList(
    const QString &value, const QString &listFolder, bool allowOutside, ListPathProblem *problem)
{
    *problem = ListPathProblem::None;
    const QDir folder(listFolder);
    if (allowOutside)
        return folder.absoluteFilePath(value);
    if (QDir::isAbsolutePath(value)) {
        *problem = ListPathProblem::Absolute;
        return {};
    }
    // Any ".." at all: "a/../b" stays inside, but a list has no need of it, and a rule without
    // exceptions is one a member can read.
    const QStringList parts = QDir::fromNativeSeparators(value).split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral(".."))) {
        *problem = ListPathProblem::ParentFolder;
        return {};
    }
    const QString joined = folder.absoluteFilePath(value);
    const QString canonical = QFileInfo(joined).canonicalFilePath();
    if (canonical.isEmpty()) {
        // A link whose target is missing leads nowhere inside either.
        if (QFileInfo(joined).isSymLink()) {
            *problem = ListPathProblem::OutsideFolder;
            return {};
        }
        return joined;
    }
    QString root = QFileInfo(folder.absolutePath()).canonicalFilePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (!canonical.startsWith(root)) {
        *problem = ListPathProblem::OutsideFolder;
        return {};
    }
    return canonical;
}

} // namespace cli
