#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace card {

// What is drawn around each text line so that it stays legible on a busy picture.
enum class TextEffect { None, Outline, Shadow };

// One card template: its background picture, the avatar box, the text colour and the point
// where the first text line begins, in pixels on the card. The fields after those describe a
// member's own template; their defaults are the built-in four.
struct 模版信息
{
    QByteArray 背景图片;
    qint32 头像左边 = 0;
    qint32 头像顶边 = 0;
    qint32 头像宽度 = 0;
    qint32 头像高度 = 0;
    // 0x00BBGGRR, red in the low byte.
    qint32 文字颜色 = 0;
    qint32 文字左边 = 0;
    qint32 文字顶边 = 0;

    // Shown in the chooser; empty for a built-in template, which is shown by its number.
    QString name;
    QSize cardSize {300, 140};
    // Empty: the card's own font. Likewise a pixel size or weight of 0 keeps the card font's.
    QString fontFamily;
    int fontPixelSize = 0;
    int fontWeight = 0;
    TextEffect textEffect = TextEffect::None;
    // 0x00BBGGRR, as 文字颜色.
    qint32 effectColor = 0;
    // The captions (论坛昵称： ...) before each line.
    bool showCaptions = true;
    // From the top of one line to the top of the next, in pixels.
    int lineSpacing = 20;
    // The member's template's file; empty for a built-in template.
    QString filePath;
};

// The templates in the chooser's order: chooser item k is 模版表 position k + 1.
extern std::vector<模版信息> 模版表;

// A copy of the template at a one-based position; nothing outside 1 .. size.
std::optional<模版信息> templateAt(qsizetype position);

// How many templates are built in: they come first in 模版表.
constexpr qsizetype BuiltinTemplateCount = 4;

// Builds the four built-in templates anew into 模版表.
void loadBuiltinTemplates();

// The built-in templates' avatar box, text colour and text origin, with no background.
模版信息 builtinLayout();

// Appends the member's templates, read from their folder, after those in 模版表.
void loadMemberTemplates();

// The chooser's text for the template at a one-based position: its name, or 名片模版k.
QString templateTitle(qsizetype position);

} // namespace card
