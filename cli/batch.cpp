#include "batch.h"

#include "cardlines.h"
#include "cardorder.h"
#include "climessages.h"
#include "filenames.h"
#include "foldersaver.h"
#include "helperdecoding.h"
#include "language.h"
#include "listpaths.h"
#include "progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace cli {

namespace {

// Cards written before one sync puts them all on disk and names them.
constexpr qsizetype GroupSize = 64;

// The list's columns beyond the card's five lines (cardlines.h), which come first.
enum class Column { Avatar = 5, Template, Framing, Unknown };

struct ColumnName
{
    const char *chinese;
    const char *english;
    Column column;
};
constexpr std::array<ColumnName, 3> OtherColumns {{{"头像", "avatar", Column::Avatar},
    {"模版", "template", Column::Template}, {"头像取景", "framing", Column::Framing}}};

// The column a header names: one of the five lines (0 to 4) or another column.
int columnNamed(const QString &header)
{
    if (const std::optional<int> line = card::lineOfColumn(header))
        return *line;
    const QString key = header.trimmed().normalized(QString::NormalizationForm_KC);
    for (const ColumnName &name : OtherColumns) {
        if (key == QString::fromUtf8(name.chinese)
            || key.compare(QLatin1String(name.english), Qt::CaseInsensitive) == 0)
            return int(name.column);
    }
    return int(Column::Unknown);
}

// The column names as the list's help and its first-row complaint give them.
QString columnNames(bool english)
{
    QStringList names;
    for (const card::LineEntry &line : card::LineTable)
        names << QString::fromUtf8(english ? line.englishColumn : line.column);
    for (const ColumnName &name : OtherColumns)
        names << QString::fromUtf8(english ? name.english : name.chinese);
    return names.join(english ? QStringLiteral(", ") : QStringLiteral("、"));
}

// Told on the standard error, one line each, never two threads' lines mixed.
class Reporter
{
public:
    Reporter(bool interactive)
        : m_progress(stderr)
        , m_interactive(interactive)
    { }

    void error(const QString &line)
    {
        std::lock_guard guard(m_lock);
        m_progress.clear();
        std::fprintf(stderr, "namecard: %s\n", line.toUtf8().constData());
        std::fflush(stderr);
    }
    bool interactive() const { return m_interactive; }
    void progress(qint64 done, qint64 failed, qint64 total, double fraction, bool force = false)
    {
        if (!m_interactive)
            return;
        std::lock_guard guard(m_lock);
        m_progress.show(done, failed, total, fraction, force);
    }
    void summary(const QString &line)
    {
        if (!m_interactive)
            return;
        std::lock_guard guard(m_lock);
        m_progress.clear();
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    }

private:
    std::mutex m_lock;
    ProgressLine m_progress;
    bool m_interactive;
};

// The rows of the list at path after its header, blank ones aside, as the batch counts them; -1
// when it cannot be read.
qint64 countRows(const QString &path, QChar delimiter, TextEncoding encoding)
{
    QFile list(path);
    if (!list.open(QIODevice::ReadOnly))
        return -1;
    CsvReader reader(&list, delimiter, encoding);
    qint64 rows = 0;
    bool header = false;
    while (std::optional<CsvRecord> record = reader.next()) {
        if (record->isBlank())
            continue;
        if (header)
            ++rows;
        header = true;
    }
    return reader.failed() ? -1 : rows;
}

} // namespace

ExitStatus runBatch(const BatchOptions &options, const CardWorkshop &workshop)
{
    Reporter reporter(!options.quiet && ::isatty(STDERR_FILENO));
    // "-": the list comes from the standard input, read as a file is (a record at a time, each
    // within the reader's limits), and its paths are relative to the current folder.
    const bool fromInput = options.listPath == QLatin1String("-");
    QFile list(options.listPath);
    if (fromInput ? !list.open(STDIN_FILENO, QIODevice::ReadOnly)
                  : !QFileInfo(options.listPath).isFile() || !list.open(QIODevice::ReadOnly)) {
        reporter.error(fromInput
                ? text("无法读取标准输入的名单", "cannot read the list from the standard input")
                : text("无法读取名单“%1”", "cannot read the list '%1'")
                      .arg(QDir::toNativeSeparators(options.listPath)));
        return WrongCommand;
    }
    const QDir listFolder
        = fromInput ? QDir(QDir::currentPath()) : QFileInfo(options.listPath).absoluteDir();
    if (!QDir().mkpath(options.outputFolder) || !QFileInfo(options.outputFolder).isDir()) {
        reporter.error(text("无法建立输出文件夹“%1”", "cannot make the output folder '%1'")
                           .arg(QDir::toNativeSeparators(options.outputFolder)));
        return WrongCommand;
    }
    const QDir output(options.outputFolder);
    const QChar delimiter = !fromInput
            && QFileInfo(options.listPath)
                    .suffix()
                    .compare(QLatin1String("tsv"), Qt::CaseInsensitive)
                == 0
        ? QLatin1Char('\t')
        : QChar();
    CsvReader reader(&list, delimiter, options.encoding);

    // The header row names the columns.
    std::optional<CsvRecord> header = reader.next();
    while (header && header->isBlank())
        header = reader.next();
    std::vector<int> columns;
    QStringList unknown;
    bool anyKnown = false;
    if (header) {
        for (const QString &name : header->fields) {
            columns.push_back(columnNamed(name));
            if (columns.back() == int(Column::Unknown) && !name.trimmed().isEmpty())
                unknown << name.trimmed();
            anyKnown = anyKnown || columns.back() != int(Column::Unknown);
        }
    }
    if (!anyKnown) {
        reporter.error(text("名单的第一行应是列名：%1（或 %2）",
            "the list's first row must name its columns: %2 (or their Chinese names)")
                           .arg(columnNames(false), columnNames(true)));
        return WrongCommand;
    }
    if (!unknown.isEmpty())
        reporter.error(text("名单中这些列不认识，已略过：%1", "unknown columns ignored: %1")
                           .arg(unknown.join(QStringLiteral("、"))));

    QThreadPool pool;
    pool.setMaxThreadCount(options.jobs);
    // One thread that syncs and names the groups of cards, one group at a time.
    QThreadPool committer;
    committer.setMaxThreadCount(1);
    std::atomic<bool> committing {false};
    // Rows in flight: enough to keep every thread fed, few enough that memory stays flat.
    QSemaphore room(options.jobs * 2);
    std::atomic<qint64> made {0};
    std::atomic<qint64> failed {0};
    NameBook names;
    QElapsedTimer clock;
    clock.start();

    qint64 submitted = 0;
    // The progress line counts the rows done out of the list's: a file's are counted before the
    // cards are made; the standard input's are known when it ends.
    qint64 total = reporter.interactive() && !fromInput
        ? countRows(options.listPath, delimiter, options.encoding)
        : -1;
    // The rows done lag the rows read by those in flight.
    const auto fraction = [&] {
        return reader.progress() * double(made + failed) / double(qMax<qint64>(1, submitted));
    };
    const auto fail = [&](qint64 row, const QString &reason) {
        ++failed;
        reporter.error(text("第 %1 行：%2", "row %1: %2").arg(row).arg(reason));
    };

    // The cards go to disk in groups, one sync a group: the disk's sync, not the card, would
    // otherwise set the pace.
    sys::FolderSaver saver(options.outputFolder, options.replace);
    const auto commit = [&] {
        for (const sys::FolderSaver::Outcome &outcome : saver.commit()) {
            if (outcome.failure.isEmpty()) {
                ++made;
                continue;
            }
            OrderOutcome refused;
            refused.path = output.filePath(outcome.name);
            refused.detail = outcome.failure;
            refused.problem = outcome.problem == sys::SaveProblem::Exists
                ? OrderProblem::FileExists
                : OrderProblem::NotWritten;
            fail(outcome.tag, outcomeText(refused));
        }
    };
    const auto tell = [&](qint64 row, const OrderOutcome &outcome) {
        for (const QString &note : outcomeNotes(outcome))
            reporter.error(text("第 %1 行：%2", "row %1: %2").arg(row).arg(note));
    };
    const auto makeOne = [&](const CardOrder &order, qint64 row) {
        OrderOutcome outcome;
        const QByteArray bytes = workshop.cardFile(order, &outcome);
        if (bytes.isEmpty()) {
            fail(row, outcomeText(outcome));
            return;
        }
        tell(row, outcome);
        if (saver.supported()) {
            const QString failure = saver.add(QFileInfo(order.outputPath).fileName(), bytes, row);
            if (failure.isEmpty()) {
                // The group's sync waits on the disk: it runs on a thread of its own, so both
                // cores go on making cards meanwhile.
                if (saver.pending() >= GroupSize && !committing.exchange(true))
                    committer.start([&] {
                        commit();
                        committing = false;
                    });
                return;
            }
            if (saver.supported()) {
                OrderOutcome refused;
                refused.problem = OrderProblem::NotWritten;
                refused.detail = failure;
                refused.path = order.outputPath;
                fail(row, outcomeText(refused));
                return;
            }
        }
        // A file system without unnamed files: each card saved and synced on its own.
        const OrderOutcome saved = saveCard(order, bytes);
        if (saved.problem == OrderProblem::None)
            ++made;
        else if (!saved.failed()) {
            ++made;
            reporter.error(text("第 %1 行：%2", "row %1: %2").arg(row).arg(outcomeText(saved)));
        } else
            fail(row, outcomeText(saved));
    };

    while (std::optional<CsvRecord> record = reader.next()) {
        if (record->isBlank())
            continue;
        ++submitted;
        if (record->problem != CsvProblem::None) {
            fail(record->row, csvRowText(*record));
            continue;
        }
        CardOrder order;
        // The first of the row's paths that leaves the list's folder, told for the row.
        QString refusedPath;
        // The first of the row's values that its line cannot hold.
        QString wrongValue;
        const auto inList = [&](ListFile kind, const QString &value) {
            ListPathProblem problem;
            const QString file
                = fileInList(value, listFolder.absolutePath(), options.allowOutside, &problem);
            if (problem != ListPathProblem::None && refusedPath.isEmpty())
                refusedPath = listPathText(kind, value, problem);
            return file;
        };
        order.templateName = options.templateName;
        order.framing = options.framing;
        order.shrinkToFit = options.shrinkToFit;
        order.strict = options.strict;
        order.format = options.format;
        order.replace = options.replace;
        if (!fromInput)
            order.keep = {options.listPath};
        for (std::size_t i = 0; i < columns.size() && i < std::size_t(record->fields.size()); ++i) {
            const QString &value = record->fields.at(qsizetype(i));
            if (columns[i] < int(card::LineTable.size())) {
                const card::LineEntry &line = card::LineTable[std::size_t(columns[i])];
                if (line.numeric) {
                    if (!isNumberValue(value) && wrongValue.isEmpty())
                        wrongValue = numberValueText(QString::fromUtf8(line.column), value);
                    order.lines[std::size_t(columns[i])] = value.trimmed();
                    continue;
                }
                // A card line is one line: a break inside a quoted field reads as a space.
                order.lines[std::size_t(columns[i])]
                    = QString(value)
                          .replace(QLatin1String("\r\n"), QLatin1String(" "))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .replace(QLatin1Char('\r'), QLatin1Char(' '));
                continue;
            }
            const QString trimmed = value.trimmed();
            if (trimmed.isEmpty())
                continue;
            switch (Column(columns[i])) {
            case Column::Avatar:
                order.avatarPath = inList(ListFile::Avatar, trimmed);
                // Such a picture's helper loads while the rows before it are made.
                if (imaging::namesDecodedApart(order.avatarPath))
                    imaging::warmDecodingHelper();
                break;
            case Column::Template:
                // A template of the chooser by its place or name; anything else is a template
                // file in the list's folder.
                if (workshop.templateNamed(trimmed, nullptr, false))
                    order.templateName = trimmed;
                else
                    order.templateName = inList(ListFile::Template, trimmed);
                break;
            case Column::Framing:
                order.framing = trimmed;
                break;
            case Column::Unknown:
                break;
            }
        }
        if (!wrongValue.isEmpty() || !refusedPath.isEmpty()) {
            fail(record->row, wrongValue.isEmpty() ? refusedPath : wrongValue);
            continue;
        }
        order.outputPath = output.filePath(
            names.take(fillNamePattern(options.namePattern, order.lines, record->row),
                card::formats::extensionOf(options.format)));

        while (!room.tryAcquire(1, 200))
            reporter.progress(made + failed, failed, total, fraction());
        const qint64 row = record->row;
        pool.start([&, order = std::move(order), row] {
            makeOne(order, row);
            room.release();
        });
        reporter.progress(made + failed, failed, total, fraction());
    }
    if (total < 0 && !reader.failed())
        total = submitted;
    while (!pool.waitForDone(200))
        reporter.progress(made + failed, failed, total, fraction());
    committer.waitForDone();
    commit();
    if (reader.failed()) {
        reporter.error(text("名单没有读完：读取出错", "the list could not be read to its end"));
        ++failed;
    }
    reporter.progress(made + failed, failed, total, 1.0, true);

    // Every card counted here was synced and named, and its folder synced, before it was
    // counted.
    const double seconds = qMax(0.001, clock.elapsed() / 1000.0);
    QString summary
        = text("已生成 %1 张名片，用时 %2 秒（每秒 %3 张）", "%1 cards made in %2 s (%3 cards/s)")
              .arg(made.load())
              .arg(seconds, 0, 'f', 1)
              .arg(made / seconds, 0, 'f', 0);
    if (failed > 0)
        summary += text("；%1 行失败", "; %1 rows failed").arg(failed.load());
    reporter.summary(summary);
    return failed > 0 ? SomeFailed : AllMade;
}

} // namespace cli
