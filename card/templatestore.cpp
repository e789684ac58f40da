#include "templatestore.h"

#include "files.h"
#include "templatefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

TemplateChange refused(const QString &problem)
{
    return {{}, problem};
}

std::optional<QByteArray> readBounded(const QString &path)
{
    const std::optional<sys::FileContents> contents = sys::readRegularFile(path, TemplateFileLimit);
    if (!contents)
        return std::nullopt;
    return contents->bytes;
}

bool inFolder(const QString &path)
{
    const QFileInfo file(path);
    return QFileInfo(file.absolutePath()).canonicalFilePath()
        == QFileInfo(templateFolder()).canonicalFilePath();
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
    if (!QDir().mkpath(templateFolder()))
        return refused(QStringLiteral("无法建立模版文件夹。"));
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QString path = QDir(templateFolder()).filePath(hash.left(16) + QStringLiteral(".png"));
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = QDir(templateFolder()).filePath(hash.left(16) + QStringLiteral("-%1.png").arg(n));
    QString error;
    if (!sys::writeFile(path, bytes, &error))
        return refused(error.isEmpty() ? QStringLiteral("无法保存模版文件。") : error);
    return {path, {}};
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
    const QDir folder(templateFolder());
    if (!folder.exists())
        return stored;
    const QStringList names = folder.entryList(
        {QStringLiteral("*.png")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    for (qsizetype i = 0; i < names.size() && i < StoredTemplateLimit; ++i) {
        TemplateReading reading = readTemplateHeader(folder.filePath(names[i]));
        if (!reading.value)
            continue;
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
    const std::optional<QByteArray> bytes = readBounded(sourcePath);
    if (!bytes)
        return refused(QStringLiteral("无法读取这个文件。"));
    const TemplateReading reading = readTemplate(*bytes, true);
    if (!reading.value)
        return refused(reading.problem);
    if (nameTaken(reading.value->name))
        return refused(QStringLiteral("已有名为“%1”的模版。").arg(reading.value->name));
    return saveIntoFolder(*bytes);
}

TemplateChange saveNewTemplate(const 模版信息 &模版, const QImage &background)
{
    if (const QString problem = templateNameProblem(模版.name); !problem.isEmpty())
        return refused(problem);
    if (const QString problem = templateSettingsProblem(模版); !problem.isEmpty())
        return refused(problem);
    if (nameTaken(模版.name))
        return refused(QStringLiteral("已有名为“%1”的模版。").arg(模版.name));
    const QByteArray bytes = writeTemplate(模版, background);
    if (bytes.isEmpty())
        return refused(QStringLiteral("无法生成模版文件。"));
    return saveIntoFolder(bytes);
}

TemplateChange renameTemplate(const QString &path, const QString &newName)
{
    if (const QString problem = templateNameProblem(newName); !problem.isEmpty())
        return refused(problem);
    if (!inFolder(path))
        return refused(QStringLiteral("只能改名自己的模版。"));
    const std::optional<QByteArray> bytes = readBounded(path);
    if (!bytes)
        return refused(QStringLiteral("无法读取模版文件。"));
    TemplateReading reading = readTemplate(*bytes, false);
    if (!reading.value)
        return refused(reading.problem);
    if (nameTaken(newName, path))
        return refused(QStringLiteral("已有名为“%1”的模版。").arg(newName));
    reading.value->name = newName;
    QString error;
    if (!sys::writeFile(path, withTemplateSettings(*bytes, *reading.value), &error))
        return refused(error.isEmpty() ? QStringLiteral("无法保存模版文件。") : error);
    return {path, {}};
}

TemplateChange deleteTemplate(const QString &path)
{
    if (!inFolder(path) || !QFileInfo(path).isFile())
        return refused(QStringLiteral("只能删除自己的模版。"));
    if (!QFile::remove(path))
        return refused(QStringLiteral("无法删除模版文件。"));
    return {path, {}};
}
