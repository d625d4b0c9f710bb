#pragma once

#include "device/csyncoradeviceselection.h"
#include "device/middlewareinterfaces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <functional>

class CFileSystemHandle;
class CSyncoraDevice;
class CSyncoraDeviceEvent;
class CSyncoraDeviceSelectionEvent;
class CSyncoraFileOperationEvent;

/** The connected phones by serial number; the connector owns the records. */
using CSyncoraDeviceMap = QMap<QString, CSyncoraDevice*>;

/** The program's one view of the connected phones: the device list the middleware reports, the
 *  user's choice of device and connection kept consistent as phones come and go, signals for
 *  every change, and the two transfers with the selected phone (reading a file, installing a
 *  package).
 *
 *  It lives in the device client's thread: every change of its state arrives there as a posted
 *  event and is handled under its mutex. The list is rebuilt in a private copy and swapped in
 *  under the write lock, so readers never wait for the middleware. Readers on other threads
 *  are handed the read lock and release it themselves; a thread that holds it may take it
 *  again even while the connector waits to write.
 *
 *  Lock rule: the read lock handed out by a reader (and the one a transfer keeps with
 *  holdLock) is always released on the thread that took it. The lock is recursive, so it
 *  counts per thread, and Qt ignores an unlock from another thread: such an unlock would leave
 *  the lock held and the connector's next write waiting for ever. A caller that hands work to
 *  another thread takes the lock there, or keeps the unlock on its own thread. */
class CSyncoraConnector : public QObject, public IFSAPINotify
{
    Q_OBJECT
    Q_INTERFACES(IFSAPINotify)

public:
    explicit CSyncoraConnector(MwHandle deviceManager, QObject* parent = nullptr);
    ~CSyncoraConnector() override;

    /** The device manager that the next device event queries, for a middleware that was
     *  loaded again; any thread. */
    void useDeviceManager(MwHandle deviceManager);

    /** The current selection, waiting for the read lock, which the caller then holds and
     *  releases through \a lock. \a device, when given, is set to the selected record (null when
     *  nothing is selected); it stays valid only while the lock is held. */
    CSyncoraDeviceSelection currentSelection(QReadWriteLock** lock,
                                             const CSyncoraDevice** device = nullptr);
    /** As currentSelection, without waiting: \a locked tells whether the lock was taken (release
     *  it only then). Not locked: an invalid selection and a null \a device. */
    CSyncoraDeviceSelection tryCurrentSelection(QReadWriteLock** lock, bool* locked,
                                                const CSyncoraDevice** device = nullptr);
    /** A copy of the device map (the pointers, not the records), waiting for the read lock. */
    CSyncoraDeviceMap deviceList(QReadWriteLock** lock);
    /** As deviceList, without waiting; an empty map when not locked. */
    CSyncoraDeviceMap tryDeviceList(QReadWriteLock** lock, bool* locked);

    /** Reads the file \a devicePath ("C:\Data\x.xml") from the selected phone on the calling
     *  thread. Empty on any failure; \a ok (may be null) is true only when the file was read.
     *  With \a holdLock the read lock is kept for the whole transfer, so the device list cannot
     *  change under it. Never waits for the lock: when a list update is in progress it fails. */
    QByteArray readFile(const QString& devicePath, bool* ok, bool holdLock);
    /** As readFile, without a copy of the file: once the middleware has the file, \a start
     *  gets its size and \a piece its bytes in order, in pieces of at most FilePieceSize (each
     *  view valid only during its call). Either may answer false to stop. True only when the
     *  file was read and both took all of it; \a start is not called when it was not read. */
    bool readFile(const QString& devicePath, bool holdLock,
                  const std::function<bool(qint64 size)>& start,
                  const std::function<bool(QByteArrayView piece)>& piece);
    /** The largest piece the piece-wise readFile hands over. */
    static constexpr qsizetype FilePieceSize = 64 * 1024;
    /** Installs the package file \a pcPath (a native path on the PC) on the selected phone;
     *  \a ok as for readFile. When \a cancelled (may be null) is set before the transfer
     *  begins, it does not begin; cancelInstallation() stops one that runs. */
    void installPackage(const QString& pcPath, bool* ok, bool holdLock,
                        const std::atomic<bool>* cancelled = nullptr);
    /** Stops the installation in progress on another thread through the middleware's cancel;
     *  it then fails, releases the lock and closes the phone's file system. Any thread. */
    void cancelInstallation();

    std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                        std::uint32_t word2, std::uint32_t word3) override;
    std::int32_t MW_CALL notifyState(std::uint32_t state) override;

Q_SIGNALS:
    void beforeDeviceSelection();
    void devicesUpdated();
    void deviceSelected(CSyncoraDeviceSelection DeviceSelection);
    void selectionChanged();
    void copyFileProgress(int nState);
    void readFileProgress(int nState);
    void installSisPackageProgress(int nState);

public Q_SLOTS:
    /** Asks for \a sSerial on any of its connections. */
    void selectDevice(QString sSerial);
    /** Asks for \a Selection as it is. */
    void selectConnection(CSyncoraDeviceSelection Selection);
    /** Asks for the device list to be read again. */
    void refresh();

protected:
    void customEvent(QEvent* event) override;
    virtual void handleDeviceEvent(CSyncoraDeviceEvent* event);
    virtual void handleFileOperationEvent(CSyncoraFileOperationEvent* event);
    virtual void handleSelectionEvent(CSyncoraDeviceSelectionEvent* event);

private:
    /** Posts \a event to this object, its contents handed over to the connector's thread. */
    void post(QEvent* event);
    /** Fits the selection to \a devices: a sole device is chosen when \a autoSelect and nothing
     *  is selected, a vanished device is dropped, a vanished connection gives way to the best
     *  remaining one. Returns whether the selected device changes; \a valueChanged tells whether
     *  the selection value changes. Only stores the result when not \a dryRun. */
    bool reconcileSelection(const CSyncoraDeviceMap& devices, bool dryRun, bool autoSelect,
                            bool* valueChanged);
    void readDeviceList(CSyncoraDeviceMap& devices);
    static void deleteDevices(CSyncoraDeviceMap& devices);
    /** The ID stored for the selection's connection type in the selected record; 0 if none. */
    quint32 selectedDeviceId() const;

    /** What both transfers need: the phone to open and the split path. */
    struct Target
    {
        QString serialNumber;
        quint32 deviceId = 0;
        QString folder;
        QString name;
    };
    /** Takes the read lock without waiting and works out the target of \a path split at
     *  \a separator. False (lock released) when the lock is busy or nothing is selected; on
     *  true the lock is held when \a holdLock, else already released. */
    bool findTarget(const QString& path, QChar separator, bool holdLock, Target& target);
    // Replaced by the client when the middleware came back; read by the handlers.
    std::atomic<MwHandle> m_deviceManager;
    CSyncoraDeviceMap m_devices;
    CSyncoraDeviceSelection m_selection;
    QMutex m_mutex;
    // Recursive: a thread that holds a read lock (the main window during a whole refresh) must
    // get it again while the connector waits to write, or the two would wait for each other.
    QReadWriteLock m_lock{QReadWriteLock::Recursive};
    // The file system of the installation in progress (null: none), for a cancel from another
    // thread; it is opened and closed under this mutex so a cancel never meets a closed one.
    QMutex m_installMutex;
    CFileSystemHandle* m_installFileSystem = nullptr;
};
