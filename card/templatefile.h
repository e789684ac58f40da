#pragma once

#include "templateproblem.h"
#include "templates.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace card {

// A member's template as one PNG file: the background at the card's size, with the template's
// settings as JSON in an iTXt chunk of its own, so that the template can be shared as a
// picture. A file read back is hostile: every bound below is checked before anything is kept.

constexpr int MinCardWidth = 120;
constexpr int MaxCardWidth = 800;
constexpr int MinCardHeight = 40;
constexpr int MaxCardHeight = 300;
// A template file larger than this is not read.
constexpr qint64 TemplateFileLimit = qint64(4) << 20;
// The settings' JSON, and a template's name in characters.
constexpr qsizetype TemplateSettingsLimit = 16 * 1024;
constexpr qsizetype TemplateNameLimit = 40;
constexpr qsizetype FontFamilyLimit = 100;
// The version of the settings this program writes and reads.
constexpr int TemplateSettingsVersion = 1;

struct TemplateReading
{
    // Nothing when the file is refused; problem then says why.
    std::optional<模版信息> value;
    TemplateProblem problem = TemplateProblem::None;
};

// Reads a template file's bytes. The background is always checked by its header; decoded as
// well (bounded, and its size compared) when decodeBackground is set. The template's
// 背景图片 is the file's bytes.
TemplateReading readTemplate(const QByteArray &bytes, bool decodeBackground = true);

// Reads a template file's header only: the PNG signature, IHDR and the settings chunk, each
// checked with its CRC, with the settings checked as readTemplate checks them; every other
// chunk is passed over unread, and no pixel is decoded. The template's 背景图片 stays empty and
// its filePath is the path: the background is read and decoded when first drawn
// (templateBackground).
TemplateReading readTemplateHeader(const QString &path);

// Reads a template file as readTemplate reads its bytes, without decoding the background: its
// 背景图片 holds the file's chunks less any large one that only another program reads (more
// than 64 KB and not needed to draw), and its filePath is the path. A link is never followed.
TemplateReading readTemplateFile(const QString &path);

// Why a template name cannot be used; None for a good one.
TemplateProblem templateNameProblem(const QString &name);

// Why the template's settings do not fit its card; None when they do.
TemplateProblem templateSettingsProblem(const 模版信息 &模版);

// The template file: the background (drawn at the card's size) and the template's settings.
// Empty when the settings do not fit the card or the picture cannot be encoded.
QByteArray writeTemplate(const 模版信息 &模版, const QImage &background);

// The same PNG bytes with the template's settings in place of those they carried.
QByteArray withTemplateSettings(const QByteArray &png, const 模版信息 &模版);

} // namespace card
