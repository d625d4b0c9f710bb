// The device installer on Windows (setupapi).

#include "platform/devicesetup.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <setupapi.h>

#include <cstring>

namespace Platform {

namespace {

// The reverse of fromGuid(), so an identifier from classIdsFromName() reaches openClassDevices()
// unchanged.
GUID toGuid(const DeviceClassId& id)
{
    GUID guid;
    guid.Data1 = id.data1;
    guid.Data2 = id.data2;
    guid.Data3 = id.data3;
    std::memcpy(guid.Data4, id.data4.data(), sizeof guid.Data4);
    return guid;
}

DeviceClassId fromGuid(const GUID& guid)
{
    DeviceClassId id;
    id.data1 = guid.Data1;
    id.data2 = guid.Data2;
    id.data3 = guid.Data3;
    std::memcpy(id.data4.data(), guid.Data4, sizeof guid.Data4);
    return id;
}

// A DeviceList here is the HDEVINFO itself carried as an integer; openClassDevices() makes the
// opposite cast.
HDEVINFO toHandle(DeviceList list)
{
    return reinterpret_cast<HDEVINFO>(list);
}

// Fills device with the entry at index, which the property call needs. On false, the reason is
// left in GetLastError().
bool deviceAt(DeviceList list, std::uint32_t index, SP_DEVINFO_DATA& device)
{
    device = {};
    // Windows requires the structure's size to be set before the call.
    device.cbSize = sizeof device;
    return SetupDiEnumDeviceInfo(toHandle(list), index, &device);
}

// Keeps no state of its own: the lists live in Windows, and each call finds its device again by
// handle and index.
class CWin32DeviceSetup final : public IDeviceSetup
{
public:
    bool classIdsFromName(const std::u16string& className, std::vector<DeviceClassId>& ids) override
    {
        // wchar_t has 16 bits on Windows, as char16_t has, so the text needs no conversion.
        const auto* name = reinterpret_cast<const wchar_t*>(className.c_str());
        // A name seldom has more than a few classes; ask again when it has more.
        std::vector<GUID> guids(10);
        DWORD count = 0;
        BOOL done = SetupDiClassGuidsFromNameW(name, guids.data(), static_cast<DWORD>(guids.size()),
                                               &count);
        // With 12 classes the first call fails and sets count to 12; the array grows to 12 and the
        // call is made once more.
        if (!done && GetLastError() == ERROR_INSUFFICIENT_BUFFER && count > guids.size()) {
            guids.resize(count);
            done = SetupDiClassGuidsFromNameW(name, guids.data(), static_cast<DWORD>(guids.size()),
                                              &count);
        }
        // Returning before the clear leaves the caller's ids as they were on failure.
        if (!done)
            return false;
        ids.clear();
        for (DWORD i = 0; i < count && i < guids.size(); ++i)
            ids.push_back(fromGuid(guids[i]));
        return true;
    }

    bool openClassDevices(const DeviceClassId& id, DeviceList& list) override
    {
        const GUID guid = toGuid(id);
        const HDEVINFO devices = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PROFILE);
        // This call reports failure with INVALID_HANDLE_VALUE, not with null.
        if (devices == INVALID_HANDLE_VALUE)
            return false;
        list = reinterpret_cast<DeviceList>(devices);
        return true;
    }

    DeviceEnumResult enumerateDevice(DeviceList list, std::uint32_t index) override
    {
        SP_DEVINFO_DATA device;
        if (deviceAt(list, index, device))
            return DeviceEnumResult::Found;
        // Read directly after the failed call, before another one can replace the error; it
        // separates the end of the list from one unreadable entry.
        return GetLastError() == ERROR_NO_MORE_ITEMS ? DeviceEnumResult::NoMoreItems
                                                     : DeviceEnumResult::Failed;
    }

    bool deviceProperty(DeviceList list, std::uint32_t index, DeviceProperty property,
                        std::u16string& value) override
    {
        SP_DEVINFO_DATA device;
        if (!deviceAt(list, index, device))
            return false;
        const DWORD code = property == DeviceProperty::Manufacturer ? SPDRP_MFG : SPDRP_HARDWAREID;
        // Room for a zero after the data, so that a value stored without one still ends.
        wchar_t buffer[513] = {};
        DWORD type = 0;
        // The size is in bytes: 1024 bytes are 512 of the 513 characters, so the last one stays
        // zero. A longer value makes the call fail, and value is left unchanged.
        if (!SetupDiGetDeviceRegistryPropertyW(toHandle(list), &device, code, &type,
                                               reinterpret_cast<PBYTE>(buffer), 1024, nullptr))
            return false;
        // Of a list of identifiers, the first.
        value.assign(reinterpret_cast<const char16_t*>(buffer));
        return true;
    }

    void closeDeviceList(DeviceList list) override
    {
        // 0 means no list, so closing it does nothing.
        if (list)
            SetupDiDestroyDeviceInfoList(toHandle(list));
    }
};

} // namespace

IDeviceSetup& nativeDeviceSetup()
{
    // Created on the first call and shared by all callers from then on.
    static CWin32DeviceSetup setup;
    return setup;
}

} // namespace Platform
