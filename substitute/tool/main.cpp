// diagnova-sim: drives the substitute middleware. It changes the phones folder as plugging
// and unplugging would, signals the middleware's release and reload events, and can load the
// middleware through the program's own binding to show what the program would see.

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/providertext.h"
#include "substitute/phones/csimphone.h"
#include "substitute/phones/csimphonescanner.h"

#include "platform/native/nativeevent.h"
#include "platform/native/nativetext.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unplugged phones wait in this folder inside the phones folder; the middleware skips folders
// whose names start with a dot.
constexpr const char* ShelfName = ".unplugged";

// Returns 2 for a wrong command line, so that a script can tell it from 1, a command that failed.
int usage()
{
    std::fprintf(
        stderr,
        "usage: diagnova-sim [--phones FOLDER] COMMAND\n"
        "\n"
        "  list                     the plugged and the unplugged phones\n"
        "  plug NAME|FOLDER         plug an unplugged phone in, or copy a phone folder in\n"
        "  unplug NAME              unplug a phone (it waits in %s)\n"
        "  change NAME KEY=VALUE..  change its description (a key given with an empty\n"
        "                           value is removed; connection and bluetoothStack\n"
        "                           replace all lines of that key)\n"
        "  release                  signal the middleware's release event\n"
        "  reload                   signal the middleware's reload event\n"
        "  probe                    load the middleware as the program does and list\n"
        "                           its devices and media\n"
        "\n"
        "The phones folder is --phones, else DIAGNOVA_SIM_PHONES, else the user's one.\n",
        ShelfName);
    return 2;
}

// Text from outside as the terminal may be shown it.
std::string narrow(const std::u16string& text)
{
    return ProviderText::printable(Platform::toUtf8(text));
}

std::string shown(const std::string& text)
{
    return ProviderText::printable(text);
}

// Keeps a name to one element directly below the phones folder. Separators and ':' could lead
// elsewhere, and the leading dot rules out ".", "..", the shelf and the staging folders. "E"
// passes; "../E", "C:E" and ".unplugged" do not.
bool isPlainFolderName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find(':') == std::string::npos;
}

const char* mediumName(std::uint32_t media)
{
    // Only the low byte names the medium, so 0x0102 is looked up as 0x02; higher bits do not
    // affect the name.
    switch (media & 0xFF) {
    case MwMediaUsb:
        return "usb";
    case MwMediaBluetooth:
        return "bluetooth";
    case MwMediaInfrared:
        return "infrared";
    case MwMediaSerial:
        return "serial";
    default:
        return "other";
    }
}

void printPhone(const CSimPhone& phone, const std::string& folder, bool plugged)
{
    std::printf("%-20s %-10s %s  \"%s\"  %s %s", shown(folder).c_str(),
                plugged ? "plugged" : "unplugged", narrow(phone.serialNumber()).c_str(),
                narrow(phone.friendlyName()).c_str(), narrow(phone.manufacturer()).c_str(),
                narrow(phone.model()).c_str());
    for (const auto& connection : phone.connections()) {
        std::printf("  %s:%u", mediumName(connection.media), unsigned(connection.deviceId));
    }
    std::printf("\n");
}

int list(const fs::path& phones)
{
    CSimPhoneScanner scanner;
    // The two scans are judged apart: a phone on the shelf may share a serial number with a
    // plugged one and both are listed. Damaged descriptions appear on stderr instead, and the
    // command still returns 0.
    const auto plugged = scanner.scan(phones);
    for (const auto& phone : plugged) {
        printPhone(phone, phone.folder().filename().u8string(), true);
    }
    for (const auto& phone : scanner.scan(phones / ShelfName)) {
        printPhone(phone, phone.folder().filename().u8string(), false);
    }
    return 0;
}

// A name found on the shelf is moved back; anything else is taken as the path of a phone folder,
// which is copied and left in place. "plug E" takes E from the shelf if it is there, while "plug
// /tmp/E" is copied, because a name with a separator never means the shelf.
int plug(const fs::path& phones, const std::string& what)
{
    std::error_code error;
    fs::create_directories(phones, error);
    if (isPlainFolderName(what) && fs::is_directory(phones / ShelfName / what, error)) {
        if (fs::exists(phones / what, error)) {
            std::fprintf(stderr, "diagnova-sim: %s is plugged in already\n", shown(what).c_str());
            return 1;
        }
        fs::rename(phones / ShelfName / what, phones / what, error);
    } else {
        const fs::path source = fs::u8path(what);
        const std::string name = source.filename().u8string();
        // A path that ends in a separator has an empty file name and is refused by the name test.
        if (!fs::is_regular_file(source / CSimPhone::descriptionFileName(), error) ||
            !isPlainFolderName(name)) {
            std::fprintf(stderr,
                         "diagnova-sim: %s is neither an unplugged phone nor a phone folder\n",
                         shown(what).c_str());
            return 1;
        }
        if (fs::exists(phones / name, error)) {
            std::fprintf(stderr, "diagnova-sim: %s is plugged in already\n", shown(name).c_str());
            return 1;
        }
        // Copied beside the target first, so that the middleware never sees half a phone.
        const fs::path staging = phones / (std::string(".plugging-") + name);
        // Clears what an interrupted plug may have left. Without this the copy would stop at files
        // that already exist.
        fs::remove_all(staging, error);
        fs::copy(source, staging, fs::copy_options::recursive, error);
        if (!error) {
            // Both names lie in the phones folder, so the finished copy appears under its real
            // name in one step.
            fs::rename(staging, phones / name, error);
        }
    }
    // Serves both branches. The calls clear the error code when they succeed, so it holds the
    // outcome of the last step tried.
    if (error) {
        std::fprintf(stderr, "diagnova-sim: could not plug %s in: %s\n", shown(what).c_str(),
                     error.message().c_str());
        return 1;
    }
    return 0;
}

int unplug(const fs::path& phones, const std::string& name)
{
    std::error_code error;
    // The name is tested before any path is built from it, so the folders starting with a dot
    // cannot be unplugged.
    if (!isPlainFolderName(name) || !fs::is_directory(phones / name, error)) {
        std::fprintf(stderr, "diagnova-sim: no plugged phone %s\n", shown(name).c_str());
        return 1;
    }
    fs::create_directories(phones / ShelfName, error);
    if (fs::exists(phones / ShelfName / name, error)) {
        // A phone plugged from a path can share its name with one on the shelf. The older shelf
        // copy is deleted for good, because rename does not replace a folder that has contents.
        fs::remove_all(phones / ShelfName / name, error);
    }
    fs::rename(phones / name, phones / ShelfName / name, error);
    if (error) {
        std::fprintf(stderr, "diagnova-sim: could not unplug %s: %s\n", shown(name).c_str(),
                     error.message().c_str());
        return 1;
    }
    return 0;
}

// Builds the new description in memory, checks it, and only then replaces the file, so a bad edit
// leaves the phone as it was. A malformed edit returns 2 like a usage error, other failures return
// 1.
int change(const fs::path& phones, const std::string& name, const std::vector<std::string>& edits)
{
    const fs::path file = phones / name / CSimPhone::descriptionFileName();
    std::string text;
    if (!isPlainFolderName(name) || !CSimPhone::readDescriptionFile(phones / name, text)) {
        std::fprintf(stderr, "diagnova-sim: no plugged phone %s\n", shown(name).c_str());
        return 1;
    }
    std::map<std::string, std::vector<std::string>> replacements;
    for (const auto& edit : edits) {
        const auto equals = edit.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "diagnova-sim: \"%s\" is not KEY=VALUE\n", shown(edit).c_str());
            return 2;
        }
        // The entry is made even when no value follows: "model=" leaves an empty list, which drops
        // the old lines and adds none. Two edits of the same key both keep their values, in the
        // order given.
        auto& values = replacements[edit.substr(0, equals)];
        if (equals + 1 < edit.size()) {
            values.push_back(edit.substr(equals + 1));
        }
    }
    // Lines of the keys changed are dropped; the new values go to the end.
    std::string changed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        // A line without '=' gets an empty key. No edit can have one, as a '=' in first place is
        // refused above, so such lines are kept.
        std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
        key.erase(0, key.find_first_not_of(" \t"));
        // Also takes off the '\r' of a Windows line end. For an all-blank key the search gives
        // npos, and npos + 1 is 0, so the key becomes empty.
        key.erase(key.find_last_not_of(" \t\r") + 1);
        if (!replacements.count(key)) {
            changed += line + '\n';
        }
    }
    // Keys come out in sorted order, not in the order typed. The edit "model=X" ends up as the
    // line "model = X".
    for (const auto& entry : replacements) {
        for (const auto& value : entry.second) {
            changed += entry.first + " = " + value + '\n';
        }
    }
    CSimPhone check;
    std::string why;
    // Parsed only to test the text. A serial number or device ID that another phone uses is not
    // noticed here; the scanner finds it later.
    if (!check.parse(changed, why)) {
        std::fprintf(stderr, "diagnova-sim: the description would be damaged: %s\n",
                     shown(why).c_str());
        return 1;
    }
    const fs::path temporary = phones / name / ".phone.conf.new";
    {
        // The new text goes to a second file in the same folder, so a failed write leaves the
        // description whole. The braces close the stream before the rename, since Windows may
        // refuse to move an open file, and flush brings a full disk to light while it can still be
        // reported.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << changed;
        if (!out.flush()) {
            std::fprintf(stderr, "diagnova-sim: could not write %s\n",
                         shown(temporary.u8string()).c_str());
            return 1;
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        std::fprintf(stderr, "diagnova-sim: could not write %s: %s\n",
                     shown(file.u8string()).c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}

int signalEvent(const char16_t* name)
{
    const Platform::NativeEvent event = Platform::createNamedNativeEvent(name);
    // The outcome is kept before the event is closed, so closing happens on the failure path too.
    const bool signalled = event && Platform::setNativeEvent(event);
    Platform::closeNativeEvent(event);
    if (!signalled) {
        std::fprintf(stderr, "diagnova-sim: could not signal %s\n", narrow(name).c_str());
        return 1;
    }
    return 0;
}

// The device module is required, while a failure of the media module only leaves out its part of
// the output.
int probe()
{
    const MwResult dm = DMAPI_Initialize(MwApiVersion, nullptr);
    if (dm != MwOk) {
        std::printf("DMAPI_Initialize: 0x%08X\n", unsigned(dm));
        return 1;
    }
    const MwResult mc = MCAPI_Initialize(MwApiVersion, nullptr);
    MwHandle manager = 0;
    std::uint32_t count = 0;
    if (CONAOpenDM(&manager) == MwOk && CONAGetDeviceCount(manager, &count) == MwOk) {
        // The array belongs to this function, but the strings in its records belong to the
        // middleware until CONAFreeDeviceStructure. They have to be printed before that call.
        std::vector<MwDevice> devices(count);
        CONAGetDevices(manager, &count, devices.data());
        std::printf("%u device(s)\n", unsigned(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::printf("  %s  \"%s\"  %s %s",
                        narrow(Platform::fromWide(devices[i].serialNumber)).c_str(),
                        narrow(Platform::fromWide(devices[i].friendlyName)).c_str(),
                        narrow(Platform::fromWide(devices[i].manufacturer)).c_str(),
                        narrow(Platform::fromWide(devices[i].model)).c_str());
            for (std::uint32_t c = 0; c < devices[i].connectionCount; ++c) {
                std::printf("  %s:%u", mediumName(devices[i].connections[c].media),
                            unsigned(devices[i].connections[c].deviceId));
            }
            std::printf("\n");
        }
        CONAFreeDeviceStructure(count, devices.data());
        CONACloseDM(manager);
    }
    MwHandle media = 0;
    // mc is tested first, so nothing is asked of a media module that did not start.
    if (mc == MwOk && CONAOpenMM(&media, 0) == MwOk) {
        std::uint32_t mediaCount = 0;
        MwMedia* records = nullptr;
        if (CONAMMGetMedia(media, &mediaCount, &records) == MwOk) {
            for (std::uint32_t i = 0; i < mediaCount; ++i) {
                std::printf("medium type %u state %u: %s\n", unsigned(records[i].type),
                            unsigned(records[i].state),
                            narrow(Platform::fromWide(records[i].description)).c_str());
            }
            // The middleware made this array, so it is handed back whole, and before the handle is
            // closed.
            CONAMMFreeMediaStructures(mediaCount, records);
        }
        CONACloseMM(media);
    }
    // Only what was initialized is terminated, in reverse order and after the handles are closed.
    if (mc == MwOk) {
        MCAPI_Terminate(nullptr);
    }
    DMAPI_Terminate(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path phones;
    // Recognized only in front of the command and only with a value. A lone "--phones" stays in
    // args, matches no command and ends in the usage text.
    if (args.size() >= 2 && args[0] == "--phones") {
        phones = fs::u8path(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        return usage();
    }
    // An empty value for --phones also falls back to the default folder.
    if (phones.empty()) {
        phones = CSimPhoneScanner::phonesFolder();
    }
    // Refers into args, so args must not change from here on.
    const std::string& command = args[0];
    // The number of arguments is part of each match: "list extra" shows the usage text instead of
    // ignoring the extra word.
    if (command == "list" && args.size() == 1) {
        return list(phones);
    }
    if (command == "plug" && args.size() == 2) {
        return plug(phones, args[1]);
    }
    if (command == "unplug" && args.size() == 2) {
        return unplug(phones, args[1]);
    }
    // Needs the name and at least one edit; everything after the name is taken as an edit.
    if (command == "change" && args.size() >= 3) {
        return change(phones, args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (command == "release" && args.size() == 1) {
        return signalEvent(MwReleaseEventName);
    }
    if (command == "reload" && args.size() == 1) {
        return signalEvent(MwReloadEventName);
    }
    if (command == "probe" && args.size() == 1) {
        // Like release and reload, probe is given no folder, so --phones has no bearing on it.
        return probe();
    }
    return usage();
}
