#include "log/sources/updater/cupdexlogsource.h"

#include "app/base/csleeper.h"
#include "app/base/filesafety.h"
#include "log/clogcontent.h"
#include "log/logstatus.h"
#include "log/sources/files/findnewestfile.h"
#include "log/sources/files/shellfolderpath.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

const QString flashLogName = QStringLiteral("adl_flash.log");
const QString servolaLogFolder = QStringLiteral("Trovane/Servola/Logs");
const QString servolaLogPattern = QStringLiteral("*.log");
const QString bannerRule = QStringLiteral("----------");
constexpr int pauseBetweenFiles = 1000;

} // namespace

bool CUpdexLogSource::appendLogFile(QTextStream& out, const QString& path, bool separated)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    if (separated)
        out << '\n';
    out << bannerRule << '\n'
        << QDir::toNativeSeparators(path) << '\n'
        << bannerRule << '\n'
        << '\n';
    out << QString::fromLatin1(file.readAll()) << '\n';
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
    {
        QTextStream out(text);
        content()->setValid(false);

        // The temporary folder is shared: only the user's own file is taken.
        const QString flashLog = QDir::temp().filePath(flashLogName);
        if (FileSafety::isUserFile(flashLog))
            appendLogFile(out, flashLog, false);
        setStep(1);

        waitProcessingEvents(pauseBetweenFiles);

        const QString servolaLog = findLatestServolaLog();
        if (!servolaLog.isEmpty())
            appendLogFile(out, servolaLog, true);
    }

    if (!text->isEmpty()) {
        content()->setDocument(text);
        content()->setValid(true);
    } else {
        delete text;
        content()->setStatus(UpdexLogMissing);
    }
    setStep(2);
}

QString CUpdexLogSource::findLatestServolaLog() const
{
    const QString base = shellFolderPath(CsidlCommonAppData);
    if (base.isEmpty())
        return QString();
    QDir dir(base);
    if (!dir.cd(servolaLogFolder))
        return QString();
    dir.setNameFilters({servolaLogPattern});
    return findNewestFile(dir, true);
}
