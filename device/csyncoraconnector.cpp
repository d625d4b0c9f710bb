#include "device/csyncoraconnector.h"

#include "device/csyncoradevice.h"
#include "device/csyncoradeviceevent.h"
#include "device/csyncoradeviceselectionevent.h"
#include "device/csyncorafileoperationevent.h"
#include "device/cwidestring.h"
#include "device/middleware/cdevicelist.h"
#include "device/middleware/cfiledata.h"
#include "device/middleware/cfilesystemhandle.h"

#include "platform/native/nativehandover.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QTimer>

#include <memory>

CSyncoraConnector::CSyncoraConnector(MwHandle deviceManager, QObject* parent)
    : QObject(parent)
    , m_deviceManager(deviceManager)
{
}

CSyncoraConnector::~CSyncoraConnector()
{
    deleteDevices(m_devices);
    deleteDevices(m_pendingDevices);
}

void CSyncoraConnector::useDeviceManager(MwHandle deviceManager)
{
    m_deviceManager.store(deviceManager);
}

// Slots and notifications: they only post, so they may be called from any thread.

void CSyncoraConnector::post(QEvent* event)
{
    Platform::handOver(event);
    QCoreApplication::postEvent(this, event);
}

void CSyncoraConnector::selectDevice(QString sSerial)
{
    post(new CSyncoraDeviceSelectionEvent(CSyncoraDeviceSelection(sSerial, ConnectionNone)));
}

void CSyncoraConnector::selectConnection(CSyncoraDeviceSelection Selection)
{
    post(new CSyncoraDeviceSelectionEvent(Selection));
}

void CSyncoraConnector::refresh()
{
    post(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::RefreshRequested, QString()));
}

std::int32_t MW_CALL CSyncoraConnector::notifyProgress(std::uint32_t operation,
                                                       std::int32_t percent, std::uint32_t,
                                                       std::uint32_t)
{
    post(new CSyncoraFileOperationEvent(CSyncoraFileOperationEvent::ProgressNotice, int(operation),
                                        int(percent)));
    return 0;
}

std::int32_t MW_CALL CSyncoraConnector::notifyState(std::uint32_t)
{
    post(new CSyncoraFileOperationEvent(CSyncoraFileOperationEvent::StateNotice, 0, 0));
    return 0;
}

void CSyncoraConnector::customEvent(QEvent* event)
{
    Platform::takeOver(event);
    switch (int(event->type())) {
    case CSyncoraDeviceEvent::EventType:
        handleDeviceEvent(static_cast<CSyncoraDeviceEvent*>(event));
        break;
    case CSyncoraFileOperationEvent::EventType:
        handleFileOperationEvent(static_cast<CSyncoraFileOperationEvent*>(event));
        break;
    case CSyncoraDeviceSelectionEvent::EventType:
        handleSelectionEvent(static_cast<CSyncoraDeviceSelectionEvent*>(event));
        break;
    default:
        break;
    }
}

// Event handlers, on the connector's thread.

void CSyncoraConnector::handleDeviceEvent(CSyncoraDeviceEvent* event)
{
    QMutexLocker locker(&m_mutex);

    // Every middleware query happens on this private copy, before the write lock is taken. It
    // starts from what is still waiting for the lock, so no change is lost.
    const CSyncoraDeviceMap& latest = m_pendingList ? m_pendingDevices : m_devices;
    const CSyncoraDeviceSelection selection = m_pending ? m_pendingSelection : m_selection;
    CSyncoraDeviceMap working;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        working.insert(it.key(), new CSyncoraDevice(*it.value()));
    bool fullRefresh = false;
    bool autoSelect = false;

    const QString serial = event->serialNumber();
    switch (event->kind()) {
    case CSyncoraDeviceEvent::RefreshRequested:
    case CSyncoraDeviceEvent::ListUpdated:
        readDeviceList(working);
        fullRefresh = true;
        autoSelect = true;
        break;
    case CSyncoraDeviceEvent::MiddlewareReloaded:
        // The list as the new library sees it; only what changed is signalled, so a phone that
        // is still there stays selected without a new deviceSelected.
        readDeviceList(working);
        autoSelect = true;
        break;
    case CSyncoraDeviceEvent::DeviceAdded:
        // A phone without a serial number cannot be asked for again or reached.
        if (serial.isEmpty())
            break;
        delete working.value(serial, nullptr);
        working.insert(serial, new CSyncoraDevice(m_deviceManager, serial));
        autoSelect = true;
        break;
    case CSyncoraDeviceEvent::DeviceRemoved:
        delete working.take(serial);
        break;
    case CSyncoraDeviceEvent::DeviceChanged:
        if (CSyncoraDevice* device = working.value(serial, nullptr))
            device->readFromMiddleware(m_deviceManager, serial);
        break;
    default:
        break;
    }

    bool valueChanged = false;
    CSyncoraDeviceSelection next;
    const bool deviceChanged =
        reconcileSelection(selection, working, autoSelect, &next, &valueChanged);
    if (deviceChanged || fullRefresh)
        Q_EMIT beforeDeviceSelection();
    // A transfer with the phone that is no longer selected (unplugged, say) ends now, not when
    // the middleware gives up on it.
    if (deviceChanged && selection.isValid())
        cancelTransfers();

    if (m_pendingList)
        deleteDevices(m_pendingDevices);
    m_pendingDevices = working;
    m_pendingList = true;
    m_pendingSelection = next;
    m_pending = true;
    m_owesSelectionChanged = m_owesSelectionChanged || valueChanged || fullRefresh;
    m_owesDeviceSelected = m_owesDeviceSelected || deviceChanged || fullRefresh;
    commitPending();
}

void CSyncoraConnector::commitPending()
{
    if (!m_pending)
        return;
    // Never waits: a reader holds the lock for as long as it needs the list (a whole refresh),
    // and a writer waiting meanwhile would turn away every reader of another thread.
    if (!m_lock.tryLockForWrite()) {
        if (!m_retryTimer) {
            m_retryTimer = new QTimer(this);
            m_retryTimer->setSingleShot(true);
            m_retryTimer->setInterval(20);
            connect(m_retryTimer, &QTimer::timeout, this, [this] {
                QMutexLocker locker(&m_mutex);
                commitPending();
            });
        }
        m_retryTimer->start();
        return;
    }
    if (m_pendingList) {
        deleteDevices(m_devices);
        m_devices = m_pendingDevices;
        m_pendingDevices.clear();
        Q_EMIT devicesUpdated();
    }
    m_selection = m_pendingSelection;
    if (m_owesSelectionChanged)
        Q_EMIT selectionChanged();
    if (m_owesDeviceSelected)
        Q_EMIT deviceSelected(m_selection);
    m_pending = false;
    m_pendingList = false;
    m_owesSelectionChanged = false;
    m_owesDeviceSelected = false;
    m_lock.unlock();
}

bool CSyncoraConnector::reconcileSelection(const CSyncoraDeviceSelection& selection,
                                           const CSyncoraDeviceMap& devices, bool autoSelect,
                                           CSyncoraDeviceSelection* result, bool* valueChanged)
{
    CSyncoraDeviceSelection candidate = selection;
    if (autoSelect && !candidate.isValid() && devices.size() == 1) {
        const CSyncoraDevice* sole = devices.first();
        candidate.set(devices.firstKey(), sole->bestConnectionType());
    }
    if (candidate.isValid()) {
        const CSyncoraDevice* device = devices.value(candidate.serialNumber(), nullptr);
        if (!device)
            candidate.clear();
        else if (!device->connectionTypes().contains(candidate.connectionType()))
            candidate.set(candidate.serialNumber(), device->bestConnectionType());
    }
    const bool deviceChanged = !candidate.isSameDevice(selection);
    if (valueChanged)
        *valueChanged = candidate != selection;
    // An unchanged value keeps what the old one held.
    if (result)
        *result = candidate != selection ? candidate : selection;
    return deviceChanged;
}

void CSyncoraConnector::readDeviceList(CSyncoraDeviceMap& devices)
{
    deleteDevices(devices);
    const MwHandle deviceManager = m_deviceManager.load();
    QStringList serials;
    {
        const CDeviceList list(deviceManager);
        // A record without a serial number names no phone that could be asked for again or
        // reached: it would be an empty, unusable entry, selected when it is the only one.
        for (const MwDevice& record : list.records()) {
            const QString serial = CWideString::toQString(record.serialNumber);
            if (!serial.isEmpty())
                serials.append(serial);
        }
    }
    for (const QString& serial : serials) {
        delete devices.value(serial, nullptr);
        devices.insert(serial, new CSyncoraDevice(deviceManager, serial));
    }
}

void CSyncoraConnector::deleteDevices(CSyncoraDeviceMap& devices)
{
    qDeleteAll(devices);
    devices.clear();
}

void CSyncoraConnector::handleSelectionEvent(CSyncoraDeviceSelectionEvent* event)
{
    QMutexLocker locker(&m_mutex);
    const CSyncoraDeviceSelection selection = event->selection();
    const CSyncoraDeviceMap& latest = m_pendingList ? m_pendingDevices : m_devices;
    if (!latest.contains(selection.serialNumber()))
        return;
    const CSyncoraDeviceSelection previous = m_pending ? m_pendingSelection : m_selection;
    Q_EMIT beforeDeviceSelection();
    if (previous.isValid() && !previous.isSameDevice(selection))
        cancelTransfers();
    m_pendingSelection = selection;
    m_pending = true;
    m_owesSelectionChanged = true;
    m_owesDeviceSelected = true;
    commitPending();
}

void CSyncoraConnector::handleFileOperationEvent(CSyncoraFileOperationEvent* event)
{
    if (event->kind() != CSyncoraFileOperationEvent::ProgressNotice)
        return;
    const int progress = event->progress();
    if (unsigned(progress) > 100u)
        return;
    const int operation = event->operation();
    if (operation & int(MwOperationCopy))
        Q_EMIT copyFileProgress(progress);
    else if (operation & int(MwOperationRead))
        Q_EMIT readFileProgress(progress);
    else if (operation & int(MwOperationInstall))
        Q_EMIT installSisPackageProgress(progress);
}

// Readers, on any thread.

CSyncoraDeviceSelection CSyncoraConnector::currentSelection(QReadWriteLock** lock,
                                                            const CSyncoraDevice** device)
{
    m_lock.lockForRead();
    if (lock)
        *lock = &m_lock;
    if (device)
        *device =
            m_selection.isValid() ? m_devices.value(m_selection.serialNumber(), nullptr) : nullptr;
    return m_selection;
}

CSyncoraDeviceSelection CSyncoraConnector::tryCurrentSelection(QReadWriteLock** lock, bool* locked,
                                                               const CSyncoraDevice** device)
{
    const bool taken = m_lock.tryLockForRead();
    if (lock)
        *lock = &m_lock;
    if (locked)
        *locked = taken;
    if (device)
        *device = nullptr;
    if (!taken)
        return CSyncoraDeviceSelection();
    if (device && m_selection.isValid())
        *device = m_devices.value(m_selection.serialNumber(), nullptr);
    return m_selection;
}

CSyncoraDeviceMap CSyncoraConnector::deviceList(QReadWriteLock** lock)
{
    m_lock.lockForRead();
    if (lock)
        *lock = &m_lock;
    return m_devices;
}

CSyncoraDeviceMap CSyncoraConnector::tryDeviceList(QReadWriteLock** lock, bool* locked)
{
    const bool taken = m_lock.tryLockForRead();
    if (lock)
        *lock = &m_lock;
    if (locked)
        *locked = taken;
    return taken ? m_devices : CSyncoraDeviceMap();
}

quint32 CSyncoraConnector::selectedDeviceId() const
{
    const CSyncoraDevice* device = m_devices.value(m_selection.serialNumber(), nullptr);
    return device ? device->deviceId(m_selection.connectionType()) : 0;
}

// Transfers, on the calling thread.

bool CSyncoraConnector::findTarget(const QString& path, QChar separator, bool holdLock,
                                   Target& target)
{
    if (!m_lock.tryLockForRead())
        return false;
    if (!m_selection.isValid()) {
        m_lock.unlock();
        return false;
    }
    if (m_selection.connectionType() == ConnectionNone) {
        target.serialNumber = m_selection.serialNumber();
        target.deviceId = 0;
    } else {
        target.deviceId = selectedDeviceId();
    }
    const qsizetype split = path.lastIndexOf(separator);
    target.folder = split < 0 ? QString() : path.left(split);
    target.name = path.mid(split + 1);
    if (!holdLock)
        m_lock.unlock();
    return true;
}

QByteArray CSyncoraConnector::readFile(const QString& devicePath, bool* ok, bool holdLock)
{
    QByteArray result;
    const bool read = readFile(
        devicePath, holdLock,
        [&result](qint64 size) {
            result.reserve(qsizetype(size));
            return true;
        },
        [&result](QByteArrayView piece) {
            result.append(piece);
            return true;
        });
    if (ok)
        *ok = read;
    return read ? result : QByteArray();
}

bool CSyncoraConnector::readFile(const QString& devicePath, bool holdLock,
                                 const std::function<bool(qint64 size)>& start,
                                 const std::function<bool(QByteArrayView piece)>& piece)
{
    Target target;
    if (!findTarget(devicePath, QLatin1Char('\\'), holdLock, target))
        return false;

    bool ok = false;
    {
        const CWideString serial(target.serialNumber);
        Transfer transfer;
        std::unique_ptr<CFileSystemHandle> fileSystem;
        {
            QMutexLocker locker(&m_transferMutex);
            fileSystem = std::make_unique<CFileSystemHandle>(serial.data(), target.deviceId, this);
            if (fileSystem->isOpen()) {
                transfer.fileSystem = fileSystem.get();
                m_transfers.append(&transfer);
            }
        }
        if (!fileSystem->isOpen()) {
            qDebug().noquote() << "Error: Could not open device's FS" << target.serialNumber;
        } else {
            const CWideString folder(target.folder);
            if (fileSystem->setCurrentFolder(folder.data()) != MwOk) {
                qDebug().noquote() << "Error: Could not change to target folder on device";
            } else if (isCancelled(&transfer)) {
                qDebug().noquote() << "Error: Could not copy file";
            } else {
                CWideString name(target.name);
                const CFileData file(fileSystem->handle(), name.writableData());
                if (!file.isRead()) {
                    qDebug().noquote() << "Error: Could not copy file";
                } else {
                    // The middleware's own buffer is handed on piece by piece: the program
                    // never holds a second copy of the file.
                    const auto* data = reinterpret_cast<const char*>(file.data());
                    const std::size_t size = file.size();
                    ok = !start || start(qint64(size));
                    for (std::size_t at = 0; ok && at < size; at += std::size_t(FilePieceSize)) {
                        const std::size_t length = qMin(std::size_t(FilePieceSize), size - at);
                        ok = !piece || piece(QByteArrayView(data + at, qsizetype(length)));
                    }
                }
            }
            // Closed under the mutex, so that a cancel never meets a closed file system.
            QMutexLocker locker(&m_transferMutex);
            m_transfers.removeOne(&transfer);
            fileSystem.reset();
        }
    }
    if (holdLock)
        m_lock.unlock();
    return ok;
}

void CSyncoraConnector::installPackage(const QString& pcPath, bool* ok, bool holdLock,
                                       const std::atomic<bool>* cancelled)
{
    if (ok)
        *ok = false;
    Target target;
    // A native path: backslashes on Windows, slashes elsewhere.
    if (!findTarget(QDir::toNativeSeparators(pcPath), QDir::separator(), holdLock, target))
        return;

    {
        const CWideString serial(target.serialNumber);
        Transfer transfer;
        transfer.install = true;
        std::unique_ptr<CFileSystemHandle> fileSystem;
        {
            QMutexLocker locker(&m_transferMutex);
            // A cancel that came before the file system was open is seen here.
            if (!(cancelled && cancelled->load())) {
                fileSystem =
                    std::make_unique<CFileSystemHandle>(serial.data(), target.deviceId, this);
                if (fileSystem->isOpen()) {
                    transfer.fileSystem = fileSystem.get();
                    m_transfers.append(&transfer);
                }
            }
        }
        if (fileSystem && !fileSystem->isOpen()) {
            qDebug().noquote() << "Error: Could not open device's FS" << target.serialNumber;
        } else if (fileSystem) {
            const CWideString name(target.name);
            const CWideString folder(target.folder);
            const MwResult result = isCancelled(&transfer)
                                        ? MwErrorCancelled
                                        : fileSystem->installApplication(name.data(), folder.data());
            if (result != MwOk) {
                qDebug().noquote() << "Error: Could not install sis from" << pcPath << "(0x"
                                   << QString::number(quint32(result), 16) << ")";
            } else if (ok) {
                *ok = true;
            }
            // Closed under the mutex, so that a cancel never meets a closed file system.
            QMutexLocker locker(&m_transferMutex);
            m_transfers.removeOne(&transfer);
            fileSystem.reset();
        }
    }
    if (holdLock)
        m_lock.unlock();
}

bool CSyncoraConnector::isCancelled(const Transfer* transfer)
{
    // Asked just before the transfer itself: a cancel that came while the file system opened
    // must not be lost.
    QMutexLocker locker(&m_transferMutex);
    return transfer->cancelled;
}

void CSyncoraConnector::cancelInstallation()
{
    QMutexLocker locker(&m_transferMutex);
    for (Transfer* transfer : std::as_const(m_transfers)) {
        if (transfer->install) {
            transfer->cancelled = true;
            transfer->fileSystem->cancel();
        }
    }
}

void CSyncoraConnector::cancelReads()
{
    QMutexLocker locker(&m_transferMutex);
    for (Transfer* transfer : std::as_const(m_transfers)) {
        if (!transfer->install) {
            transfer->cancelled = true;
            transfer->fileSystem->cancel();
        }
    }
}

void CSyncoraConnector::cancelTransfers()
{
    QMutexLocker locker(&m_transferMutex);
    for (Transfer* transfer : std::as_const(m_transfers)) {
        transfer->cancelled = true;
        transfer->fileSystem->cancel();
    }
}
