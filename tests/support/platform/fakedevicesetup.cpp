/*
 * Plays the device installer from tables that a test fills. The calls build on each other: a class
 * name gives identifiers, an identifier opens a list, and the list's number with an index reaches
 * a device and its properties. An open list refers to its class rather than to a copy, so devices
 * and failures added later show in it too. One mutex guards the tables, so a test can change them
 * while other threads read.
 */
#include "tests/support/platform/fakedevicesetup.h"

#include "platform/unicodetext.h"

using namespace Platform;

CFakeDeviceSetup::~CFakeDeviceSetup()
{
    // A fake that was never installed must not remove another one that is.
    if (m_installed)
        setDeviceSetup(nullptr);
}

void CFakeDeviceSetup::install()
{
    setDeviceSetup(this);
    m_installed = true;
}

// Equal numbers give equal identifiers, so a test can build the same one again instead of keeping
// it.
DeviceClassId CFakeDeviceSetup::classId(std::uint32_t number)
{
    DeviceClassId id;
    id.data1 = number;
    id.data2 = 0xFA4E;
    return id;
}

void CFakeDeviceSetup::addClass(const std::u16string& className, const DeviceClassId& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names.emplace_back(foldedCase(className), id);
    // Creates the class at once, so that opening it gives an empty list instead of failing. One
    // name may stand for several identifiers.
    classOf(id);
}

void CFakeDeviceSetup::failClassLookup(const std::u16string& className)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Works for names that were never added too, as the look-up tests this set first.
    m_failingNames.insert(foldedCase(className));
}

void CFakeDeviceSetup::addDevice(const DeviceClassId& id,
                                 std::optional<std::u16string> manufacturer,
                                 std::optional<std::u16string> hardwareId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Devices are numbered from 0 in the order they are added. The class is created if need be,
    // and can then be opened by identifier without having a name.
    classOf(id).devices.push_back({std::move(manufacturer), std::move(hardwareId)});
}

void CFakeDeviceSetup::failOpen(const DeviceClassId& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    classOf(id).failOpen = true;
}

void CFakeDeviceSetup::failEnumerate(const DeviceClassId& id, std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Shows only for an index below the number of devices, since enumerateDevice() tests for the
    // end first.
    classOf(id).failingIndexes.insert(index);
}

std::size_t CFakeDeviceSetup::openListCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openLists.size();
}

bool CFakeDeviceSetup::classIdsFromName(const std::u16string& className,
                                        std::vector<DeviceClassId>& ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::u16string name = foldedCase(className);
    // A failure leaves ids untouched, whereas an unknown name succeeds with an empty list.
    if (m_failingNames.count(name))
        return false;
    ids.clear();
    for (const auto& entry : m_names) {
        if (entry.first == name)
            ids.push_back(entry.second);
    }
    return true;
}

bool CFakeDeviceSetup::openClassDevices(const DeviceClassId& id, DeviceList& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < m_classes.size(); ++i) {
        if (m_classes[i].id == id) {
            if (m_classes[i].failOpen)
                return false;
            // Numbers count up from 1 and aren't given back on closing, so a closed list isn't
            // confused with a later one.
            list = m_nextList++;
            // An index is stored, not a pointer, because m_classes may move its elements when a
            // class is added. Classes aren't removed, so the index stays right.
            m_openLists[list] = i;
            return true;
        }
    }
    return false;
}

DeviceEnumResult CFakeDeviceSetup::enumerateDevice(DeviceList list, std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto open = m_openLists.find(list);
    if (open == m_openLists.end())
        return DeviceEnumResult::Failed;
    const CClass& deviceClass = m_classes[open->second];
    // With three devices and index 1 failing, the indexes 0 to 3 give Found, Failed, Found and
    // NoMoreItems: a caller can go on past a failure.
    if (index >= deviceClass.devices.size())
        return DeviceEnumResult::NoMoreItems;
    if (deviceClass.failingIndexes.count(index))
        return DeviceEnumResult::Failed;
    return DeviceEnumResult::Found;
}

bool CFakeDeviceSetup::deviceProperty(DeviceList list, std::uint32_t index, DeviceProperty property,
                                      std::u16string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto open = m_openLists.find(list);
    if (open == m_openLists.end())
        return false;
    const CClass& deviceClass = m_classes[open->second];
    if (index >= deviceClass.devices.size() || deviceClass.failingIndexes.count(index))
        return false;
    const CDevice& device = deviceClass.devices[index];
    const auto& wanted =
        property == DeviceProperty::Manufacturer ? device.manufacturer : device.hardwareId;
    // A property left out fails and leaves value alone; one set to empty text succeeds.
    if (!wanted)
        return false;
    value = *wanted;
    return true;
}

void CFakeDeviceSetup::closeDeviceList(DeviceList list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openLists.erase(list);
}

// The caller must hold m_mutex, which can't be locked twice by one thread. The reference lasts
// only until another class is added.
CFakeDeviceSetup::CClass& CFakeDeviceSetup::classOf(const DeviceClassId& id)
{
    for (CClass& known : m_classes) {
        if (known.id == id)
            return known;
    }
    m_classes.push_back(CClass{id, {}, {}, false});
    return m_classes.back();
}
