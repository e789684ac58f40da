#include "templatestore.h"

#include "files.h"
#include "templatefile.h"
#include "untrustedtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {

namespace {

TemplateChange refused(TemplateProblem problem, const QString &name = {})
{
    return {{}, problem, name};
}

// A template file that could not be written: why, as the system said it.
TemplateChange notSaved(int error)
{
    return {{}, TemplateProblem::CannotSave, {}, sys::saveProblemFor(error), error};
}

void closeQuietly(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// The templates folder, opened once: every file in it is read, replaced and removed by its
// name relative to this descriptor, and only when it is a regular file of the folder itself. A
// link planted in the folder (or the folder being a link) is never followed, so no file
// elsewhere can be read as a template, rewritten by a rename or removed.
class TemplateFolder
{
public:
    explicit TemplateFolder(bool create)
    {
        if (create && !QDir().mkpath(templateFolder()))
            return;
        m_descriptor = ::open(QFile::encodeName(templateFolder()).constData(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ~TemplateFolder() { closeQuietly(m_descriptor); }
    TemplateFolder(const TemplateFolder &) = delete;
    TemplateFolder &operator=(const TemplateFolder &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }

    // The PNG files' names, hidden ones aside, in order; links and folders among them are
    // passed over when they are read.
    QStringList pictureNames() const
    {
        QStringList names;
        if (!isOpen())
            return names;
        const int listing = ::openat(m_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listing < 0)
            return names;
        DIR *entries = ::fdopendir(listing);
        if (!entries) {
            ::close(listing);
            return names;
        }
        while (const dirent *entry = ::readdir(entries)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (!name.startsWith(QLatin1Char('.'))
                && name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                && QFile::encodeName(name) == QByteArray(entry->d_name))
                names << name;
        }
        ::closedir(entries);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The bytes of a regular file of the folder of at most TemplateFileLimit; nothing for a
    // link, anything but a regular file, or a file too large.
    std::optional<QByteArray> read(const QString &name, struct stat *status = nullptr) const
    {
        if (!isOpen())
            return std::nullopt;
        const int file = ::openat(m_descriptor, QFile::encodeName(name).constData(),
            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            return std::nullopt;
        struct stat opened
        {
        };
        std::optional<QByteArray> bytes;
        if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode)
            && opened.st_size <= TemplateFileLimit) {
            QByteArray read(qsizetype(opened.st_size) + 1, Qt::Uninitialized);
            qsizetype done = 0;
            while (done < read.size()) {
                const ssize_t got = ::read(file, read.data() + done, size_t(read.size() - done));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += got;
            }
            // A file that grew while it was read is not taken.
            if (done <= opened.st_size) {
                read.truncate(done);
                bytes = std::move(read);
            }
        }
        ::close(file);
        if (bytes && status)
            *status = opened;
        return bytes;
    }

    // Writes the bytes under the name: into a new file of the folder first, synced, then renamed
    // onto the name, which replaces the folder's entry (a link there included, never what it
    // points to) when replace is set and is refused with EEXIST otherwise. 0, or the errno.
    int write(const QString &name, const QByteArray &bytes, bool replace, mode_t mode = 0644) const
    {
        if (!isOpen())
            return ENOENT;
        const QByteArray target = QFile::encodeName(name);
        const QByteArray temporary = sys::temporaryNameFor(target);
        const int file = ::openat(m_descriptor, temporary.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0)
            return errno;
        int failure = ::fchmod(file, mode) == 0 ? 0 : errno;
        for (qsizetype done = 0; failure == 0 && done < bytes.size();) {
            const ssize_t wrote
                = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
            if (wrote < 0 && errno != EINTR)
                failure = errno;
            else if (wrote > 0)
                done += wrote;
        }
        if (failure == 0 && ::fsync(file) != 0)
            failure = errno;
        if (::close(file) != 0 && failure == 0)
            failure = errno;
        if (failure == 0) {
            const int renamed = replace
                ? ::renameat(m_descriptor, temporary.constData(), m_descriptor, target.constData())
                : ::renameat2(m_descriptor, temporary.constData(), m_descriptor, target.constData(),
                    RENAME_NOREPLACE);
            if (renamed != 0)
                failure = errno;
        }
        if (failure != 0) {
            ::unlinkat(m_descriptor, temporary.constData(), 0);
            return failure;
        }
        ::fsync(m_descriptor);
        return 0;
    }

    // Removes the name when it is a regular file of the folder; false for anything else.
    bool remove(const QString &name) const
    {
        if (!isOpen())
            return false;
        const QByteArray target = QFile::encodeName(name);
        struct stat status
        {
        };
        if (::fstatat(m_descriptor, target.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode))
            return false;
        if (::unlinkat(m_descriptor, target.constData(), 0) != 0)
            return false;
        ::fsync(m_descriptor);
        return true;
    }

private:
    int m_descriptor = -1;
};

// The file's name when the path names an entry of the templates folder itself; empty otherwise.
QString nameInFolder(const QString &path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QString folder = QFileInfo(templateFolder()).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(file.absolutePath()).canonicalFilePath() != folder)
        return {};
    return name;
}

// The names of the member's templates but the one in that file, folded for comparison.
QStringList takenNames(const QString &except = {})
{
    QStringList names;
    for (const 模版信息 &模版 : readStoredTemplates()) {
        if (模版.filePath != except)
            names << 模版.name.toCaseFolded();
    }
    return names;
}

bool nameTaken(const QString &name, const QString &except = {})
{
    return isBuiltinTemplateName(name) || takenNames(except).contains(name.toCaseFolded());
}

// The name, or when it is taken the first of "name (2)", "name (3)", … that is free, cut so that
// it stays within the name's limit.
QString freeName(const QString &name)
{
    const QStringList taken = takenNames();
    const auto free = [&](const QString &candidate) {
        return !isBuiltinTemplateName(candidate) && !taken.contains(candidate.toCaseFolded());
    };
    if (free(name))
        return name;
    for (int n = 2; n < 1000; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString base = name.left(TemplateNameLimit - suffix.size());
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
        if (const QString candidate = base + suffix; free(candidate))
            return candidate;
    }
    return {};
}

// The file name for the template's name, numbered from 2 on: "晚霞 (2).png".
QString numberedFileName(const QString &templateName, int n)
{
    const QString first = templateFileName(templateName);
    if (n == 1)
        return first;
    return first.chopped(4) + QStringLiteral(" (%1).png").arg(n);
}

// Saves the template's bytes into the folder under a file named after the template, numbered
// when that name is taken; current, the template's own file, is replaced when its name comes up.
TemplateChange saveIntoFolder(const TemplateFolder &folder, const QByteArray &bytes,
    const QString &templateName, mode_t mode = 0644, const QString &current = {})
{
    if (!folder.isOpen())
        return refused(TemplateProblem::CannotMakeFolder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = numberedFileName(templateName, n);
        const bool own = name == current;
        const int error = folder.write(name, bytes, own, mode);
        if (error == 0)
            return {QDir(templateFolder()).filePath(name), TemplateProblem::None, templateName};
        if (error != EEXIST)
            return notSaved(error);
    }
    return refused(TemplateProblem::CannotSave);
}

// Writes the changed template's bytes under the file name its name gives, then removes its old
// file when that was named otherwise.
TemplateChange moveInFolder(const TemplateFolder &folder, const QString &current,
    const QByteArray &bytes, const QString &templateName, mode_t mode)
{
    TemplateChange moved = saveIntoFolder(folder, bytes, templateName, mode, current);
    if (moved.done() && QFileInfo(moved.path).fileName() != current)
        folder.remove(current);
    return moved;
}

} // namespace

QString templateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/namecard/templates");
}

QList<模版信息> readStoredTemplates()
{
    QList<模版信息> stored;
    const TemplateFolder folder(false);
    if (!folder.isOpen())
        return stored;
    const QStringList names = folder.pictureNames();
    const QDir paths(templateFolder());
    for (qsizetype i = 0; i < names.size() && i < StoredTemplateLimit; ++i) {
        // The header only: the background is decoded when the template is first drawn. The
        // name is one the folder's own listing gave, and a link there is never followed.
        TemplateReading reading = readTemplateHeader(paths.filePath(names[i]));
        if (!reading.value)
            continue;
        reading.value->filePath = paths.filePath(names[i]);
        stored.append(std::move(*reading.value));
    }
    std::stable_sort(stored.begin(), stored.end(), [](const 模版信息 &a, const 模版信息 &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return stored;
}

QString templateFileName(const QString &templateName)
{
    QString safe;
    for (const char32_t point : templateName.toUcs4()) {
        const QChar::Category category = QChar::category(point);
        // Joiners and other format characters are left out; what could end or hide the name
        // becomes a plain mark.
        if (category == QChar::Other_Format)
            continue;
        if (point == U'/' || point == U'\\' || category == QChar::Other_Control
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned)
            safe += QLatin1Char('_');
        else
            safe += QString::fromUcs4(&point, 1);
    }
    // No hidden file, nor a name that looks empty.
    while (!safe.isEmpty() && (safe.front() == QLatin1Char('.') || safe.front().isSpace()))
        safe.remove(0, 1);
    const QList<uint> points = safe.toUcs4();
    if (points.size() > TemplateFileBaseLimit)
        safe = QString::fromUcs4(
            reinterpret_cast<const char32_t *>(points.constData()), TemplateFileBaseLimit);
    while (!safe.isEmpty() && safe.back().isSpace())
        safe.chop(1);
    if (safe.isEmpty())
        safe = QStringLiteral("模版");
    return safe + QStringLiteral(".png");
}

bool carriesTemplateSettings(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray keyword("namecard-template\0", 18);
    if (!bytes.startsWith(signature))
        return false;
    qsizetype at = signature.size();
    // A real template has a handful of chunks.
    for (int chunks = 0; chunks < 10000 && bytes.size() - at >= 12; ++chunks) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > quint32(bytes.size() - at - 12))
            return false;
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        const QByteArrayView data(bytes.constData() + at + 8, qsizetype(length));
        if (type == "iTXt" && data.startsWith(keyword))
            return true;
        if (type == "IEND")
            return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

bool isBuiltinTemplateName(const QString &name)
{
    static const QRegularExpression builtin(QStringLiteral("^名片模版[0-9]+$"));
    return builtin.match(name.trimmed()).hasMatch();
}

TemplateChange importTemplate(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    if (source.isFile() && source.size() > TemplateFileLimit)
        return refused(TemplateProblem::FileTooLarge);
    const std::optional<sys::FileContents> contents
        = sys::readRegularFile(sourcePath, TemplateFileLimit);
    if (!contents)
        return refused(TemplateProblem::SourceUnreadable);
    TemplateReading reading = readTemplate(contents->bytes, true);
    if (!reading.value)
        return refused(reading.problem);
    QByteArray bytes = contents->bytes;
    // A name already taken is numbered rather than refused: the member keeps both.
    const QString name = freeName(reading.value->name);
    if (name.isEmpty())
        return refused(TemplateProblem::NameTaken, reading.value->name);
    if (name != reading.value->name) {
        reading.value->name = name;
        bytes = withTemplateSettings(bytes, *reading.value);
        if (bytes.isEmpty())
            return refused(TemplateProblem::CannotSave);
    }
    return saveIntoFolder(TemplateFolder(true), bytes, name);
}

TemplateChange exportTemplate(const QString &path, const QString &destination)
{
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    if (name.isEmpty() || !folder.isOpen())
        return refused(TemplateProblem::NotOwnToExport);
    const std::optional<QByteArray> bytes = folder.read(name);
    if (!bytes)
        return refused(TemplateProblem::FileUnreadable);
    const TemplateReading reading = readTemplate(*bytes, false);
    if (!reading.value)
        return refused(reading.problem);
    const sys::SaveResult saved = sys::saveFile(destination, *bytes);
    if (!saved.inPlace())
        return {{}, TemplateProblem::CannotSave, {}, saved.problem, saved.systemError};
    if (saved.outcome == sys::SaveOutcome::SavedUnconfirmed)
        return {destination, TemplateProblem::Unconfirmed, reading.value->name, saved.problem,
            saved.systemError};
    return {destination, TemplateProblem::None, reading.value->name};
}

TemplateChange saveNewTemplate(const 模版信息 &模版, const QImage &background)
{
    if (const TemplateProblem problem = templateNameProblem(模版.name);
        problem != TemplateProblem::None)
        return refused(problem);
    if (const TemplateProblem problem = templateSettingsProblem(模版);
        problem != TemplateProblem::None)
        return refused(problem);
    if (nameTaken(模版.name))
        return refused(TemplateProblem::NameTaken, 模版.name);
    const QByteArray bytes = writeTemplate(模版, background);
    if (bytes.isEmpty())
        return refused(TemplateProblem::CannotEncode);
    return saveIntoFolder(TemplateFolder(true), bytes, 模版.name);
}

TemplateChange replaceTemplate(const QString &path, const 模版信息 &模版, const QImage &background)
{
    if (const TemplateProblem problem = templateNameProblem(模版.name);
        problem != TemplateProblem::None)
        return refused(problem);
    if (const TemplateProblem problem = templateSettingsProblem(模版);
        problem != TemplateProblem::None)
        return refused(problem);
    // Only a regular file of the folder itself, never one a link there names.
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    struct stat status
    {
    };
    if (name.isEmpty() || !folder.isOpen() || !folder.read(name, &status))
        return refused(TemplateProblem::NotOwnToEdit);
    if (nameTaken(模版.name, path))
        return refused(TemplateProblem::NameTaken, 模版.name);
    const QByteArray bytes = writeTemplate(模版, background);
    if (bytes.isEmpty())
        return refused(TemplateProblem::CannotEncode);
    return moveInFolder(folder, name, bytes, 模版.name, status.st_mode & 0777);
}

TemplateChange renameTemplate(const QString &path, const QString &newName)
{
    if (const TemplateProblem problem = templateNameProblem(newName);
        problem != TemplateProblem::None)
        return refused(problem);
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    if (name.isEmpty() || !folder.isOpen())
        return refused(TemplateProblem::NotOwnToRename);
    struct stat status
    {
    };
    const std::optional<QByteArray> bytes = folder.read(name, &status);
    if (!bytes)
        return refused(TemplateProblem::FileUnreadable);
    TemplateReading reading = readTemplate(*bytes, false);
    if (!reading.value)
        return refused(reading.problem);
    if (nameTaken(newName, path))
        return refused(TemplateProblem::NameTaken, newName);
    reading.value->name = newName;
    const QByteArray renamed = withTemplateSettings(*bytes, *reading.value);
    if (renamed.isEmpty())
        return refused(TemplateProblem::CannotSave);
    return moveInFolder(folder, name, renamed, newName, status.st_mode & 0777);
}

TemplateChange deleteTemplate(const QString &path)
{
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    if (name.isEmpty() || !folder.isOpen() || !folder.read(name))
        return refused(TemplateProblem::NotOwnToDelete);
    if (!folder.remove(name))
        return refused(TemplateProblem::CannotDelete);
    return {path, TemplateProblem::None};
}

} // namespace card
