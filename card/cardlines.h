#pragma once

#include <QString>
#include <array>
#include <optional>

namespace card {

// What the program knows of each of the card's five lines, in the order the card writes them
// (CardLines): one table for the card, the command line, the member list and its file names.
struct LineEntry
{
    // Written on the card before the line's text, with a full-width colon: "联系ＱＱ".
    const char *caption;
    // The command line's option: --qq.
    const char *option;
    // The member list's column names, Chinese and English; the Chinese one is also the file-name
    // pattern's key ({联系QQ}), and the English one its English key ({qq}).
    const char *column;
    const char *englishColumn;
    // What the line is, in English, for the help.
    const char *englishHelp;
    // The line holds a number (the QQ number); the others hold text.
    bool numeric;
};

inline constexpr std::array<LineEntry, 5> LineTable {{
    {"论坛昵称", "nickname", "论坛昵称", "nickname", "forum nickname", false},
    {"论坛名称", "forum", "论坛名称", "forum", "forum name", false},
    {"论坛职位", "position", "论坛职位", "position", "position in the forum", false},
    {"联系ＱＱ", "qq", "联系QQ", "qq", "QQ number", true},
    {"个性签名", "signature", "个性签名", "signature", "signature", false},
}};

// The line a member list's column header names: Chinese or English, any case, full-width
// letters as the ASCII ones; nothing for another column.
std::optional<int> lineOfColumn(const QString &header);

} // namespace card
