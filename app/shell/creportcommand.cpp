#include "app/shell/creportcommand.h"

#include "app/base/filesafety.h"
#include "app/shell/ccommandline.h"
#include "app/shell/clogobjectgraph.h"
#include "app/shell/cterminalprogress.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceselection.h"
#include "log/export/reportformats.h"
#include "log/processor/clogprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QReadWriteLock>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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
    lock->unlock();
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

void CReportCommand::message(const QString& text) const
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    std::fprintf(
        m_messages, "%s: %s\n",
        (program.isEmpty() ? QStringLiteral("diagnova") : program).toLocal8Bit().constData(),
        text.toLocal8Bit().constData());
    std::fflush(m_messages);
}

QString CReportCommand::whyNotWritable() const
{
    const QFileInfo target(m_file);
    const QString name = target.fileName();
    if (name.isEmpty() || target.isDir())
        return tr("it is a folder");
    // The window's export takes only names that any system can keep; so does this one.
    if (!FileSafety::isSafeFileNamePart(name))
        return tr("a report's file name has at most %1 characters, none of \\ / : * ? \" < > | "
                  "or control characters, and no \"..\"")
            .arg(FileSafety::MaxNamePartLength);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return tr("the folder %1 does not exist").arg(shown(folder.filePath()));
    if (!folder.isWritable())
        return tr("the folder %1 is not writable").arg(shown(folder.filePath()));
    return QString();
}

CSyncoraConnector* CReportCommand::choosePhone(CSyncoraConnector* connector, int* status,
                                               QString* why)
{
    connector->refresh();
    waitForConnector(connector);

    QReadWriteLock* lock = nullptr;
    if (!m_serial.isEmpty()) {
        const CSyncoraDeviceMap devices = connector->deviceList(&lock);
        const CSyncoraDevice* device = devices.value(m_serial, nullptr);
        const CSyncoraDeviceSelection wanted =
            device ? CSyncoraDeviceSelection(m_serial, device->bestConnectionType())
                   : CSyncoraDeviceSelection();
        lock->unlock();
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

    const int phones = int(connector->deviceList(&lock).size());
    lock->unlock();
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
        processor->retrieve();
        if (lock)
            lock->unlock();
        progress.finish();
    }

    const QFileInfo target(m_file);
    processor->setHidePersonalDetails(m_hidePersonal);
    if (!processor->exportReport(target.absoluteDir(), target.fileName(), *m_format)) {
        message(tr("cannot write the report to %1: writing it failed, and nothing changed "
                   "under its name.")
                    .arg(shown(m_file)));
        return ExitStatus::FileNotWritten;
    }

    if (status == ExitStatus::MiddlewareMissing)
        message(tr("Trovane Syncora is missing; the report %1 was written without the phone's "
                   "log.")
                    .arg(shown(m_file)));
    else if (status == ExitStatus::PhoneNotConnected)
        message(
            tr("%1; the report %2 was written without the phone's log.").arg(why, shown(m_file)));
    else if (!phoneSelected)
        message(tr("no phone is connected; the report %1 holds the PC and updater logs.")
                    .arg(shown(m_file)));
    return status;
}
