#include "app/shell/creportcommand.h"

#include "app/shell/ccommandline.h"
#include "app/shell/clogobjectgraph.h"
#include "app/shell/cterminalprogress.h"
#include "base/core/filesafety.h"
#include "base/core/printabletext.h"
#include "device/creadlockguard.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceselection.h"
#include "log/export/reportformats.h"
#include "log/processor/clogprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QTextStream>

namespace {

// The name that stands for standard output, as for most tools; "./-" names a file.
const QString standardOutputName = QStringLiteral("-");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Platform::FileStatus statusOf(const QString& path, bool followLink = false)
{
    Platform::FileStatus status;
    Platform::fileStatus(QDir::toNativeSeparators(path).toStdU16String(), status, followLink);
    return status;
}

/** Returns once the connector has handled every request posted to it before: each is an event
 *  for its thread, and a call queued behind them runs only after them. */
void waitForConnector(CSyncoraConnector* connector)
{
    QMetaObject::invokeMethod(
        connector, [] {}, Qt::BlockingQueuedConnection);
}

CSyncoraDeviceSelection selectionOf(CSyncoraConnector* connector)
{
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection selection = connector->currentSelection(&lock);
    const CReadLockGuard guard(lock);
    return selection;
}

} // namespace

CReportCommand::CReportCommand(const QString& file, const QString& serial, std::FILE* messages)
    : m_file(file)
    , m_serial(serial)
    , m_messages(messages)
    , m_format(&ReportFormats::standard())
{
}

bool CReportCommand::toStandardOutput() const
{
    return m_file == standardOutputName;
}

QString CReportCommand::placeShown() const
{
    return toStandardOutput() ? tr("on standard output") : shown(m_file);
}

void CReportCommand::message(const QString& text) const
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // File names and serial numbers come from outside: nothing in them may steer the terminal.
    const QString line = PrintableText::escaped(
        (program.isEmpty() ? QStringLiteral("diagnova") : program) + QStringLiteral(": ") + text);
    std::fprintf(m_messages, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_messages);
}

QString CReportCommand::whyNotWritable() const
{
    if (toStandardOutput())
        return QString();
    // The name is looked at as given, byte for byte: no QFileInfo, which would read a name
    // that is not UTF-8 as another one.
    const QString name = FileSafety::namePart(m_file);
    const Platform::FileStatus target = statusOf(m_file);
    if (name.isEmpty() || target.kind == Platform::FileKind::Folder ||
        (target.kind == Platform::FileKind::Link &&
         statusOf(m_file, true).kind == Platform::FileKind::Folder))
        return tr("it is a folder");
    // The window's export takes only names that any system can keep; so does this one.
    if (!FileSafety::isSafeFileNamePart(name))
        return tr("a report's file name has at most %1 characters, none of \\ / : * ? \" < > | "
                  "or control characters, and no \"..\"")
            .arg(FileSafety::MaxNamePartLength);
    const QString folder = FileSafety::folderPart(m_file);
    if (statusOf(folder, true).kind != Platform::FileKind::Folder)
        return tr("the folder %1 does not exist").arg(shown(folder));
    if (!Platform::isWritableFolder(QDir::toNativeSeparators(folder).toStdU16String()))
        return tr("the folder %1 is not writable").arg(shown(folder));
    // Only a regular file is replaced: a device such as /dev/null would become a file for
    // everyone (as root), and a link would be replaced rather than written through.
    if (target.kind == Platform::FileKind::Link)
        return tr("it is a symbolic link; name the file it leads to");
    if (target.kind == Platform::FileKind::Other)
        return tr("it is not a regular file but a device, a FIFO or a socket");
    return QString();
}

bool CReportCommand::writeReport(CLogProcessor* processor) const
{
    if (toStandardOutput()) {
        QFile out;
        // No text mode here: where line ends change, the C runtime's standard output does it.
        if (!out.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return false;
        bool written = false;
        {
            QTextStream stream(&out);
            written = processor->writeReport(stream, *m_format);
        }
        return written && out.flush() && std::fflush(stdout) == 0;
    }
    FileSafety::CReplacingFile file(m_file);
    file.setOnlyReplacingFiles(true);
    if (!file.open())
        return false;
    file.device()->setTextModeEnabled(true);
    bool written = false;
    {
        QTextStream stream(file.device());
        written = processor->writeReport(stream, *m_format);
    }
    if (!written) {
        file.cancel();
        return false;
    }
    return file.commit();
}

CSyncoraConnector* CReportCommand::choosePhone(CSyncoraConnector* connector, int* status,
                                               QString* why)
{
    connector->refresh();
    waitForConnector(connector);

    QReadWriteLock* lock = nullptr;
    if (!m_serial.isEmpty()) {
        const CSyncoraDeviceMap devices = connector->deviceList(&lock);
        CReadLockGuard guard(lock);
        const CSyncoraDevice* device = devices.value(m_serial, nullptr);
        const CSyncoraDeviceSelection wanted =
            device ? CSyncoraDeviceSelection(m_serial, device->bestConnectionType())
                   : CSyncoraDeviceSelection();
        guard.release();
        if (wanted.isValid() && selectionOf(connector).serialNumber() != m_serial) {
            connector->selectConnection(wanted);
            waitForConnector(connector);
        }
        if (!wanted.isValid() || selectionOf(connector).serialNumber() != m_serial) {
            *status = ExitStatus::PhoneNotConnected;
            *why = tr("no phone with the serial number %1 is connected").arg(m_serial);
            return nullptr;
        }
        return connector;
    }

    const CSyncoraDeviceMap devices = connector->deviceList(&lock);
    CReadLockGuard listGuard(lock);
    const int phones = int(devices.size());
    listGuard.release();
    if (!selectionOf(connector).isValid() && phones > 1) {
        *status = ExitStatus::PhoneNotConnected;
        *why = tr("%1 phones are connected and none was named with --device").arg(phones);
        return nullptr;
    }
    return connector;
}

int CReportCommand::run()
{
    const QString notWritable = whyNotWritable();
    if (!notWritable.isEmpty()) {
        message(tr("cannot write the report to %1: %2.").arg(shown(m_file), notWritable));
        return ExitStatus::FileNotWritten;
    }

    CSyncoraClient client;
    CSyncoraConnector* connector = client.open() ? client.connector() : nullptr;
    int status = ExitStatus::Ok;
    QString why;
    CSyncoraConnector* phoneConnector = nullptr;
    bool phoneSelected = false;
    if (!connector)
        status = ExitStatus::MiddlewareMissing;
    else if ((phoneConnector = choosePhone(connector, &status, &why)))
        phoneSelected = selectionOf(phoneConnector).isValid();

    // Without the phone to report on, the phone's log says that none is connected.
    CLogObjectGraph logs(phoneConnector);
    CLogProcessor* processor = logs.processor();
    {
        CTerminalProgress progress(m_messages, processor->stepCount());
        QObject::connect(processor, &CLogProcessor::progressChanged, &progress,
                         &CTerminalProgress::setProgress);
        QObject::connect(processor, &CLogProcessor::actionTitleChanged, &progress,
                         &CTerminalProgress::setActionTitle);
        // As in the window, the read lock is held for the whole run, so that the selection
        // cannot change under it.
        QReadWriteLock* lock = nullptr;
        if (phoneConnector)
            phoneConnector->currentSelection(&lock);
        CReadLockGuard guard(lock);
        processor->retrieve();
        guard.release();
        progress.finish();
    }

    processor->setHidePersonalDetails(m_hidePersonal);
    if (!writeReport(processor)) {
        if (toStandardOutput())
            message(tr("cannot write the report to standard output."));
        else
            message(tr("cannot write the report to %1: writing it failed, and nothing changed "
                       "under its name.")
                        .arg(shown(m_file)));
        return ExitStatus::FileNotWritten;
    }

    if (status == ExitStatus::MiddlewareMissing)
        message(tr("Trovane Syncora is missing; the report %1 was written without the phone's "
                   "log.")
                    .arg(placeShown()));
    else if (status == ExitStatus::PhoneNotConnected)
        message(
            tr("%1; the report %2 was written without the phone's log.").arg(why, placeShown()));
    else if (!phoneSelected)
        message(tr("no phone is connected; the report %1 holds the PC and updater logs.")
                    .arg(placeShown()));
    else if (!toStandardOutput())
        message(tr("the report was written to %1.").arg(shown(m_file)));
    return status;
}
