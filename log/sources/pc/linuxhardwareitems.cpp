/*
 * Builds the log's nodes for USB devices, Bluetooth adapters and phones from what the Linux
 * sources report. usbDevicesItem and phonesItem both read the same USB list anew, one showing each
 * device and the other those with a phone kind. bluetoothAdaptersItem joins two sources by adapter
 * name: the adapter list of the system and BlueZ's answer. The small helpers above them turn empty
 * values, states and flags into translated text. The items are created with new and returned, and
 * no pointer to them is kept here.
 */
#include "log/sources/pc/linuxhardwareitems.h"

#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/sources/pc/linux/cbluetoothadapters.h"
#include "log/sources/pc/linux/cbluezadapters.h"
#include "log/sources/pc/linux/csystemroot.h"
#include "log/sources/pc/linux/cusbdevices.h"

#include <QStringList>

namespace {

QString notAvailable()
{
    return CProgressReporter::tr("Not available");
}

QString orNotAvailable(const QString& value)
{
    return value.isEmpty() ? notAvailable() : value;
}

QString yesNo(bool yes)
{
    return yes ? CProgressReporter::tr("yes") : CProgressReporter::tr("no");
}

// The name a device goes by in the log: its product, else its numbers.
QString deviceLabel(const CUsbDevices::Device& device, const QString& product)
{
    // Without a product name the vendor and product numbers stand in, for example "05ac:12a8".
    if (!product.isEmpty())
        return product;
    return device.vendorId + QLatin1Char(':') + device.productId;
}

QString busText(const QString& bus)
{
    if (bus == QLatin1String("usb"))
        return CProgressReporter::tr("USB");
    if (bus == QLatin1String("pci"))
        return CProgressReporter::tr("PCI");
    if (bus == QLatin1String("sdio"))
        return CProgressReporter::tr("SDIO");
    if (bus == QLatin1String("serial") || bus == QLatin1String("tty"))
        return CProgressReporter::tr("Serial line");
    // A bus without a text of its own is shown under its raw name, so a new kind stays visible in
    // the log.
    return bus.isEmpty() ? notAvailable() : bus;
}

QString switchText(const CBluetoothAdapters::Adapter& adapter)
{
    // The flags mean something only with a switch present, so this test comes first. A hardware
    // block is named before a software one: with both set, lifting the software block would not
    // bring the radio back.
    if (!adapter.hasSwitch)
        return CProgressReporter::tr("No radio switch");
    if (adapter.hardBlocked)
        return CProgressReporter::tr("Blocked by a hardware switch");
    if (adapter.softBlocked)
        return CProgressReporter::tr("Blocked by software (rfkill)");
    return CProgressReporter::tr("Not blocked");
}

QString bluezStateText(CBluezAdapters::State state)
{
    // NoBus leaves the switch for the return below it, which also gives the function a result for
    // a value outside the cases. There is no default label, so a compiler can warn about a state
    // added without a text.
    switch (state) {
    case CBluezAdapters::Running:
        return CProgressReporter::tr("Running");
    case CBluezAdapters::NotRunning:
        return CProgressReporter::tr("Not running");
    case CBluezAdapters::NoAnswer:
        return CProgressReporter::tr("Running, but gave no answer");
    case CBluezAdapters::NoBus:
        break;
    }
    return CProgressReporter::tr("Not running (no system bus)");
}

// How a phone of the kinds \a phoneKinds (CUsbDevices::PhoneKind) is reached, for people.
QString phoneConnectionText(int phoneKinds)
{
    // The kinds are separate bits and may be combined: 6 gives "Android with USB debugging (adb),
    // Media device (MTP)". NoPhone gives an empty text.
    QStringList ways;
    if (phoneKinds & CUsbDevices::Iphone)
        ways.append(CProgressReporter::tr("iPhone or iPad (usbmuxd)"));
    if (phoneKinds & CUsbDevices::AndroidDebugging)
        ways.append(CProgressReporter::tr("Android with USB debugging (adb)"));
    if (phoneKinds & CUsbDevices::Mtp)
        ways.append(CProgressReporter::tr("Media device (MTP)"));
    return ways.join(QLatin1String(", "));
}

} // namespace

CLogItem* usbDevicesItem()
{
    QList<CUsbDevices::Device> devices;
    // A failed query reads "Not available", which keeps it apart from a query that worked and
    // found no devices.
    if (!CUsbDevices::read(CSystemRoot::current(), devices))
        return new CLogItem(CProgressReporter::tr("USB devices"), notAvailable());
    if (devices.isEmpty())
        return new CLogItem(CProgressReporter::tr("USB devices"),
                            CProgressReporter::tr("No devices present"));
    auto* section = new CLogItem(CProgressReporter::tr("USB devices"));
    for (const CUsbDevices::Device& device : std::as_const(devices)) {
        auto* node = new CLogItem(deviceLabel(device, device.product));
        node->appendChild(new CLogItem(CProgressReporter::tr("Maker"), orNotAvailable(device.maker)));
        node->appendChild(new CLogItem(CProgressReporter::tr("ID"),
                                       device.vendorId + QLatin1Char(':') + device.productId));
        node->appendChild(new CLogItem(CProgressReporter::tr("Port"), device.position));
        // The line is left out when the device reports no serial number, whereas phonesItem shows
        // it as not available.
        if (!device.serial.isEmpty())
            node->appendChild(new CLogItem(CProgressReporter::tr("Serial number"), device.serial));
        section->appendChild(node);
    }
    return section;
}

CLogItem* bluetoothAdaptersItem()
{
    const CSystemRoot& system = CSystemRoot::current();
    const QList<CBluetoothAdapters::Adapter> adapters = CBluetoothAdapters::read(system);
    // Without adapters BlueZ is not asked at all.
    if (adapters.isEmpty())
        return new CLogItem(CProgressReporter::tr("Bluetooth adapters"),
                            CProgressReporter::tr("No devices present"));

    auto* section = new CLogItem(CProgressReporter::tr("Bluetooth adapters"));
    // Only BlueZ knows the addresses and whether an adapter is switched on.
    CBluezAdapters bluez;
    // bluez is newly made here, so the query has to come before the adapter() lookups in the loop.
    const CBluezAdapters::State state = bluez.query(system);
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Bluetooth service (BlueZ)"), bluezStateText(state)));
    for (const CBluetoothAdapters::Adapter& adapter : adapters) {
        auto* node = new CLogItem(adapter.name);
        node->appendChild(new CLogItem(CProgressReporter::tr("Maker"), orNotAvailable(adapter.maker)));
        node->appendChild(new CLogItem(CProgressReporter::tr("Connected through"), busText(adapter.bus)));
        node->appendChild(new CLogItem(CProgressReporter::tr("Radio switch"), switchText(adapter)));
        // Without BlueZ's word only the address is named, as missing; the service's state
        // above says why.
        const CBluezAdapters::Adapter* known = bluez.adapter(adapter.name);
        node->appendChild(new CLogItem(CProgressReporter::tr("Address"),
                                       known ? orNotAvailable(known->address) : notAvailable()));
        // known is null when BlueZ does not list the adapter; a "no" for powered or discoverable
        // would then be a guess, so those lines are left out.
        if (known) {
            node->appendChild(new CLogItem(CProgressReporter::tr("Bluetooth name"),
                                           orNotAvailable(known->alias)));
            node->appendChild(
                new CLogItem(CProgressReporter::tr("Powered"), yesNo(known->powered)));
            node->appendChild(
                new CLogItem(CProgressReporter::tr("Discoverable"), yesNo(known->discoverable)));
        }
        section->appendChild(node);
    }
    return section;
}

CLogItem* phonesItem()
{
    QList<CUsbDevices::Device> devices;
    if (!CUsbDevices::read(CSystemRoot::current(), devices))
        return new CLogItem(CProgressReporter::tr("Phones"), notAvailable());
    auto* section = new CLogItem(CProgressReporter::tr("Phones"));
    for (const CUsbDevices::Device& device : std::as_const(devices)) {
        if (device.phoneKinds == CUsbDevices::NoPhone)
            continue;
        // A phone's own words name it better than the database's family names.
        const QString model = device.ownProduct.isEmpty() ? device.product : device.ownProduct;
        const QString maker = device.ownMaker.isEmpty() ? device.maker : device.ownMaker;
        auto* node = new CLogItem(deviceLabel(device, model));
        node->appendChild(new CLogItem(CProgressReporter::tr("Maker"), orNotAvailable(maker)));
        // The node's title falls back to the numbers when model is empty, but this line then says
        // that it is not available.
        node->appendChild(new CLogItem(CProgressReporter::tr("Model"), orNotAvailable(model)));
        node->appendChild(new CLogItem(CProgressReporter::tr("Connection"),
                                       phoneConnectionText(device.phoneKinds)));
        node->appendChild(new CLogItem(CProgressReporter::tr("Port"), device.position));
        node->appendChild(
            new CLogItem(CProgressReporter::tr("Serial number"), orNotAvailable(device.serial)));
        section->appendChild(node);
    }
    // The list may hold devices and still no phone, so the test is on the nodes made and not on
    // devices.
    if (section->children().isEmpty())
        section->setValue(CProgressReporter::tr("No phones connected"));
    return section;
}
