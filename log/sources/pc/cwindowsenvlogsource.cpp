#include "log/sources/pc/cwindowsenvlogsource.h"

#include "log/sources/pc/hardwareitems.h"
#include "log/sources/pc/osenvitems.h"
#include "log/sources/pc/softwareitems.h"

CWindowsEnvLogSource::CWindowsEnvLogSource()
{
    const QStringList operatingSystem{CProgressReporter::tr("Operating system")};
    registerHandler(operatingSystem, windowsVersionItem);
    registerHandler(operatingSystem, servicePackItem);
    registerHandler(operatingSystem, osLanguageItem);
    registerHandler(operatingSystem, primaryUserGroupItem);
    registerHandler(operatingSystem, shellFoldersItem);
    registerHandler(operatingSystem, localeInfoItem);
    registerHandler(operatingSystem, environmentItem);
    registerHandler(operatingSystem, timeZoneItem);

    const QStringList hardware{CProgressReporter::tr("Hardware")};
    registerHandler(hardware, usbManufacturersItem);
    registerHandler(hardware, infraredManufacturersItem);
    registerHandler(hardware, bluetoothManufacturersItem);
    registerHandler(hardware, bluetoothInfoItem);

    const QStringList installedSoftware{CProgressReporter::tr("Installed software")};
    registerHandler(installedSoftware, syncoraItem);
    registerHandler(installedSoftware, syncoraEnterpriseItem);
    registerHandler(installedSoftware, tethraVersionItem);
    registerHandler(installedSoftware, wireletVersionItem);
    registerHandler(installedSoftware, syncoraFilesItem);
}
