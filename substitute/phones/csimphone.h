#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/** One simulated phone, read from the description file "phone.conf" of its folder.
 *
 *  The file is UTF-8 text of "key = value" lines; blank lines and lines starting with '#' are
 *  ignored, keys are case-sensitive:
 *
 *      serial = 004401234567890           required, unique among the plugged phones
 *      friendlyName = Ada's phone
 *      manufacturer = Trovane
 *      model = T-900
 *      description = Trovane T-900        left out: the phone has no descriptive name
 *      connection = usb, 1001             medium (usb, bluetooth, infrared, serial or media
 *      connection = bluetooth, 1002         bits such as 0x18), then the device ID (1 or more)
 *      bluetoothStack = active, Trovane Bluetooth
 *                                         state (active, unavailable or a number), then the
 *                                         name; reported by the media manager
 *
 *  The phone's files live below "fs/" beside the file: "C:\Data\x.xml" is fs/C/Data/x.xml. */
class CSimPhone
{
public:
    struct Connection
    {
        std::uint32_t media = 0;
        std::uint32_t deviceId = 0;
        bool operator==(const Connection& other) const
        {
            return media == other.media && deviceId == other.deviceId;
        }
    };
    struct BluetoothStack
    {
        std::uint32_t state = 0;
        std::u16string name;
        bool operator==(const BluetoothStack& other) const
        {
            return state == other.state && name == other.name;
        }
    };

    /** Reads the description \a text; false with \a error ("line 3: ...") when it is damaged. */
    bool parse(const std::string& text, std::string& error);

    const std::u16string& serialNumber() const { return m_serialNumber; }
    const std::u16string& friendlyName() const { return m_friendlyName; }
    const std::u16string& manufacturer() const { return m_manufacturer; }
    const std::u16string& model() const { return m_model; }
    const std::u16string& description() const { return m_description; }
    bool hasDescription() const { return m_hasDescription; }
    const std::vector<Connection>& connections() const { return m_connections; }
    const std::vector<BluetoothStack>& bluetoothStacks() const { return m_bluetoothStacks; }

    /** The phone's folder; its files are below folder()/"fs". */
    const std::filesystem::path& folder() const { return m_folder; }
    void setFolder(const std::filesystem::path& folder) { m_folder = folder; }

    /** Same description (the folder is not compared). */
    bool operator==(const CSimPhone& other) const;
    bool operator!=(const CSimPhone& other) const { return !(*this == other); }

    /** Name of the description file in a phone folder. */
    static const char* descriptionFileName() { return "phone.conf"; }
    /** Reads the description file of the phone folder \a folder into \a text; false when it
     *  cannot be read or is larger than any description. */
    static bool readDescriptionFile(const std::filesystem::path& folder, std::string& text);

private:
    std::u16string m_serialNumber;
    std::u16string m_friendlyName;
    std::u16string m_manufacturer;
    std::u16string m_model;
    std::u16string m_description;
    bool m_hasDescription = false;
    std::vector<Connection> m_connections;
    std::vector<BluetoothStack> m_bluetoothStacks;
    std::filesystem::path m_folder;
};
