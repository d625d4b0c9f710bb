// What the adb server and an Android phone answer: the device lists, getprop, dumpsys battery,
// df, pm install and settings. The first byte of an input chooses the parser, the rest is the
// answer.

#include "phonelib/android/adbfacts.h"
#include "phonelib/android/cadbbattery.h"
#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbinstalloutcome.h"
#include "phonelib/android/cadbproperties.h"
#include "phonelib/android/cadbstorage.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// The largest answer the client reads (its shell output limit).
constexpr std::size_t MaxAnswerSize = 1024 * 1024;

// An accepted list keeps to MaxDevices and has no blank fields; a refused one leaves the vector
// empty beside its error text. An accepted list may be empty, as no lower bound is set here.
void deviceList(const std::string& text)
{
    std::vector<CAdbDevice> devices;
    std::string error;
    if (CAdbDevice::parseList(text, devices, error)) {
        FuzzSupport::check(devices.size() <= CAdbDevice::MaxDevices, "no more devices than the limit");
        for (const CAdbDevice& device : devices)
            FuzzSupport::check(!device.serial.empty() && !device.stateText.empty(),
                               "a device has a serial and a state");
    } else {
        FuzzSupport::check(devices.empty() && !error.empty(), "a refused list gives no device");
    }
}

void properties(const std::string& text)
{
    CAdbProperties properties;
    std::string error;
    if (properties.parse(text, error)) {
        // Unlike a device list, an accepted answer must hold at least one property.
        FuzzSupport::check(properties.size() > 0 && properties.size() <= CAdbProperties::MaxProperties,
                           "between one property and the limit");
        for (const auto& entry : properties.values())
            FuzzSupport::check(entry.first.size() <= CAdbProperties::MaxNameSize &&
                                   entry.second.size() <= CAdbProperties::MaxValueSize,
                               "names and values within their limits");
        // Facts are derived only from an accepted answer and start blank, so the limit of 64 tests
        // what addProperties itself puts there.
        CAndroidFacts facts;
        AdbFacts::addProperties(properties, facts);
        FuzzSupport::check(facts.serialNumber.size() <= 64, "a serial number of at most 64");
    } else {
        FuzzSupport::check(properties.size() == 0 && !error.empty(), "a refused answer gives nothing");
    }
}

void battery(const std::string& text)
{
    CAdbBattery battery;
    std::string error;
    if (battery.parse(text, error)) {
        FuzzSupport::check(battery.values().size() <= CAdbBattery::MaxValues, "values within the limit");
        const int percent = battery.percent();
        // -1 is the one value below zero let through, for an answer that parsed but has no charge;
        // -2 or 101 ends the run.
        FuzzSupport::check(percent >= -1 && percent <= 100, "a charge in percent, or none");
        CAndroidFacts facts;
        AdbFacts::addBattery(battery, facts);
    } else {
        FuzzSupport::check(battery.values().empty() && !error.empty(), "a refused answer gives nothing");
    }
}

void storage(const std::string& text)
{
    CAdbStorage storage;
    std::string error;
    if (storage.parse(text, error))
        FuzzSupport::check(storage.freeBytes() <= storage.totalBytes(), "free space within the total");
    else
        FuzzSupport::check(!error.empty(), "a refused answer says why");
}

void install(const std::string& text)
{
    const CAdbInstallOutcome outcome(text);
    // Compares two truths: success with a reason fails the check, and so does failure without one.
    FuzzSupport::check(outcome.succeeded() == outcome.reason().empty(),
                       "a reason exactly for a failure");
    FuzzSupport::check(outcome.reason().size() <= 512, "a reason of at most 512 bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A lone selector byte is a valid input and gives an empty answer. The added 1 makes room for
    // that byte, so an answer of exactly 1048576 bytes is still parsed.
    if (size == 0 || size > MaxAnswerSize + 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder picks the parser: byte 7 gives 1, properties, and byte 255 gives 3, storage.
    // Changing the divisor or the case numbers sends inputs already in a corpus to other parsers.
    switch (data[0] % 6) {
    case 0:
        deviceList(text);
        break;
    case 1:
        properties(text);
        break;
    case 2:
        battery(text);
        break;
    case 3:
        storage(text);
        break;
    case 4:
        install(text);
        break;
    default:
        // Reached by remainder 5 alone. No refusal is possible here, so the length limit must hold
        // for every text.
        FuzzSupport::check(AdbFacts::deviceName(text).size() <= 256, "a name of at most 256");
        break;
    }
    return 0;
}
