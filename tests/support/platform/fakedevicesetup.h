#pragma once

#include "platform/devicesetup.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

/** The device installer for tests: classes and their devices set by the test, with the
 *  class look-up, the opening of a class's list and single device indexes failing on
 *  request, and a count of lists left open. install() puts it in place of the system's
 *  realisation until it is destroyed. */
class CFakeDeviceSetup : public Platform::IDeviceSetup
{
public:
    ~CFakeDeviceSetup() override;

    void install();

    /** A class identifier for tests, told apart by \a number. */
    static Platform::DeviceClassId classId(std::uint32_t number);

    /** Adds \a id to the classes named \a className (names compare without regard to case). */
    void addClass(const std::u16string& className, const Platform::DeviceClassId& id);
    /** The look-up of \a className fails. */
    void failClassLookup(const std::u16string& className);
    /** Appends a device to the class; a property left out cannot be read. */
    void addDevice(const Platform::DeviceClassId& id, std::optional<std::u16string> manufacturer,
                   std::optional<std::u16string> hardwareId);
    /** Opening the class's list fails. */
    void failOpen(const Platform::DeviceClassId& id);
    /** Reading the device number \a index of the class fails (Failed, not the end). */
    void failEnumerate(const Platform::DeviceClassId& id, std::uint32_t index);

    /** Lists opened and not yet closed. */
    std::size_t openListCount() const;

    bool classIdsFromName(const std::u16string& className,
                          std::vector<Platform::DeviceClassId>& ids) override;
    bool openClassDevices(const Platform::DeviceClassId& id, Platform::DeviceList& list) override;
    Platform::DeviceEnumResult enumerateDevice(Platform::DeviceList list,
                                               std::uint32_t index) override;
    bool deviceProperty(Platform::DeviceList list, std::uint32_t index,
                        Platform::DeviceProperty property, std::u16string& value) override;
    void closeDeviceList(Platform::DeviceList list) override;

private:
    struct CDevice
    {
        std::optional<std::u16string> manufacturer;
        std::optional<std::u16string> hardwareId;
    };
    struct CClass
    {
        Platform::DeviceClassId id;
        std::vector<CDevice> devices;
        std::set<std::uint32_t> failingIndexes;
        bool failOpen = false;
    };

    CClass& classOf(const Platform::DeviceClassId& id);

    mutable std::mutex m_mutex;
    std::vector<std::pair<std::u16string, Platform::DeviceClassId>> m_names; // folded case
    std::set<std::u16string> m_failingNames;
    std::vector<CClass> m_classes;
    std::map<Platform::DeviceList, std::size_t> m_openLists; // list -> class index
    Platform::DeviceList m_nextList = 1;
    bool m_installed = false;
};
