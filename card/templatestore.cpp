#include "templatestore.h"

#include "files.h"
#include "templatefile.h"
#include "untrustedtext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TemplateChange refused(const QString &problem)
{
    return {{}, problem};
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

QString writeProblem(int error)
{
    const QString reason = sys::writeFailureReason(error);
    return reason.isEmpty() ? QStringLiteral("无法保存模版文件。") : reason;
}

QString nameTakenProblem(const QString &name)
{
    return QStringLiteral("已有名为“%1”的模版。").arg(sys::isolateName(name));
}

bool nameTaken(const QString &name, const QString &except = {})
{
    const QList<模版信息> stored = readStoredTemplates();
    return std::any_of(stored.begin(), stored.end(), [&](const 模版信息 &模版) {
        return 模版.name.compare(name, Qt::CaseInsensitive) == 0 && 模版.filePath != except;
    });
}

// Saves the template's bytes under a new file name in the folder.
TemplateChange saveIntoFolder(const QByteArray &bytes)
{
    const TemplateFolder folder(true);
    if (!folder.isOpen())
        return refused(QStringLiteral("无法建立模版文件夹。"));
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? hash.left(16) + QStringLiteral(".png")
                                    : hash.left(16) + QStringLiteral("-%1.png").arg(n);
        const int error = folder.write(name, bytes, false);
        if (error == 0)
            return {QDir(templateFolder()).filePath(name), {}};
        if (error != EEXIST)
            return refused(writeProblem(error));
    }
    return refused(QStringLiteral("无法保存模版文件。"));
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

TemplateChange importTemplate(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    if (source.isFile() && source.size() > TemplateFileLimit)
        return refused(QStringLiteral("文件超过 4 MB，不是模版。"));
    const std::optional<sys::FileContents> contents
        = sys::readRegularFile(sourcePath, TemplateFileLimit);
    if (!contents)
        return refused(QStringLiteral("无法读取这个文件。"));
    const TemplateReading reading = readTemplate(contents->bytes, true);
    if (!reading.value)
        return refused(reading.problem);
    if (nameTaken(reading.value->name))
        return refused(nameTakenProblem(reading.value->name));
    return saveIntoFolder(contents->bytes);
}

TemplateChange saveNewTemplate(const 模版信息 &模版, const QImage &background)
{
    if (const QString problem = templateNameProblem(模版.name); !problem.isEmpty())
        return refused(problem);
    if (const QString problem = templateSettingsProblem(模版); !problem.isEmpty())
        return refused(problem);
    if (nameTaken(模版.name))
        return refused(nameTakenProblem(模版.name));
    const QByteArray bytes = writeTemplate(模版, background);
    if (bytes.isEmpty())
        return refused(QStringLiteral("无法生成模版文件。"));
    return saveIntoFolder(bytes);
}

TemplateChange replaceTemplate(const QString &path, const 模版信息 &模版, const QImage &background)
{
    if (const QString problem = templateNameProblem(模版.name); !problem.isEmpty())
        return refused(problem);
    if (const QString problem = templateSettingsProblem(模版); !problem.isEmpty())
        return refused(problem);
    // Only a regular file of the folder itself, never one a link there names.
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    struct stat status
    {
    };
    if (name.isEmpty() || !folder.isOpen() || !folder.read(name, &status))
        return refused(QStringLiteral("只能修改自己的模版。"));
    if (nameTaken(模版.name, path))
        return refused(nameTakenProblem(模版.name));
    const QByteArray bytes = writeTemplate(模版, background);
    if (bytes.isEmpty())
        return refused(QStringLiteral("无法生成模版文件。"));
    if (const int error = folder.write(name, bytes, true, status.st_mode & 0777); error != 0)
        return refused(writeProblem(error));
    return {path, {}};
}

TemplateChange renameTemplate(const QString &path, const QString &newName)
{
    if (const QString problem = templateNameProblem(newName); !problem.isEmpty())
        return refused(problem);
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    if (name.isEmpty() || !folder.isOpen())
        return refused(QStringLiteral("只能改名自己的模版。"));
    struct stat status
    {
    };
    const std::optional<QByteArray> bytes = folder.read(name, &status);
    if (!bytes)
        return refused(QStringLiteral("无法读取模版文件。"));
    TemplateReading reading = readTemplate(*bytes, false);
    if (!reading.value)
        return refused(reading.problem);
    if (nameTaken(newName, path))
        return refused(nameTakenProblem(newName));
    reading.value->name = newName;
    const QByteArray renamed = withTemplateSettings(*bytes, *reading.value);
    if (renamed.isEmpty())
        return refused(QStringLiteral("无法保存模版文件。"));
    if (const int error = folder.write(name, renamed, true, status.st_mode & 0777); error != 0)
        return refused(writeProblem(error));
    return {path, {}};
}

TemplateChange deleteTemplate(const QString &path)
{
    const QString name = nameInFolder(path);
    const TemplateFolder folder(false);
    if (name.isEmpty() || !folder.isOpen() || !folder.read(name))
        return refused(QStringLiteral("只能删除自己的模版。"));
    if (!folder.remove(name))
        return refused(QStringLiteral("无法删除模版文件。"));
    return {path, {}};
}
