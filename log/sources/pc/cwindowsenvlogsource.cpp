/*
 * Supplies the Windows table of handlers and section names from which the inherited retrieve()
 * builds the log. The constructor registers the whole table, one progress step per row. Rows of
 * one section stand together, and their order is the order in which the nodes are added.
 */
#include "log/sources/pc/cwindowsenvlogsource.h"

#include "log/sources/pc/hardwareitems.h"
#include "log/sources/pc/osenvitems.h"
#include "log/sources/pc/softwareitems.h"

#include <iterator>

namespace {

// Kept untranslated because the table is static; registerTable() looks the texts up when a log
// source is constructed, under the same CProgressReporter context.
const char operatingSystem[] = QT_TRANSLATE_NOOP("CProgressReporter", "Operating system");
const char hardware[] = QT_TRANSLATE_NOOP("CProgressReporter", "Hardware");
const char installedSoftware[] = QT_TRANSLATE_NOOP("CProgressReporter", "Installed software");

} // namespace

// The PC log of Windows, in the order of its sections.
const CItemHandlerLogSource::CTableEntry CWindowsEnvLogSource::handlers[] = {
    {operatingSystem, windowsVersionItem},
    {operatingSystem, servicePackItem},
    {operatingSystem, osLanguageItem},
    {operatingSystem, primaryUserGroupItem},
    {operatingSystem, shellFoldersItem},
    {operatingSystem, localeInfoItem},
    {operatingSystem, environmentItem},
    {operatingSystem, timeZoneItem},
    {hardware, usbManufacturersItem},
    {hardware, infraredManufacturersItem},
    {hardware, bluetoothManufacturersItem},
    {hardware, bluetoothInfoItem},
    {installedSoftware, syncoraItem},
    {installedSoftware, syncoraEnterpriseItem},
    {installedSoftware, tethraVersionItem},
    {installedSoftware, wireletVersionItem},
    {installedSoftware, syncoraFilesItem},
};

CWindowsEnvLogSource::CWindowsEnvLogSource()
{
    // The array bounds come from the table itself, so a row can be added or removed without
    // adjusting a count.
    registerTable(std::begin(handlers), std::end(handlers));
}
