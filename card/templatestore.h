#pragma once

#include "savemessages.h"
#include "templateproblem.h"
#include "templates.h"

#include <QImage>
#include <QList>
#include <QString>

namespace card {

// The member's own templates: one PNG file each in $XDG_DATA_HOME/namecard/templates/. Only
// regular files of that folder itself are read, replaced or removed, through the folder's own
// descriptor: a link in the folder (or the folder as a link) is never followed, so no file
// elsewhere is read as a template or touched.

// The folder (made on the first save, never at start).
QString templateFolder();

// At most this many of the folder's files are read at start.
constexpr int StoredTemplateLimit = 200;

// The member's templates in the folder, by name; a file that is no valid template is passed
// over, and so is a link. Their backgrounds are checked by header only here: each is decoded when
// first drawn. Each template's filePath names its file.
QList<模版信息> readStoredTemplates();

struct TemplateChange
{
    // The template's file, or empty when nothing was changed; problem then says why. An export
    // that is Unconfirmed has its path.
    QString path;
    TemplateProblem problem = TemplateProblem::None;
    // The template's name as it was kept: an imported template whose name was taken is
    // numbered. For NameTaken, the name that is taken.
    QString name;
    // For CannotSave and Unconfirmed, what the system said, where it said something.
    sys::SaveProblem saveProblem = sys::SaveProblem::None;
    int systemError = 0;
    bool done() const { return problem == TemplateProblem::None; }
};

// The name of the file a template of that name is kept in: the name without path separators,
// control or format characters and leading dots or spaces, at most TemplateFileBaseLimit
// characters, then ".png"; "模版.png" when nothing is left.
QString templateFileName(const QString &templateName);
constexpr qsizetype TemplateFileBaseLimit = 40;

// True for a name that is not free for a member's template: a built-in's (名片模版1, …), which
// the chooser and the command line already know by that name.
bool isBuiltinTemplateName(const QString &name);

// True when the bytes are a PNG that carries a template's settings chunk: a file to offer as a
// template rather than take as a picture. Only the chunks' framing is walked here; reading the
// template checks everything.
bool carriesTemplateSettings(const QByteArray &bytes);

// Copies a template file into the folder once it has been read whole and found good; refused
// with a reason, keeping nothing, when it is not. A name a template already has (or a built-in
// one) is numbered: "晚霞 (2)". The file is named after the template, numbered when taken.
TemplateChange importTemplate(const QString &sourcePath);

// Writes a copy of the member's template in that file of the folder to destination, durably
// (replacing a file there). A copy in place whose folder could not be synced has both its path
// and the problem.
TemplateChange exportTemplate(const QString &path, const QString &destination);

// Saves a template made here, its background at the card's size, under its name.
TemplateChange saveNewTemplate(const 模版信息 &模版, const QImage &background);

// Saves a template edited here over its file in the folder, under the name it has now (no other
// template may have it), with its background at the card's size; only a regular file of the
// folder, written beside it and then taking its place. A new name renames the file as
// renameTemplate does; path is the file as it is named now.
TemplateChange replaceTemplate(const QString &path, const 模版信息 &模版, const QImage &background);

// Gives the template in that file a new name, refused when a built-in or another template has
// it. The file is renamed after it as well: the renamed template is written under its new file
// name (numbered when taken) and the old file then removed; path is then the new file.
TemplateChange renameTemplate(const QString &path, const QString &newName);

// Removes the template's file from the folder; only regular files in the folder are removed.
TemplateChange deleteTemplate(const QString &path);

} // namespace card
