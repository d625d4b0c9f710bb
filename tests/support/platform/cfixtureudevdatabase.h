#pragma once

#include "platform/udevdatabase.h"

#include <string>
#include <vector>

/** A udev database for tests, read from the text that `udevadm info --export-db` writes: one
 *  block per device, separated by blank lines, with "P:" its path below /sys, "N:" its device
 *  node below /dev, "U:" its subsystem, "T:" its device type and "E:" its properties. Two
 *  kinds of lines of its own: "A: name=value" for a sysfs attribute and, outside the device
 *  blocks, "H: pattern NAME=value" for an entry of the hardware database (patterns as udev's
 *  hwdb files write them, "usb:v05AC*"). A device's parent is the nearest device whose path
 *  its path begins with. */
class CFixtureUdevDatabase : public Platform::IUdevDatabase
{
public:
    explicit CFixtureUdevDatabase(const std::string& text = std::string());

    /** Puts the devices and hardware entries of \a text in place of the ones held. */
    void load(const std::string& text);
    /** The listings fail, as when udev cannot be asked. */
    void setFailing(bool failing) { m_failing = failing; }

    bool devices(const std::string& subsystem, const std::string& devtype,
                 const std::vector<std::string>& attributes,
                 std::vector<Platform::UdevRecord>& found) override;
    bool device(const std::string& syspath, const std::vector<std::string>& attributes,
                Platform::UdevRecord& found) override;
    bool hardwareDatabase(const std::string& modalias, Platform::UdevPairs& properties) override;

private:
    struct CHwdbEntry
    {
        std::string pattern;
        std::string name;
        std::string value;
    };

    Platform::UdevRecord asked(const Platform::UdevRecord& record,
                               const std::vector<std::string>& attributes) const;

    std::vector<Platform::UdevRecord> m_records;
    std::vector<CHwdbEntry> m_hwdb;
    bool m_failing = false;
};
