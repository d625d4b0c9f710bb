/*
 * Lists the Bluetooth adapters from the kernel's class folder and completes each with facts from
 * udev and its rfkill switches. The folder names are filtered, sorted and cut to the limit before
 * any adapter is examined. An adapter stays in the list even when its device or maker cannot be
 * found; those fields are then empty.
 */
#include "log/sources/pc/linux/cbluetoothadapters.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/csystemroot.h"
#include "log/sources/pc/linux/cusbdevices.h"
#include "platform/udevdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The attributes requested with each udev record; the adapter's device and its parent are asked
// for the same ones, since either may be handed to CUsbDevices::makerOf().
const std::vector<std::string> makerAttributes = {"idVendor", "idProduct"};

// "hci0" is an adapter; "hci0:11" a connection of it.
bool isAdapterName(const QString& name)
{
    static const QRegularExpression adapter(QStringLiteral("^hci[0-9]{1,4}$"));
    return adapter.match(name).hasMatch();
}

// Expects a name that passed isAdapterName(), so that dropping "hci" leaves one to four digits,
// which always fit an int: "hci10" gives 10.
int numberOf(const QString& name)
{
    return name.mid(3).toInt();
}

// The maker of the device an adapter sits on; a USB adapter's interface asks its device.
QString makerOf(const CSystemRoot& system, const Platform::UdevRecord& device)
{
    Platform::IUdevDatabase& udev = system.udev();
    QString maker = CUsbDevices::makerOf(udev, device);
    // The parent is asked only when the interface itself gave no maker, so a maker found directly
    // takes precedence.
    if (maker.isEmpty() && device.devtype == "usb_interface" && !device.parentSyspath.empty()) {
        Platform::UdevRecord parent;
        if (udev.device(device.parentSyspath, makerAttributes, parent))
            maker = CUsbDevices::makerOf(udev, parent);
    }
    return maker;
}

bool switchIsOn(const QString& path)
{
    return CBoundedFile::firstLine(path) == QLatin1String("1");
}

} // namespace

QList<CBluetoothAdapters::Adapter> CBluetoothAdapters::read(const CSystemRoot& system)
{
    const QDir folder(system.filePath(QStringLiteral("/sys/class/bluetooth")));
    QStringList names;
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        if (isAdapterName(entry))
            names.append(entry);
    }
    // Sorting by number puts hci2 before hci10, which text order would reverse. It has to precede
    // the cut below, so that the lowest-numbered adapters are the ones kept.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return numberOf(a) < numberOf(b); });
    if (names.size() > MaxAdapters)
        names.resize(MaxAdapters);

    QList<Adapter> adapters;
    for (const QString& name : std::as_const(names)) {
        Adapter adapter;
        adapter.name = name;
        const QDir own(folder.filePath(name));
        const QFileInfo device(own.filePath(QStringLiteral("device")));
        if (device.isSymLink()) {
            // The class entry is a link itself, so its device's relative link resolves only
            // along the real folders.
            const QString syspath = system.systemPath(device.canonicalFilePath());
            Platform::UdevRecord record;
            // An empty path means the link could not be placed within the system, so udev is not
            // asked.
            if (!syspath.isEmpty() &&
                system.udev().device(syspath.toStdString(), makerAttributes, record)) {
                adapter.bus = QString::fromStdString(record.subsystem);
                adapter.maker = makerOf(system, record);
            }
        }
        const QStringList switches =
            own.entryList({QStringLiteral("rfkill*")}, QDir::Dirs | QDir::System, QDir::Name);
        // An adapter may have several switches; a single blocking one marks it blocked, and the
        // soft and hard states are gathered separately.
        for (const QString& rfkill : switches) {
            adapter.hasSwitch = true;
            adapter.softBlocked |= switchIsOn(own.filePath(rfkill + QStringLiteral("/soft")));
            adapter.hardBlocked |= switchIsOn(own.filePath(rfkill + QStringLiteral("/hard")));
        }
        adapters.append(adapter);
    }
    return adapters;
}
