/*
 * Gathers the hardware facts of the PC log from two sources: the system's device setup lists for
 * the manufacturers, and the middleware's media manager for the Bluetooth stacks. The three
 * manufacturer handlers differ only in the class and enumerator names they pass to
 * deviceManufacturers(), which walks the devices of each matching class and collects distinct
 * makers. The Bluetooth handler builds a small tree whose summary item is filled in last. Failures
 * become readable texts in the log, so each handler here returns a node and not null.
 */
#include "log/sources/pc/hardwareitems.h"

#include "device/middleware/cmediamanagerhandle.h"
#include "device/middleware/cmediarecords.h"
#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "middleware/api/middlewareapi.h"
#include "platform/devicesetup.h"

#include <QStringList>

namespace {

// The setup calls fill buffers of this many bytes; a longer property fails there.
constexpr std::size_t devicePropertyBytes = 1024;
// A list whose devices keep failing to read is given up after this many in a row, rather
// than asked for ever.
constexpr std::uint32_t maxFailuresInARow = 64;

// The size check includes the terminating zero: 511 characters need 1024 bytes and pass, 512 need
// 1026 and fail. On failure the value is left as it was.
bool readProperty(Platform::IDeviceSetup& setup, Platform::DeviceList list, std::uint32_t index,
                  Platform::DeviceProperty property, QString& value)
{
    std::u16string read;
    if (!setup.deviceProperty(list, index, property, read) ||
        (read.size() + 1) * sizeof(char16_t) > devicePropertyBytes)
        return false;
    value = QString::fromStdU16String(read);
    return true;
}

// Adds to the list the makers of one device list, skipping those already found. The index moves on
// after a failure too, so one unreadable device does not hide those behind it.
void collectManufacturers(Platform::IDeviceSetup& setup, Platform::DeviceList list,
                          const QString& excludedPrefix, QStringList& found)
{
    std::uint32_t failures = 0;
    for (std::uint32_t index = 0; failures < maxFailuresInARow; ++index) {
        const Platform::DeviceEnumResult result = setup.enumerateDevice(list, index);
        if (result == Platform::DeviceEnumResult::NoMoreItems)
            break;
        if (result == Platform::DeviceEnumResult::Failed) {
            ++failures;
            continue;
        }
        // Only an unbroken run of failures ends the walk: after 63 failures, one device that
        // enumerates starts the count again. A device whose properties cannot be read is skipped
        // below without counting as a failure.
        failures = 0;
        QString manufacturer;
        QString hardwareId;
        if (!readProperty(setup, list, index, Platform::DeviceProperty::Manufacturer,
                          manufacturer) ||
            !readProperty(setup, list, index, Platform::DeviceProperty::HardwareId, hardwareId))
            continue;
        // Both comparisons respect case, so "Acme" and "ACME" would be listed as two makers.
        if (!hardwareId.startsWith(excludedPrefix, Qt::CaseSensitive) &&
            !found.contains(manufacturer, Qt::CaseSensitive))
            found.append(manufacturer);
    }
}

QString stackStateText(std::uint32_t state)
{
    switch (state) {
    case MwMediaStateActive:
        return CProgressReporter::tr("Active and available");
    case MwMediaStateNotAvailable:
        return CProgressReporter::tr("Not available");
    default:
        return CProgressReporter::tr("Unknown");
    }
}

} // namespace

// One class name may stand for several class ids, so the result list is shared by all of them and
// a maker found under two ids appears once.
QString deviceManufacturers(const QString& className, const QString& excludedEnumerator)
{
    Platform::IDeviceSetup& setup = Platform::deviceSetup();
    std::vector<Platform::DeviceClassId> classes;
    if (!setup.classIdsFromName(className.toStdU16String(), classes) || classes.empty())
        return CProgressReporter::tr("Not available");

    // The backslash makes the whole enumerator name match: with "USB" excluded, an ID beginning
    // "USB\" is dropped while one beginning "USBSTOR\" is kept.
    const QString excludedPrefix = excludedEnumerator + QLatin1Char('\\');
    QStringList found;
    for (const Platform::DeviceClassId& id : classes) {
        Platform::DeviceList list = 0;
        // A class that cannot be opened adds nothing and the others are still read; no list was
        // opened, so there is none to close.
        if (!setup.openClassDevices(id, list))
            continue;
        collectManufacturers(setup, list, excludedPrefix, found);
        setup.closeDeviceList(list);
    }
    if (found.isEmpty())
        return CProgressReporter::tr("No devices present");
    return found.join(QLatin1String("; "));
}

CLogItem* usbManufacturersItem()
{
    return new CLogItem(CProgressReporter::tr("USB manufacturer"),
                        deviceManufacturers(QStringLiteral("USB"), QStringLiteral("USB")));
}

CLogItem* infraredManufacturersItem()
{
    return new CLogItem(CProgressReporter::tr("Infrared manufacturer"),
                        deviceManufacturers(QStringLiteral("Infrared"), QStringLiteral("IRDA")));
}

CLogItem* bluetoothManufacturersItem()
{
    return new CLogItem(CProgressReporter::tr("Bluetooth manufacturer"),
                        deviceManufacturers(QStringLiteral("Bluetooth"), QStringLiteral("BTH")));
}

// The state item is attached before the stacks so that it stands first in the section, although
// its value is known only after all of them have been read. If the media manager does not open,
// the section holds just this item, set to "Off".
CLogItem* bluetoothInfoItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Bluetooth information"));
    auto* state = new CLogItem(CProgressReporter::tr("Bluetooth state"));
    section->appendChild(state);

    bool on = false;
    {
        // The records are read while the handles still hold the middleware's memory.
        const CMediaManagerHandle mediaManager;
        if (mediaManager.isOpen()) {
            const CMediaRecords media(mediaManager.handle());
            int number = 0;
            for (std::uint32_t i = 0; i < media.count(); ++i) {
                const MwMedia& record = media.at(i);
                if (record.type != MwMediaTypeBluetooth)
                    continue;
                // The number counts Bluetooth records only, not the position in the media list:
                // Bluetooth records at indexes 1 and 3 become stacks 1 and 2.
                auto* stack = new CLogItem(CProgressReporter::tr("Bluetooth stack ") +
                                           QString::number(++number));
                // QString::fromUtf16 copies the text, so the item can outlive the middleware's
                // memory. The null check must come first, as a record may have no description.
                stack->appendChild(new CLogItem(CProgressReporter::tr("Name"),
                                                record.description
                                                    ? QString::fromUtf16(record.description)
                                                    : CProgressReporter::tr("Not available")));
                stack->appendChild(
                    new CLogItem(CProgressReporter::tr("State"), stackStateText(record.state)));
                // One active stack is enough for "On"; later inactive ones do not reset it.
                if (record.state == MwMediaStateActive)
                    on = true;
                section->appendChild(stack);
            }
        }
    }

    state->setValue(on ? CProgressReporter::tr("On") : CProgressReporter::tr("Off"));
    return section;
}
