/*
 * Supplies the Linux table of handlers and section names from which the inherited retrieve()
 * builds the log. The constructor copies the table into the base's list, so the object is ready to
 * run once built. Table order decides both the order in which the handlers run and the order in
 * which their nodes are added.
 */
#include "log/sources/pc/clinuxenvlogsource.h"

#include "log/sources/pc/linuxhardwareitems.h"
#include "log/sources/pc/linuxositems.h"
#include "log/sources/pc/linuxsoftwareitems.h"
#include "log/sources/pc/softwareitems.h"

#include <iterator>

namespace {

// The macro only marks these texts for translation and leaves them in English; registerTable()
// translates them later. Its context must stay CProgressReporter, the one used there, or the
// lookup finds no translation.
const char operatingSystem[] = QT_TRANSLATE_NOOP("CProgressReporter", "Operating system");
const char hardware[] = QT_TRANSLATE_NOOP("CProgressReporter", "Hardware");
const char installedSoftware[] = QT_TRANSLATE_NOOP("CProgressReporter", "Installed software");

} // namespace

// The PC log of Linux, in the order of its sections. The suite's products and log files are
// those the registry stand-in and the temporary folder hold, as on Windows.
const CItemHandlerLogSource::CTableEntry CLinuxEnvLogSource::handlers[] = {
    {operatingSystem, distributionItem},
    {operatingSystem, kernelItem},
    {operatingSystem, architectureItem},
    {operatingSystem, desktopItem},
    {operatingSystem, sessionTypeItem},
    {operatingSystem, uiLanguageItem},
    {operatingSystem, userNameItem},
    {operatingSystem, hostNameItem},
    {operatingSystem, linuxPrimaryGroupItem},
    {operatingSystem, groupsItem},
    {operatingSystem, localeSettingsItem},
    {operatingSystem, linuxTimeZoneItem},
    {operatingSystem, userFoldersItem},
    {operatingSystem, linuxEnvironmentItem},
    {hardware, usbDevicesItem},
    {hardware, bluetoothAdaptersItem},
    {hardware, phonesItem},
    {installedSoftware, programVersionItem},
    {installedSoftware, middlewareLibraryItem},
    {installedSoftware, demoSetItem},
    {installedSoftware, phoneSoftwareItem},
    {installedSoftware, syncoraItem},
    {installedSoftware, syncoraEnterpriseItem},
    {installedSoftware, registeredTethraVersionItem},
    {installedSoftware, registeredWireletVersionItem},
    {installedSoftware, syncoraFilesItem},
};

CLinuxEnvLogSource::CLinuxEnvLogSource()
{
    // The array's 26 entries become 26 progress steps; a new row needs no other change here.
    registerTable(std::begin(handlers), std::end(handlers));
}
