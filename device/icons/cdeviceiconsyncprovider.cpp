/*
 * Keeps the pictures of the last phone looked up and picks the best one to show. update() takes
 * the selection from the connector and retrieveIcon() turns it into two decoded images;
 * currentImage() later chooses between these, a fallback file and the generic pictures. The two
 * sides meet in the members guarded by m_mutex, which is not held during connector calls, file
 * reads or decoding. The connector's own read lock is separate, and how long it is held depends on
 * holdLock.
 */
#include "device/icons/cdeviceiconsyncprovider.h"
#include "device/creadlockguard.h"

#include "base/core/filesafety.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/icons/deviceicondecoder.h"
#include "device/icons/suiteconfiguration.h"
#include "platform/systemqueries.h"

#include <QMutexLocker>
#include <QReadWriteLock>

namespace {
constexpr int CsidlCommonAppData = 0x23;
// A fallback icon larger than this is no phone picture; it is not read.
constexpr qint64 MaxIconFileSize = 4 * 1024 * 1024;
} // namespace

// The pixmaps are converted at once, so construction belongs on the GUI thread, while the images
// can be used on the icon thread.
CDeviceIconSyncProvider::CDeviceIconSyncProvider(CSyncoraConnector* connector,
                                                 const QPixmap& genericConnected,
                                                 const QPixmap& genericNotConnected,
                                                 QObject* parent)
    : QObject(parent)
    , m_connector(connector)
    , m_genericConnected(genericConnected.toImage())
    , m_genericNotConnected(genericNotConnected.toImage())
{
}

QString CDeviceIconSyncProvider::suiteConfigurationDirectory()
{
    std::u16string path;
    if (!Platform::systemQueries().shellFolderPath(CsidlCommonAppData, path) || path.empty())
        return QString();
    return QString::fromStdU16String(path) + QStringLiteral("/Syncora/ConfServer");
}

void CDeviceIconSyncProvider::setIconDirectory(const QString& path)
{
    QMutexLocker locker(&m_mutex);
    m_iconDirectory.setPath(path);
}

QString CDeviceIconSyncProvider::iconDirectory()
{
    QMutexLocker locker(&m_mutex);
    return m_iconDirectory.path();
}

QPixmap CDeviceIconSyncProvider::genericPicture(bool connected)
{
    QMutexLocker locker(&m_mutex);
    return QPixmap::fromImage(connected ? m_genericConnected : m_genericNotConnected);
}

QPixmap CDeviceIconSyncProvider::currentIcon()
{
    return QPixmap::fromImage(currentImage());
}

QImage CDeviceIconSyncProvider::currentImage()
{
    QMutexLocker locker(&m_mutex);
    // Copied so that the choice stays on one state even if update() changes m_connected while the
    // mutex is released below.
    const bool connected = m_connected;
    QImage image;
    if (m_hasDeviceIcon)
        image = connected ? m_onPicture : m_offPicture;
    if (image.isNull()) {
        const QString fallback = m_iconName + QStringLiteral(".ico");
        if (m_iconDirectory.exists(fallback)) {
            const QString path = m_iconDirectory.filePath(fallback);
            // The file is read without the mutex, so a slow disk does not block update() or the
            // getters. The path was built beforehand because m_iconDirectory may change meanwhile.
            locker.unlock();
            image = loadIconFile(path, connected);
            locker.relock();
        }
    }
    if (image.isNull())
        image = connected ? m_genericConnected : m_genericNotConnected;
    return image;
}

QImage CDeviceIconSyncProvider::loadIconFile(const QString& path, bool connected) const
{
    QByteArray data;
    if (FileSafety::readOutsideFile(path, FileSafety::inSharedData(MaxIconFileSize), data) !=
        Platform::FileRefusal::None)
        return QImage();
    return DeviceIconDecoder::decodeIcon(data, connected);
}

void CDeviceIconSyncProvider::requestUpdate()
{
    update(true);
}

bool CDeviceIconSyncProvider::hasDeviceIcon()
{
    QMutexLocker locker(&m_mutex);
    return m_hasDeviceIcon;
}

bool CDeviceIconSyncProvider::isConnected()
{
    QMutexLocker locker(&m_mutex);
    return m_connected;
}

void CDeviceIconSyncProvider::update(bool holdLock)
{
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection selection = m_connector->currentSelection(&lock);
    CReadLockGuard guard(lock);
    // The selection is held by value, so the lock is needed no longer unless the caller wants it
    // for the whole look-up.
    if (!holdLock)
        guard.release();
    {
        QMutexLocker locker(&m_mutex);
        m_connected = selection.isValid();
    }
    // Without a valid selection the phone pictures stay as they were, so currentImage() can still
    // show the last phone's not-connected picture.
    if (selection.isValid())
        retrieveIcon(selection, holdLock);
}

void CDeviceIconSyncProvider::retrieveIcon(const CSyncoraDeviceSelection& selection, bool holdLock)
{
    {
        // Cleared first, so each early return below leaves currentImage() on the fallback or
        // generic picture instead of an earlier phone's.
        QMutexLocker locker(&m_mutex);
        m_hasDeviceIcon = false;
    }
    QReadWriteLock* lock = nullptr;
    bool locked = false;
    const CSyncoraDeviceMap devices = m_connector->tryDeviceList(&lock, &locked);
    if (!locked)
        return;
    CReadLockGuard guard(lock);
    // The map holds pointers to the records, so device is used only until the guard is released.
    const CSyncoraDevice* device = devices.value(selection.serialNumber(), nullptr);
    if (!device)
        return;
    // The record is copied out: the suite's files are read without the device list's lock
    // (unless the caller keeps it), so a slow disk never holds up the connector's next update.
    const QString manufacturer = device->manufacturer();
    const QString model = device->model();
    const QString serial = device->serialNumber();
    if (!holdLock)
        guard.release();
    const QString directory = suiteConfigurationDirectory();
    const QString iconFile =
        SuiteConfiguration::findIconFileName(directory, manufacturer, model, serial);
    QString folder = SuiteConfiguration::findDeviceFolder(directory, serial);
    // The suite's files name one file in one folder of the phone; a name that would step
    // elsewhere is refused.
    if (!SuiteConfiguration::isPlainPhonePath(folder, iconFile))
        return;
    // The folder may come with or without its last separator: "C:\Data" and "C:\Data\" both give
    // "C:\Data\" before the file name is added.
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    bool ok = false;
    const QByteArray data = m_connector->readFile(folder + iconFile, &ok, holdLock);
    if (ok) {
        // Decoded before the mutex is taken, then stored together with the flag, so a reader never
        // sees one phone's picture beside another's.
        QImage on = DeviceIconDecoder::decodeIcon(data, true);
        QImage off = DeviceIconDecoder::decodeIcon(data, false);
        QMutexLocker locker(&m_mutex);
        m_onPicture = on;
        m_offPicture = off;
        // One missing picture discards both, so the two states do not mix a phone picture with a
        // fallback.
        m_hasDeviceIcon = !on.isNull() && !off.isNull();
    }
}
