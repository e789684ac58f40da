#pragma once

#include "templates.h"

#include <QImage>
#include <QList>
#include <QString>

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
    // The template's file, or empty when nothing was changed; problem then says why in Chinese.
    QString path;
    QString problem;
    bool done() const { return problem.isEmpty(); }
};

// Copies a template file into the folder once it has been read whole and found good; refused
// with a reason, keeping nothing, when it is not, or when a template of its name is there.
TemplateChange importTemplate(const QString &sourcePath);

// Saves a template made here, its background at the card's size, under its name.
TemplateChange saveNewTemplate(const 模版信息 &模版, const QImage &background);

// Saves a template edited here over its file in the folder, under the name it has now (no other
// template may have it), with its background at the card's size; only a regular file of the
// folder, written beside it and then taking its place.
TemplateChange replaceTemplate(const QString &path, const 模版信息 &模版, const QImage &background);

// Gives the template in that file a new name: the renamed file is written beside it and then
// takes its place.
TemplateChange renameTemplate(const QString &path, const QString &newName);

// Removes the template's file from the folder; only regular files in the folder are removed.
TemplateChange deleteTemplate(const QString &path);
