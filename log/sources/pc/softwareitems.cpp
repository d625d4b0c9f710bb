#include "log/sources/pc/softwareitems.h"

#include "base/core/filesafety.h"
#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/sources/files/findnewestfile.h"
#include "log/sources/pc/cregistrykey.h"
#include "log/sources/pc/osenvitems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString uninstallKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
// The registry calls fill buffers of these sizes; a longer answer fails there.
constexpr std::size_t uninstallValueBytes = 32766;
constexpr std::size_t subKeyNameChars = 255;
// A key whose sub-keys keep failing to read is given up after this many in a row, rather than
// asked for ever.
constexpr std::uint32_t maxFailuresInARow = 64;

const QString syncoraName = QStringLiteral("Trovane Syncora");
const QString syncoraEnterpriseName = QStringLiteral("Trovane Syncora Enterprise Edition");

constexpr const char* suiteLogFiles[] = {
    QT_TRANSLATE_NOOP("CProgressReporter", "Wirelet.log"),
    QT_TRANSLATE_NOOP("CProgressReporter", "TrovaneSyncora.log"),
    QT_TRANSLATE_NOOP("CProgressReporter", "Tethra.log"),
};
const QString permissionsLogPattern = QStringLiteral("HuxRegPermissions*.log");
// Relative: looked up in the current folder.
const QString permissionsLogFallback = QStringLiteral("HuxRegPermissions.log");

QString notAvailable()
{
    return CProgressReporter::tr("Not available");
}

CLogItem* suiteItem(const QString& productName, const QString& sectionName)
{
    QString version = uninstallDisplayVersion(productName);
    QString language = uninstallLanguageName(productName);
    if (version.isEmpty() && language.isEmpty())
        return nullptr;
    if (version.isEmpty())
        version = notAvailable();
    if (language.isEmpty())
        language = notAvailable();
    auto* section = new CLogItem(sectionName);
    section->appendChild(new CLogItem(CProgressReporter::tr("Version"), version));
    section->appendChild(new CLogItem(CProgressReporter::tr("Language"), language));
    return section;
}

CLogItem* versionItem(const QString& label, const QString& displayName)
{
    const QString version = uninstallDisplayVersion(displayName);
    return new CLogItem(label, version.isEmpty() ? notAvailable() : version);
}

} // namespace

QString uninstallDisplayVersion(const QString& displayName)
{
    CRegistryKey uninstall;
    if (!uninstall.open(uninstallKey))
        return QString();

    std::uint32_t failures = 0;
    for (std::uint32_t index = 0; failures < maxFailuresInARow; ++index) {
        QString keyName;
        const Platform::RegistryEnumResult result =
            uninstall.subKeyName(index, subKeyNameChars, keyName);
        if (result == Platform::RegistryEnumResult::NoMoreItems)
            break;
        if (result == Platform::RegistryEnumResult::Failed) {
            ++failures;
            continue;
        }
        failures = 0;

        CRegistryKey entry;
        if (!entry.open(uninstallKey + QLatin1Char('\\') + keyName))
            continue;
        QString name;
        if (entry.readText(QStringLiteral("DisplayName"), uninstallValueBytes, name) &&
            name == displayName) {
            uninstall.close();
            QString version;
            if (!entry.readText(QStringLiteral("DisplayVersion"), uninstallValueBytes, version))
                return QString();
            return version;
        }
    }
    return QString();
}

QString uninstallLanguageName(const QString& keyName)
{
    CRegistryKey entry;
    Platform::RegistryValue value;
    if (!entry.open(uninstallKey + QLatin1Char('\\') + keyName) ||
        !entry.read(QStringLiteral("Language"), uninstallValueBytes, value))
        return QString();
    entry.close();

    // Installers store the language as a number (a DWORD) or as its decimal text.
    if (value.type == Platform::RegistryDword && value.data.size() == 4) {
        const std::uint32_t lcid = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                   (std::uint32_t(value.data[3]) << 24);
        return languageName(lcid);
    }
    bool converted = false;
    const std::uint32_t lcid = CRegistryKey::textOf(value).toUInt(&converted, 10);
    return converted ? languageName(lcid) : QString();
}

namespace {

// With \a ownFilesOnly, a file of someone else's, or a link, shows as one that could not be
// opened; so does, in any case, anything but a regular file (a FIFO is never waited for) and
// a file larger than any real log.
QString dump(const QString& path, bool ownFilesOnly)
{
    QString text = QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                   QString(25, QLatin1Char('-')) + QLatin1Char('\n') + QLatin1Char('\n');
    QByteArray bytes;
    const FileSafety::ReadRules rules =
        ownFilesOnly ? FileSafety::inTemporaryFolder(FileSafety::MaxLogFileSize)
                     : FileSafety::inSharedData(FileSafety::MaxLogFileSize);
    switch (FileSafety::readOutsideFile(path, rules, bytes)) {
    case Platform::FileRefusal::None: {
        // As a text-mode read gives it: without carriage returns, UTF-8 unless a byte order
        // mark says otherwise.
        bytes.replace('\r', QByteArray());
        QStringDecoder decoder(
            QStringDecoder::encodingForData(bytes).value_or(QStringConverter::Utf8));
        text += decoder.decode(bytes);
        break;
    }
    case Platform::FileRefusal::Missing:
        text += CProgressReporter::tr("File not found.") + QLatin1Char('\n');
        break;
    default:
        text += CProgressReporter::tr("File could not be opened.") + QLatin1Char('\n');
        break;
    }
    return text;
}

// A suite log from the shared temporary folder or the current folder, shown only when it is
// the user's own.
CLogItem* suiteLogItem(const QString& label, const QString& path)
{
    return new CLogItem(label, dump(path, true));
}

} // namespace

QString fileDump(const QString& path)
{
    return dump(path, false);
}

CLogItem* syncoraItem()
{
    return suiteItem(syncoraName, CProgressReporter::tr("Trovane Syncora"));
}

CLogItem* syncoraEnterpriseItem()
{
    return suiteItem(syncoraEnterpriseName,
                     CProgressReporter::tr("Trovane Syncora Enterprise Edition"));
}

CLogItem* tethraVersionItem()
{
    return versionItem(CProgressReporter::tr("Tethra version"), QStringLiteral("Tethra"));
}

CLogItem* wireletVersionItem()
{
    return versionItem(CProgressReporter::tr("Wirelet version"), QStringLiteral("Wirelet"));
}

CLogItem* syncoraFilesItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Trovane Syncora files"));
    QDir temp = QDir::temp();
    for (const char* name : suiteLogFiles) {
        const QString path = temp.absoluteFilePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path))
            section->appendChild(suiteLogItem(CProgressReporter::tr(name), path));
    }

    // Only the newest of the permission logs counts, of those that are the user's own; with
    // none in the temporary folder the suite may have left it in the current folder.
    QString permissionsLog;
    for (const QString& candidate :
         newestFilesFirst(temp.absolutePath(), permissionsLogPattern, true)) {
        if (FileSafety::isUserFile(candidate)) {
            permissionsLog = candidate;
            break;
        }
    }
    if (permissionsLog.isEmpty())
        permissionsLog = permissionsLogFallback;
    if (QFileInfo::exists(permissionsLog))
        section->appendChild(
            suiteLogItem(CProgressReporter::tr("HuxRegPermissions.log"), permissionsLog));

    if (section->children().isEmpty()) {
        delete section;
        return nullptr;
    }
    return section;
}
