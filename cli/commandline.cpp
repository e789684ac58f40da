/*
 * The program's command line. It decides from argv whether a command runs instead of the window,
 * answers help and version, and runs the card and batch commands. Each command's options are
 * described once, in OptionText tables from which both the QCommandLineParser options and the
 * aligned help are built. runCard checks every value before it builds a CardOrder for
 * CardWorkshop::makeCard; runBatchCommand fills BatchOptions, checks the default template and
 * framing, and hands them to runBatch. Qt's own log messages are silenced, and each run ends with
 * AllMade, SomeFailed or WrongCommand.
 */
#include "commandline.h"

#include "batch.h"
#include "cardlines.h"
#include "cardmessages.h"
#include "cardorder.h"
#include "climessages.h"
#include "helptext.h"
#include "language.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

using card::AvatarFraming;
using card::CardFormat;
using card::CardRefusal;
using card::cardRefusalText;
using card::LineEntry;
using card::LineTable;

namespace cli {

namespace {

// One-letter names are written "-x" and longer ones "--name". A null valueChinese marks a flag
// that takes no value. Each Chinese text has an English twin, and text() is given both.
struct OptionText
{
    QStringList names;
    const char *valueChinese;
    const char *valueEnglish;
    const char *chinese;
    const char *english;
};

// Writes UTF-8 and flushes after every text, so help, notes and errors appear at once and in order
// even when the streams are piped.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// The terminal width the help is written for.
constexpr int HelpWidth = 80;

// Options lined up in two columns, as Debian's commands show them, the second wrapped to the
// help's width.
QString optionList(const std::vector<OptionText> &options)
{
    // The left column is each option's names plus its value word, such as "-t, --template 模版".
    QStringList left;
    for (const OptionText &option : options) {
        QStringList names;
        for (const QString &name : option.names)
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString entry = names.join(QStringLiteral(", "));
        if (option.valueChinese)
            entry += QLatin1Char(' ') + text(option.valueChinese, option.valueEnglish);
        left << entry;
    }
    // Entries are measured with displayWidth rather than character count. Each is padded to the
    // widest, and descriptions start at indent = 2 + width + 2: with a widest entry of 20, an
    // entry of 12 gets 10 spaces and wrapped lines start at column 24.
    int width = 0;
    for (const QString &entry : left)
        width = qMax(width, displayWidth(entry));
    const int indent = 2 + width + 2;
    QString list;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const QString &entry = left.at(qsizetype(i));
        list += QStringLiteral("  ") + entry
            + QString(width - displayWidth(entry) + 2, QLatin1Char(' '))
            + wrapText(text(options[i].chinese, options[i].english), HelpWidth, indent)
            + QLatin1Char('\n');
    }
    return list;
}

// A paragraph of the help, wrapped to its width.
QString paragraph(const char *chinese, const char *english)
{
    return wrapText(text(chinese, english), HelpWidth, 0) + QLatin1Char('\n');
}

// An option with a value gets the value name "value" and no description, because the help shown
// comes from optionList rather than from the parser.
QList<QCommandLineOption> parserOptions(const std::vector<OptionText> &options)
{
    QList<QCommandLineOption> list;
    for (const OptionText &option : options) {
        if (option.valueChinese)
            list << QCommandLineOption(option.names, {}, QStringLiteral("value"));
        else
            list << QCommandLineOption(option.names);
    }
    return list;
}

// The five lines' options, from the card's table of its lines.
std::vector<OptionText> lineOptions()
{
    // One option per LineTable entry, named by its option field. Numeric lines show 号码/NUMBER and
    // others 文字/TEXT, and the line's column name serves as its Chinese help.
    std::vector<OptionText> options;
    for (const LineEntry &line : LineTable) {
        options.push_back({{QLatin1String(line.option)}, line.numeric ? "号码" : "文字",
            line.numeric ? "NUMBER" : "TEXT", line.column, line.englishHelp});
    }
    return options;
}

// The avatar's framing and the lines drawn smaller, told alike for one card and for a list's.
const OptionText &framingOption()
{
    static const OptionText option {{QStringLiteral("framing")}, "方式", "MODE",
        "头像取景：stretch（拉伸，默认）或 crop（裁剪填满），可加 ,rounded 或 ,circle（圆角、"
        "圆形）、,zoom=1.5（1 到 4）、,pan=X:Y（0 到 1，0.5:0.5 居中）",
        "avatar framing: stretch (default) or crop (fill, shape kept), optionally followed "
        "by ,rounded or ,circle, ,zoom=1.5 (1 to 4), ,pan=X:Y (0 to 1, 0.5:0.5 the middle)"};
    return option;
}

const OptionText &shrinkOption()
{
    static const OptionText option {{QStringLiteral("shrink")}, nullptr, nullptr,
        "超出名片右边的行用小一些的字写下（最小 9 像素）",
        "draw lines that run past the card smaller (down to 9 px)"};
    return option;
}

// Built once into a static: the line options come first, then the others, and the framing and
// shrink entries are shared with batchOptions.
const std::vector<OptionText> &cardOptions()
{
    static const std::vector<OptionText> options = [] {
        std::vector<OptionText> options = lineOptions();
        const std::vector<OptionText> others {
            {{QStringLiteral("t"), QStringLiteral("template")}, "模版", "TEMPLATE",
                "模版：序号（内置 1 到 4，你的模版接着排）、名称（名片模版1 或你的模版的名称）"
                "或模版文件（默认 1）",
                "template: a number (built-in 1 to 4, yours after them), a name (名片模版1 or "
                "your template's name) or a template file (default 1)"},
            {{QStringLiteral("a"), QStringLiteral("avatar")}, "文件", "FILE",
                "头像图片（默认内置头像）", "avatar picture (default: the built-in avatar)"},
            framingOption(),
            shrinkOption(),
            {{QStringLiteral("strict")}, nullptr, nullptr,
                "有行超出名片或有字没有字体能显示时不生成名片（默认截去并提示）",
                "make no card when a line runs past it or a character has no font (default: cut "
                "and tell)"},
            {{QStringLiteral("o"), QStringLiteral("output")}, "文件", "FILE",
                "名片文件；格式按扩展名：bmp、png、jpg、gif（头像是动画时为动画）",
                "the card's file; its extension sets the format: bmp, png, jpg, gif (animated when "
                "the avatar is)"},
            {{QStringLiteral("f"), QStringLiteral("force")}, nullptr, nullptr, "覆盖已有的文件",
                "replace an existing file"},
            {{QStringLiteral("h"), QStringLiteral("help")}, nullptr, nullptr, "显示这段说明",
                "show this help"},
        };
        options.insert(options.end(), others.begin(), others.end());
        return options;
    }();
    return options;
}

const std::vector<OptionText> &batchOptions()
{
    static const std::vector<OptionText> options {
        {{QStringLiteral("o"), QStringLiteral("output")}, "文件夹", "FOLDER",
            "名片写入的文件夹（没有则建立）", "folder the cards go to (made if missing)"},
        {{QStringLiteral("t"), QStringLiteral("template")}, "模版", "TEMPLATE",
            "没有“模版”列的行所用的模版（默认 1）",
            "template for the rows that name none (default 1)"},
        framingOption(),
        shrinkOption(),
        {{QStringLiteral("strict")}, nullptr, nullptr,
            "有行超出名片或有字没有字体能显示时不生成那张名片（默认截去并提示）",
            "make no card for a row whose line runs past it or whose character has no font "
            "(default: cut and tell)"},
        {{QStringLiteral("allow-outside")}, nullptr, nullptr,
            "名单里的头像和模版可以在名单所在的文件夹之外（默认不许）",
            "let the list's avatar and template paths leave the list's folder (refused by "
            "default)"},
        {{QStringLiteral("format")}, "格式", "FORMAT", "png（默认）、bmp、jpg 或 gif",
            "png (default), bmp, jpg or gif"},
        {{QStringLiteral("name")}, "样式", "PATTERN",
            "文件名样式，默认 {论坛昵称}的名片；可用 {论坛名称} {论坛职位} {联系QQ} {个性签名} "
            "{行号}",
            "file name pattern, default {论坛昵称}的名片; also {nickname} {forum} {position} {qq} "
            "{signature} {row}"},
        {{QStringLiteral("f"), QStringLiteral("force")}, nullptr, nullptr, "覆盖已有的文件",
            "replace existing files"},
        {{QStringLiteral("j"), QStringLiteral("jobs")}, "N", "N",
            "同时制作的名片数（默认为处理器核数）", "cards made at once (default: the cores)"},
        {{QStringLiteral("encoding")}, "编码", "ENCODING",
            "名单的编码：auto（默认）、utf-8、gbk、gb18030、utf-16le",
            "the list's encoding: auto (default), utf-8, gbk, gb18030, utf-16le"},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, nullptr, nullptr,
            "只显示错误，不显示进度和总结", "errors only: no progress, no summary"},
        {{QStringLiteral("h"), QStringLiteral("help")}, nullptr, nullptr, "显示这段说明",
            "show this help"},
    };
    return options;
}

QString mainHelp()
{
    return text("用法：namecard                         打开窗口\n"
                "      namecard card [选项] -o 文件     生成一张名片\n"
                "      namecard batch 名单 -o 文件夹 [选项]\n"
                "                                       按名单（CSV 或 TSV）批量生成名片\n"
                "      namecard --help | --version\n\n",
               "Usage: namecard                          open the window\n"
               "       namecard card [OPTIONS] -o FILE   make one card\n"
               "       namecard batch LIST -o FOLDER [OPTIONS]\n"
               "                                         make a card for every row of a list\n"
               "       namecard --help | --version\n\n")
        + paragraph("“namecard card --help”和“namecard batch --help”列出各自的选项。",
            "'namecard card --help' and 'namecard batch --help' list their options.")
        + paragraph("退出状态：0 全部生成，1 有名片没有生成，2 命令有误。",
            "Exit status: 0 all made, 1 some card not made, 2 wrong command.");
}

QString cardHelp()
{
    return text("用法：namecard card [选项] -o 文件\n", "Usage: namecard card [OPTIONS] -o FILE\n")
        + paragraph("生成一张名片。联系QQ 只能是数字，可以不填。",
            "Make one card. The QQ number is digits only, or left out.")
        + text("\n选项：\n", "\nOptions:\n") + optionList(cardOptions());
}

QString batchHelp()
{
    return text("用法：namecard batch [选项] 名单 -o 文件夹\n",
               "Usage: namecard batch [OPTIONS] LIST -o FOLDER\n")
        + paragraph("为名单的每一行生成一张名片。名单是 CSV 或 TSV（UTF-8 或 GBK），第一行是列名："
                    "论坛昵称、论坛名称、论坛职位、联系QQ、个性签名、头像、模版、头像取景（或英文 "
                    "nickname、forum、position、qq、signature、avatar、template、framing）。"
                    "联系QQ 只能是数字，可以空着；不是数字的行（如电子表格改成的 1.23457E+11）"
                    "不生成名片。",
            "Make a card for every row of the list, a CSV or TSV file (UTF-8 or GBK) whose "
            "first row names the columns: nickname, forum, position, qq, signature, avatar, "
            "template, framing (or their Chinese names). A QQ number is digits only, or empty; "
            "a row with anything else (such as 1.23457E+11, as a spreadsheet may turn it) makes "
            "no card.")
        + paragraph("头像和模版文件的路径相对于名单所在的文件夹，且须在其中。名单写作“-”时从标准"
                    "输入读取，这些路径则相对于当前文件夹。",
            "Avatar and template file paths are relative to the list's folder and must stay "
            "inside it. A list given as '-' is read from the standard input, and those paths "
            "are then relative to the current folder.")
        + text("\n选项：\n", "\nOptions:\n") + optionList(batchOptions());
}

// A wrong command: one line and the way to the help.
int wrong(const QString &problem, const char *command)
{
    print(stderr,
        QStringLiteral("namecard: %1\n").arg(problem)
            + text("用“namecard %1 --help”查看用法。\n", "Try 'namecard %1 --help'.\n")
                  .arg(QLatin1String(command)));
    return WrongCommand;
}

// ParseAsLongOptions reads "-output" as "--output" rather than as single-letter flags. When
// parsing fails and no name is unknown, the failure is taken to be a missing value, and Qt's own
// error text is shown.
bool parse(QCommandLineParser &parser, const std::vector<OptionText> &options,
    const QStringList &arguments, QString *problem)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(parserOptions(options));
    if (parser.parse(arguments))
        return true;
    QStringList unknown;
    for (const QString &name : parser.unknownOptionNames())
        unknown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    *problem = unknown.isEmpty()
        ? text("选项缺少值：%1", "an option misses its value: %1").arg(parser.errorText())
        : text("不认识的选项：%1", "unknown option: %1").arg(unknown.join(QStringLiteral(" ")));
    return false;
}

// Reads a command's options: the status to end with when that is all (a wrong command, or its
// help printed), nothing when the command goes on.
std::optional<int> readCommand(QCommandLineParser &parser, const std::vector<OptionText> &options,
    const QStringList &arguments, const QString &help, const char *command)
{
    QString problem;
    if (!parse(parser, options, arguments, &problem))
        return wrong(problem, command);
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, help);
        return AllMade;
    }
    return std::nullopt;
}

// Why the --framing value cannot be used; empty when it can.
QString framingProblem(const QString &framing)
{
    AvatarFraming unused;
    return framingFaultText(applyFraming(framing, unused));
}

// The checks run in order: extra words, -o, the output's extension, each line, the template, then
// the framing. All of them are usage errors ending in WrongCommand before anything is drawn; the
// format comes from the output's suffix.
int runCard(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> ended
        = readCommand(parser, cardOptions(), arguments, cardHelp(), "card"))
        return *ended;
    if (!parser.positionalArguments().isEmpty())
        return wrong(text("多余的参数：%1", "unexpected argument: %1")
                         .arg(parser.positionalArguments().join(QLatin1Char(' '))),
            "card");
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        return wrong(text("缺少 -o 文件", "missing -o FILE"), "card");
    const std::optional<CardFormat> format = card::formats::formatNamed(QFileInfo(output).suffix());
    if (!format)
        return wrong(text("文件的扩展名应是 bmp、png、jpg 或 gif：%1",
                         "the file's extension must be bmp, png, jpg or gif: %1")
                         .arg(output),
            "card");

    CardWorkshop workshop;
    CardOrder order;
    // Walks order.lines and LineTable by the same index. Numeric lines must pass isNumberValue and
    // are stored trimmed, so "--qq ' 12345 '" becomes "12345"; text lines are kept exactly as
    // typed.
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
        const QString value = parser.value(QLatin1String(LineTable[i].option));
        if (LineTable[i].numeric && !isNumberValue(value))
            return wrong(text("--%1 只能是数字：%2", "--%1 must be digits only: %2")
                             .arg(QLatin1String(LineTable[i].option), value),
                "card");
        order.lines[i] = LineTable[i].numeric ? value.trimmed() : value;
    }
    order.templateName = parser.value(QStringLiteral("template"));
    CardRefusal refused;
    // Checking the template before drawing makes a wrong name a usage error (WrongCommand) rather
    // than a card that failed.
    if (!workshop.templateNamed(order.templateName, &refused))
        return wrong(cardRefusalText(refused), "card");
    order.avatarPath = parser.value(QStringLiteral("avatar"));
    order.framing = parser.value(QStringLiteral("framing"));
    if (const QString framing = framingProblem(order.framing); !framing.isEmpty())
        return wrong(framing, "card");
    order.shrinkToFit = parser.isSet(QStringLiteral("shrink"));
    order.strict = parser.isSet(QStringLiteral("strict"));
    order.format = *format;
    // One card, saved as the window saves it.
    order.pngEffort = imaging::PngEffort::Best;
    order.outputPath = output;
    order.replace = parser.isSet(QStringLiteral("force"));
    const OrderOutcome outcome = workshop.makeCard(order);
    // Notes are printed even when the card also has a problem. A WrittenUnconfirmed card prints
    // its warning but still returns AllMade, because failed() does not count it.
    for (const QString &note : outcomeNotes(outcome))
        print(stderr, QStringLiteral("namecard: %1\n").arg(note));
    if (outcome.problem == OrderProblem::None)
        return AllMade;
    print(stderr, QStringLiteral("namecard: %1\n").arg(outcomeText(outcome)));
    return outcome.failed() ? SomeFailed : AllMade;
}

int runBatchCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> ended
        = readCommand(parser, batchOptions(), arguments, batchHelp(), "batch"))
        return *ended;
    const QStringList lists = parser.positionalArguments();
    // Exactly one positional argument is taken as the list; none and several get different
    // messages.
    if (lists.size() != 1)
        return wrong(lists.isEmpty() ? text("缺少名单文件", "missing the list file")
                                     : text("只能给一个名单文件", "give one list file only"),
            "batch");
    BatchOptions options;
    options.listPath = lists.front();
    options.outputFolder = parser.value(QStringLiteral("output"));
    if (options.outputFolder.isEmpty())
        return wrong(text("缺少 -o 文件夹", "missing -o FOLDER"), "batch");
    options.templateName = parser.value(QStringLiteral("template"));
    options.framing = parser.value(QStringLiteral("framing"));
    options.shrinkToFit = parser.isSet(QStringLiteral("shrink"));
    // Without --format the format, like the name pattern below, stays at BatchOptions' own
    // default.
    if (parser.isSet(QStringLiteral("format"))) {
        const std::optional<CardFormat> format
            = card::formats::formatNamed(parser.value(QStringLiteral("format")));
        if (!format)
            return wrong(
                text("格式应是 png、bmp、jpg 或 gif", "the format must be png, bmp, jpg or gif"),
                "batch");
        options.format = *format;
    }
    if (parser.isSet(QStringLiteral("name")))
        options.namePattern = parser.value(QStringLiteral("name"));
    options.replace = parser.isSet(QStringLiteral("force"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    // Defaults to the cores Qt reports. A given value must parse as an integer from 1 to 256, so
    // "0", "300" and "4x" are all usage errors.
    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool number = false;
        options.jobs = parser.value(QStringLiteral("jobs")).toInt(&number);
        if (!number || options.jobs < 1 || options.jobs > 256)
            return wrong(
                text("--jobs 应是 1 到 256 的整数", "--jobs must be a whole number from 1 to 256"),
                "batch");
    }
    if (parser.isSet(QStringLiteral("encoding"))) {
        const std::optional<TextEncoding> encoding
            = encodingNamed(parser.value(QStringLiteral("encoding")));
        if (!encoding)
            return wrong(text("不认识的编码：%1", "unknown encoding: %1")
                             .arg(parser.value(QStringLiteral("encoding"))),
                "batch");
        options.encoding = *encoding;
    }
    options.strict = parser.isSet(QStringLiteral("strict"));
    options.allowOutside = parser.isSet(QStringLiteral("allow-outside"));
    CardWorkshop workshop;
    CardRefusal refused;
    // The default template and the framing are checked once, before any row is read, so a wrong
    // default ends the command with WrongCommand instead of failing every row that uses it.
    if (!workshop.templateNamed(options.templateName, &refused))
        return wrong(cardRefusalText(refused), "batch");
    if (const QString framing = framingProblem(options.framing); !framing.isEmpty())
        return wrong(framing, "batch");
    return runBatch(options, workshop);
}

// The command line speaks to the member in its own lines only: what Qt logs (a picture
// reader's remark, a headless session's missing runtime folder, debugging a member switched on
// with QT_LOGGING_RULES) is no problem of theirs, and a normal run prints nothing. Only a fatal
// message, after which Qt ends the program, is still told.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "namecard: %s\n", message.toLocal8Bit().constData());
}

// How many single-character edits turn one word into the other.
int editDistance(const QString &a, const QString &b)
{
    // Levenshtein distance kept in a single row. Before row[j] is overwritten, diagonal holds the
    // previous row's value at j-1. "crad" against "card" gives 2 (two substitutions), and "bach"
    // against "batch" gives 1.
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1,
                diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// A word where a command should be: a usage error, with the command meant when it is near.
int unknownCommand(const QString &command)
{
    QString problem = text("不认识的命令“%1”（命令有 card 和 batch）",
        "unknown command '%1' (the commands are card and batch)")
                          .arg(command);
    // The typed word is lowercased and each known command within two edits is suggested, so "CRAD"
    // suggests card and "bach" suggests batch.
    for (const char *known : {"card", "batch"}) {
        if (editDistance(command.toLower(), QLatin1String(known)) <= 2)
            problem += text("；是不是“%1”？", "; did you mean '%1'?").arg(QLatin1String(known));
    }
    print(stderr,
        QStringLiteral("namecard: %1\n").arg(problem)
            + text("用“namecard --help”查看用法。\n", "Try 'namecard --help'.\n"));
    return WrongCommand;
}

} // namespace

bool wantsCommandLine(int argc, char **argv)
{
    // With no argument the window opens.
    if (argc < 2)
        return false;
    // The window takes no word: any word is a command, known or mistyped. An option that is not
    // the command line's own is Qt's (-platform, -style) and goes to the window.
    const QByteArray first(argv[1]);
    if (!first.startsWith('-'))
        return true;
    // Of dash options, only help and version belong to the command line. The bare word "help"
    // needs no case here, because any word without a dash already returned true.
    return first == "--help" || first == "-h" || first == "--version" || first == "-v";
}

// Looks only at the first argument, so "namecard card --help" is not caught here; readCommand
// answers it with the command's own help.
bool wantsHelpOrVersion(int argc, char **argv)
{
    if (argc < 2)
        return false;
    const QByteArray first(argv[1]);
    return first == "help" || first == "--help" || first == "-h" || first == "--version"
        || first == "-v";
}

// Installs the quiet handler itself, so it works when called without runCommandLine. Any first
// argument other than a version flag prints the main help.
int answerHelpOrVersion(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "--version" || command == "-v") {
        print(stdout,
            QStringLiteral("namecard %1\n").arg(QLatin1String(NAMECARD_VERSION))
                + text("映笺坊：论坛名片生成工具\n", "映笺坊: a forum name card maker\n"));
        return AllMade;
    }
    print(stdout, mainHelp());
    return AllMade;
}

// Expects a word after the program's name, as wantsCommandLine requires before the command line is
// chosen; argv[1] is read only after the help and version words are ruled out.
int runCommandLine(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    // Help and version are answered before anything of Qt's starts.
    if (wantsHelpOrVersion(argc, argv))
        return answerHelpOrVersion(argc, argv);
    const QByteArray command(argv[1]);
    if (command != "card" && command != "batch")
        return unknownCommand(QString::fromLocal8Bit(command));
    // Nothing here needs a display: cards are drawn into pictures in memory, on the platform
    // that connects to none, so a card is the same with a display or without.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Taken from QCoreApplication rather than raw argv.
    QStringList arguments = QCoreApplication::arguments();
    // The parser takes the command as the program's name.
    arguments.removeAt(0);
    if (command == "card")
        return runCard(arguments);
    return runBatchCommand(arguments);
}

} // namespace cli
