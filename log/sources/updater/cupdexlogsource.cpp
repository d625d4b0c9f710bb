#include "log/sources/updater/cupdexlogsource.h"

#include "base/core/csleeper.h"
#include "base/core/printabletext.h"
#include "log/clogcontent.h"
#include "log/logstatus.h"
#include "log/sources/files/findnewestfile.h"
#include "log/sources/files/shellfolderpath.h"

#include <QDir>

namespace {

const QString flashLogName = QStringLiteral("adl_flash.log");
const QString servolaLogFolder = QStringLiteral("Trovane/Servola/Logs");
const QString servolaLogPattern = QStringLiteral("*.log");
const QString bannerRule = QStringLiteral("----------");
constexpr int pauseBetweenFiles = 1000;

} // namespace

bool CUpdexLogSource::appendLogFile(QString& text, const QString& path,
                                    const FileSafety::ReadRules& rules, bool separated)
{
    const qsizetype start = text.size();
    if (separated)
        text += u'\n';
    // The path is shown as it is, but for characters that would break the banner's lines.
    text += bannerRule + u'\n' + PrintableText::escaped(QDir::toNativeSeparators(path)) + u'\n' +
            bannerRule + u'\n' + u'\n';
    qint64 size = 0;
    bool reserved = false;
    const Platform::FileRefusal refusal = FileSafety::readOutsideFile(
        path, rules,
        [&](const char* bytes, qsizetype count) {
            // Room for the whole file at once: growing step by step would need twice as much.
            if (!reserved) {
                text.reserve(text.size() + qsizetype(size) + 1);
                reserved = true;
            }
            // One character per byte; as a text-mode read does, every carriage return goes.
            qsizetype from = 0;
            for (qsizetype i = 0; i < count; ++i) {
                if (bytes[i] != '\r')
                    continue;
                text += QLatin1StringView(bytes + from, i - from);
                from = i + 1;
            }
            text += QLatin1StringView(bytes + from, count - from);
        },
        &size);
    if (refusal != Platform::FileRefusal::None) {
        text.truncate(start);
        return false;
    }
    text += u'\n';
    return true;
}

CUpdexLogSource::CUpdexLogSource()
    : CLogSource(CProgressReporter::tr("Updex log"), false)
{
}

int CUpdexLogSource::stepCount()
{
    return 2;
}

void CUpdexLogSource::retrieve()
{
    auto* text = new QString;
    content()->setValid(false);

    // The temporary folder is shared: only the user's own file is taken.
    appendLogFile(*text, QDir::temp().filePath(flashLogName),
                  FileSafety::inTemporaryFolder(FileSafety::MaxLogFileSize), false);
    setStep(1);

    waitProcessingEvents(pauseBetweenFiles);

    appendLatestServolaLog(*text);

    if (!text->isEmpty()) {
        content()->setDocument(text);
        content()->setValid(true);
    } else {
        delete text;
        content()->setStatus(UpdexLogMissing);
    }
    setStep(2);
}

bool CUpdexLogSource::appendLatestServolaLog(QString& text) const
{
    const QString base = shellFolderPath(CsidlCommonAppData);
    if (base.isEmpty())
        return false;
    // The newest log that reads wins: one that is refused (planted there as a link, grown
    // past any real log) gives way to the next.
    const QStringList candidates =
        newestFilesFirst(base + u'/' + servolaLogFolder, servolaLogPattern, true);
    for (const QString& path : candidates) {
        if (appendLogFile(text, QDir::cleanPath(path),
                          FileSafety::inSharedData(FileSafety::MaxLogFileSize), true))
            return true;
    }
    return false;
}
