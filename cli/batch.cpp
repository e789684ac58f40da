#include "batch.h"

#include "cardmaker.h"
#include "filenames.h"
#include "foldersaver.h"
#include "language.h"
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

enum class Column { Nickname, Forum, Position, Qq, Signature, Avatar, Template, Framing, Unknown };

Column columnNamed(const QString &header)
{
    struct Name
    {
        const char *chinese;
        const char *english;
        Column column;
    };
    static const std::array<Name, 8> Names {
        {{"论坛昵称", "nickname", Column::Nickname}, {"论坛名称", "forum", Column::Forum},
            {"论坛职位", "position", Column::Position}, {"联系QQ", "qq", Column::Qq},
            {"个性签名", "signature", Column::Signature}, {"头像", "avatar", Column::Avatar},
            {"模版", "template", Column::Template}, {"头像取景", "framing", Column::Framing}}};
    // Full-width letters, as in the card's own caption 联系ＱＱ, count as the ASCII ones.
    const QString key = header.trimmed().normalized(QString::NormalizationForm_KC);
    for (const Name &name : Names) {
        if (key == QString::fromUtf8(name.chinese)
            || key.compare(QLatin1String(name.english), Qt::CaseInsensitive) == 0)
            return name.column;
    }
    return Column::Unknown;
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
    void progress(qint64 done, qint64 failed, double fraction, bool force = false)
    {
        if (!m_interactive)
            return;
        std::lock_guard guard(m_lock);
        m_progress.show(done, failed, fraction, force);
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

} // namespace

ExitStatus runBatch(const BatchOptions &options, const CardWorkshop &workshop)
{
    Reporter reporter(!options.quiet && ::isatty(STDERR_FILENO));
    QFile list(options.listPath);
    if (!QFileInfo(options.listPath).isFile() || !list.open(QIODevice::ReadOnly)) {
        reporter.error(text("无法读取名单“%1”", "cannot read the list '%1'")
                           .arg(QDir::toNativeSeparators(options.listPath)));
        return WrongCommand;
    }
    const QDir listFolder = QFileInfo(options.listPath).absoluteDir();
    if (!QDir().mkpath(options.outputFolder) || !QFileInfo(options.outputFolder).isDir()) {
        reporter.error(text("无法建立输出文件夹“%1”", "cannot make the output folder '%1'")
                           .arg(QDir::toNativeSeparators(options.outputFolder)));
        return WrongCommand;
    }
    const QDir output(options.outputFolder);
    const QChar delimiter
        = QFileInfo(options.listPath).suffix().compare(QLatin1String("tsv"), Qt::CaseInsensitive)
            == 0
        ? QLatin1Char('\t')
        : QChar();
    CsvReader reader(&list, delimiter, options.encoding);

    // The header row names the columns.
    std::optional<CsvRecord> header = reader.next();
    while (header && header->isBlank())
        header = reader.next();
    std::vector<Column> columns;
    QStringList unknown;
    bool anyKnown = false;
    if (header) {
        for (const QString &name : header->fields) {
            columns.push_back(columnNamed(name));
            if (columns.back() == Column::Unknown && !name.trimmed().isEmpty())
                unknown << name.trimmed();
            anyKnown = anyKnown || columns.back() != Column::Unknown;
        }
    }
    if (!anyKnown) {
        reporter.error(text("名单的第一行应是列名：论坛昵称、论坛名称、论坛职位、联系QQ、个性签名、"
                            "头像、模版（或 nickname, forum, position, qq, signature, avatar, "
                            "template）",
            "the list's first row must name its columns: nickname, forum, position, qq, "
            "signature, avatar, template (or their Chinese names)"));
        return WrongCommand;
    }
    if (!unknown.isEmpty())
        reporter.error(text("名单中这些列不认识，已略过：%1", "unknown columns ignored: %1")
                           .arg(unknown.join(QStringLiteral("、"))));

    QThreadPool pool;
    pool.setMaxThreadCount(options.jobs);
    // Rows in flight: enough to keep every thread fed, few enough that memory stays flat.
    QSemaphore room(options.jobs * 2);
    std::atomic<qint64> made {0};
    std::atomic<qint64> failed {0};
    NameBook names;
    QElapsedTimer clock;
    clock.start();

    qint64 submitted = 0;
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
            if (outcome.failure.isEmpty())
                ++made;
            else if (outcome.problem == sys::SaveProblem::Exists)
                fail(outcome.tag,
                    QStringLiteral("文件已存在（要覆盖请用 --force）（%1）").arg(outcome.name));
            else
                fail(outcome.tag, QStringLiteral("%1（%2）").arg(outcome.failure, outcome.name));
        }
    };
    const auto makeOne = [&](const CardOrder &order, qint64 row) {
        CardFailure failure;
        const QByteArray bytes = workshop.cardFile(order, &failure);
        if (bytes.isEmpty()) {
            fail(row, failure);
            return;
        }
        if (saver.supported()) {
            failure = saver.add(QFileInfo(order.outputPath).fileName(), bytes, row);
            if (failure.isEmpty()) {
                if (saver.pending() >= GroupSize)
                    commit();
                return;
            }
            if (saver.supported()) {
                fail(row, failure);
                return;
            }
        }
        // A file system without unnamed files: each card saved and synced on its own.
        failure = saveCard(order, bytes);
        if (failure.isEmpty())
            ++made;
        else
            fail(row, failure);
    };

    while (std::optional<CsvRecord> record = reader.next()) {
        if (record->isBlank())
            continue;
        ++submitted;
        if (record->tooLong) {
            fail(record->row, QStringLiteral("这一行太长，超出了允许的长度"));
            continue;
        }
        CardOrder order;
        order.templateName = options.templateName;
        order.framing = options.framing;
        order.shrinkToFit = options.shrinkToFit;
        order.format = options.format;
        order.replace = options.replace;
        order.keep = {options.listPath};
        for (std::size_t i = 0; i < columns.size() && i < std::size_t(record->fields.size()); ++i) {
            const QString &value = record->fields.at(qsizetype(i));
            switch (columns[i]) {
            case Column::Nickname:
            case Column::Forum:
            case Column::Position:
            case Column::Qq:
            case Column::Signature:
                // A card line is one line: a break inside a quoted field reads as a space.
                order.lines[std::size_t(columns[i])]
                    = QString(value)
                          .replace(QLatin1String("\r\n"), QLatin1String(" "))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .replace(QLatin1Char('\r'), QLatin1Char(' '));
                break;
            case Column::Avatar:
                if (!value.trimmed().isEmpty())
                    order.avatarPath = listFolder.absoluteFilePath(value.trimmed());
                break;
            case Column::Template:
                // A template file, like an avatar, is found beside the list.
                if (const QString name = value.trimmed(); name.isEmpty())
                    break;
                else if (QDir::isRelativePath(name)
                    && QFileInfo(listFolder.filePath(name)).isFile())
                    order.templateName = listFolder.absoluteFilePath(name);
                else
                    order.templateName = name;
                break;
            case Column::Framing:
                if (!value.trimmed().isEmpty())
                    order.framing = value.trimmed();
                break;
            case Column::Unknown:
                break;
            }
        }
        order.outputPath = output.filePath(
            names.take(fillNamePattern(options.namePattern, order.lines, record->row),
                extensionOf(options.format)));

        while (!room.tryAcquire(1, 200))
            reporter.progress(made, failed, fraction());
        const qint64 row = record->row;
        pool.start([&, order = std::move(order), row] {
            makeOne(order, row);
            room.release();
        });
        reporter.progress(made, failed, fraction());
    }
    while (!pool.waitForDone(200))
        reporter.progress(made, failed, fraction());
    commit();
    if (reader.failed()) {
        reporter.error(text("名单没有读完：读取出错", "the list could not be read to its end"));
        ++failed;
    }
    reporter.progress(made, failed, 1.0, true);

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
