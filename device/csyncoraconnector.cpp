/*
 * Keeps the map of connected phones and the current selection, and runs file reads and package
 * installations on the selected phone. Requests and middleware notifications become posted events,
 * which customEvent() passes to handlers on the connector's thread; these update the map and the
 * selection under the write lock. Readers on other threads receive the read lock still held and
 * must release it. Transfers run on the calling thread: findTarget() copies what they need under
 * the read lock, and the caller chooses whether that lock stays held until the transfer ends.
 */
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

#include <memory>

CSyncoraConnector::CSyncoraConnector(MwHandle deviceManager, QObject* parent)
    : QObject(parent)
    , m_deviceManager(deviceManager)
{
}

CSyncoraConnector::~CSyncoraConnector()
{
    deleteDevices(m_devices);
}

void CSyncoraConnector::useDeviceManager(MwHandle deviceManager)
{
    // The client calls this from another thread while a handler may be running, hence the atomic
    // store. The MiddlewareReloaded event that follows makes the connector reread its list.
    m_deviceManager.store(deviceManager);
}

// Slots and notifications: they only post, so they may be called from any thread.

void CSyncoraConnector::post(QEvent* event)
{
    Platform::handOver(event);
    // The event must not be touched after this call: the connector's thread may already have
    // handled and deleted it.
    QCoreApplication::postEvent(this, event);
}

void CSyncoraConnector::selectDevice(QString sSerial)
{
    // With ConnectionNone, findTarget() addresses the phone by serial number instead of a device
    // id.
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
    // handleFileOperationEvent() ignores this kind, so a state change leads to no signal.
    post(new CSyncoraFileOperationEvent(CSyncoraFileOperationEvent::StateNotice, 0, 0));
    return 0;
}

void CSyncoraConnector::customEvent(QEvent* event)
{
    Platform::takeOver(event);
    // The casts below rely on each type number belonging to one event class.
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

    // Every middleware query happens on this private copy, before the write lock is taken.
    CSyncoraDeviceMap working;
    // The objects are copied, not just the pointers, because readers may be using the old ones
    // under the read lock while the copies are changed.
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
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
        // A phone already known is replaced; deleting the null of an unknown one does nothing.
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
    // A dry run: it tells what the new map will do to the selection while m_selection stays as it
    // is, so that the signal below can go out ahead of the change.
    const bool deviceChanged = reconcileSelection(working, true, autoSelect, &valueChanged);
    // Emitted before the write lock is requested. The writer below waits for every reader, so a
    // listener holding a read lock has to give it up here.
    if (deviceChanged || fullRefresh)
        Q_EMIT beforeDeviceSelection();

    QWriteLocker writer(&m_lock);
    // Device pointers obtained by readers die here, which is why they are valid only under the
    // read lock.
    deleteDevices(m_devices);
    m_devices = working;
    Q_EMIT devicesUpdated();
    // The same rules on the same devices, this time storing the result.
    reconcileSelection(m_devices, false, autoSelect, nullptr);
    // When only the connection type of the selected phone changes, selectionChanged goes out
    // without deviceSelected. A full refresh emits both even if nothing changed.
    if (valueChanged || fullRefresh)
        Q_EMIT selectionChanged();
    if (deviceChanged || fullRefresh)
        Q_EMIT deviceSelected(m_selection);
}

bool CSyncoraConnector::reconcileSelection(const CSyncoraDeviceMap& devices, bool dryRun,
                                           bool autoSelect, bool* valueChanged)
{
    CSyncoraDeviceSelection candidate = m_selection;
    // A phone is picked automatically only when nothing is selected and there is no choice to
    // make; with two phones the selection stays empty.
    if (autoSelect && !candidate.isValid() && devices.size() == 1) {
        const CSyncoraDevice* sole = devices.first();
        candidate.set(devices.firstKey(), sole->bestConnectionType());
    }
    if (candidate.isValid()) {
        const CSyncoraDevice* device = devices.value(candidate.serialNumber(), nullptr);
        // A phone that has gone leaves nothing selected. Even if one other phone remains, it is
        // picked only by a later event that allows automatic selection.
        if (!device)
            candidate.clear();
        else if (!device->connectionTypes().contains(candidate.connectionType()))
            candidate.set(candidate.serialNumber(), device->bestConnectionType());
    }
    const bool deviceChanged = !candidate.isSameDevice(m_selection);
    const bool changed = candidate != m_selection;
    if (valueChanged)
        *valueChanged = changed;
    if (changed && !dryRun)
        m_selection = candidate;
    return deviceChanged;
}

void CSyncoraConnector::readDeviceList(CSyncoraDeviceMap& devices)
{
    // Deletes the objects in the map passed in, so callers give their private copy and not
    // m_devices.
    deleteDevices(devices);
    // Loaded once, so that the list and the phones read from it use the same device manager even
    // if useDeviceManager() runs meanwhile.
    const MwHandle deviceManager = m_deviceManager.load();
    // The serial numbers are copied out so that the list object can be destroyed before the phones
    // are queried one by one.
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
        // A serial number listed twice would otherwise leak the first object.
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
    // Checked now and not when the request was posted, since the phone may have gone in between.
    // Only the serial number is compared; a connection type the phone does not offer is replaced
    // by reconcileSelection() at the next device event.
    if (!m_devices.contains(selection.serialNumber()))
        return;
    // Selecting the current phone again still emits all three signals.
    Q_EMIT beforeDeviceSelection();
    QWriteLocker writer(&m_lock);
    m_selection = selection;
    Q_EMIT selectionChanged();
    Q_EMIT deviceSelected(m_selection);
}

void CSyncoraConnector::handleFileOperationEvent(CSyncoraFileOperationEvent* event)
{
    if (event->kind() != CSyncoraFileOperationEvent::ProgressNotice)
        return;
    const int progress = event->progress();
    // One comparison rejects both ends: as unsigned, -1 becomes 4294967295, which is above 100.
    if (unsigned(progress) > 100u)
        return;
    const int operation = event->operation();
    // The operation is tested as a set of bits and the first match wins, so one notice emits at
    // most one signal.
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
    // Still held on return: the caller releases it through *lock, for example with a
    // CReadLockGuard, and *device may be used only until then.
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
    // Set even when the try failed, so *locked and not *lock tells whether there is anything to
    // unlock.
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
    // The returned map is a copy, but its pointers still refer to the connector's devices and are
    // valid only while the lock is held.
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
    // Reads shared state without locking; the caller must hold m_lock, as findTarget() does. The
    // result is 0 when the selected phone is not in the map.
    const CSyncoraDevice* device = m_devices.value(m_selection.serialNumber(), nullptr);
    return device ? device->deviceId(m_selection.connectionType()) : 0;
}

// Transfers, on the calling thread.

bool CSyncoraConnector::findTarget(const QString& path, QChar separator, bool holdLock,
                                   Target& target)
{
    // Does not wait: if the lock cannot be had at once, for instance during a device update, the
    // transfer fails. Each path that returns false leaves the lock released; on true it is still
    // held if holdLock is set, and the caller must unlock it.
    if (!m_lock.tryLockForRead())
        return false;
    if (!m_selection.isValid()) {
        m_lock.unlock();
        return false;
    }
    // Exactly one way of addressing the phone is filled in: the serial number with id 0, or the
    // device id with the serial number left as it was.
    if (m_selection.connectionType() == ConnectionNone) {
        target.serialNumber = m_selection.serialNumber();
        target.deviceId = 0;
    } else {
        target.deviceId = selectedDeviceId();
    }
    // "C:\Data\a.txt" splits into "C:\Data" and "a.txt". Without a separator split is -1, so the
    // folder is empty and mid(0) takes the whole path as the name.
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
    // Pieces collected before a failure are discarded, so the caller never gets part of a file.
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
        // This block destroys the file and the file system before the lock is released below.
        // Failures inside it fall through instead of returning, so that the unlock is always
        // reached.
        const CWideString serial(target.serialNumber);
        CFileSystemHandle fileSystem(serial.data(), target.deviceId, this);
        if (!fileSystem.isOpen()) {
            qDebug().noquote() << "Error: Could not open device's FS" << target.serialNumber;
        } else {
            const CWideString folder(target.folder);
            if (fileSystem.setCurrentFolder(folder.data()) != MwOk) {
                qDebug().noquote() << "Error: Could not change to target folder on device";
            } else {
                CWideString name(target.name);
                const CFileData file(fileSystem.handle(), name.writableData());
                if (!file.isRead()) {
                    qDebug().noquote() << "Error: Could not copy file";
                } else {
                    // The middleware's own buffer is handed on piece by piece: the program
                    // never holds a second copy of the file.
                    const auto* data = reinterpret_cast<const char*>(file.data());
                    const std::size_t size = file.size();
                    // A missing callback counts as consent, while one that returns false ends the
                    // read with a failure.
                    ok = !start || start(qint64(size));
                    // A file of two and a half pieces gives three calls, the last with the
                    // remaining half. An empty file gives none and still succeeds.
                    for (std::size_t at = 0; ok && at < size; at += std::size_t(FilePieceSize)) {
                        const std::size_t length = qMin(std::size_t(FilePieceSize), size - at);
                        ok = !piece || piece(QByteArrayView(data + at, qsizetype(length)));
                    }
                }
            }
        }
    }
    if (holdLock)
        m_lock.unlock();
    return ok;
}

void CSyncoraConnector::installPackage(const QString& pcPath, bool* ok, bool holdLock,
                                       const std::atomic<bool>* cancelled)
{
    // Set first, so that each early exit, a cancel included, reports failure.
    if (ok)
        *ok = false;
    Target target;
    // A native path: backslashes on Windows, slashes elsewhere.
    if (!findTarget(QDir::toNativeSeparators(pcPath), QDir::separator(), holdLock, target))
        return;

    {
        const CWideString serial(target.serialNumber);
        std::unique_ptr<CFileSystemHandle> fileSystem;
        {
            QMutexLocker locker(&m_installMutex);
            // A cancel that came before the file system was open is seen here.
            if (!(cancelled && cancelled->load())) {
                fileSystem =
                    std::make_unique<CFileSystemHandle>(serial.data(), target.deviceId, this);
                // From here cancelInstallation() can reach this file system. The mutex is released
                // before the installation starts; otherwise a cancel could not get in until it had
                // ended.
                if (fileSystem->isOpen())
                    m_installFileSystem = fileSystem.get();
            }
        }
        // A null pointer means the installation was cancelled before opening; it ends without an
        // error message.
        if (fileSystem && !fileSystem->isOpen()) {
            qDebug().noquote() << "Error: Could not open device's FS" << target.serialNumber;
        } else if (fileSystem) {
            const CWideString name(target.name);
            const CWideString folder(target.folder);
            const MwResult result = fileSystem->installApplication(name.data(), folder.data());
            if (result != MwOk) {
                qDebug().noquote() << "Error: Could not install sis from" << pcPath << "(0x"
                                   << QString::number(quint32(result), 16) << ")";
            } else if (ok) {
                *ok = true;
            }
            // Closed under the mutex, so that a cancel never meets a closed file system.
            QMutexLocker locker(&m_installMutex);
            m_installFileSystem = nullptr;
            fileSystem.reset();
        }
    }
    if (holdLock)
        m_lock.unlock();
}

void CSyncoraConnector::cancelInstallation()
{
    // The caller should set its cancelled flag before this call. Then either installPackage() sees
    // the flag under the same mutex and opens nothing, or the open file system is found here and
    // cancelled. With no installation running, nothing happens.
    QMutexLocker locker(&m_installMutex);
    if (m_installFileSystem)
        m_installFileSystem->cancel();
}
