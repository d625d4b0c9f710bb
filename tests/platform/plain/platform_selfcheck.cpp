// Checks of the platform layer without Qt, for builds without Qt (the Windows cross build,
// run under Wine or on Windows). Prints one line per failed check and a summary line.

#include "platform/arguments.h"
#include "platform/devicesetup.h"
#include "platform/filesystem.h"
#include "platform/native/nativetext.h"
#include "platform/registry.h"
#include "platform/registrytree.h"
#include "platform/systemqueries.h"

#include <cstdio>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

using namespace Platform;

namespace {

// Runs each group of platform checks in turn from main and counts their outcomes in two shared
// counters through check(), which carries on after a failure so that one run reports them all. The
// registry tree group works on text in memory, while the others ask the running system. The file
// group works in a folder under the system's temporary path, and its steps build on each other:
// the file made first is the one later read, refused, listed and replaced. Lines about the primary
// group and the USB devices are information and do not count. The exit code is 0 only if no check
// failed.
int passed = 0;
int failed = 0;

// Does not stop the caller, so a group that needs the condition later has to test it again itself.
// The detail is taken by reference: a string that the condition expression fills is seen here with
// its final content, whatever order the arguments were evaluated in.
void check(bool condition, const char* what, const std::u16string& detail = std::u16string())
{
    if (condition) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL: %s %s\n", what, toUtf8(detail).c_str());
}

void registryTree()
{
    // The key line has mixed case and a trailing backslash, and the last line has no equals sign,
    // so exactly one line is to be skipped.
    const auto tree = CRegistryTree::fromText("[SOFTWARE\\Tethra\\API\\]\n"
                                              "FSAPI=C:\\Tethra\\ZezaDEZ.dll\n"
                                              "Flags=dword:0000000a\n"
                                              "broken line\n");
    // Looked up in lower case and without the trailing backslash, so both differences must be
    // levelled out by the tree.
    const CRegistryTree::Node* key = tree->findKey(u"software\\tethra\\api");
    check(key != nullptr, "tree: key found without regard to case");
    check(tree->skippedLines() == 1, "tree: damaged line skipped");
    if (key) {
        const RegistryValue* flags = CRegistryTree::findValue(*key, u"FLAGS");
        // The digits are hexadecimal and the bytes are stored lowest first: 0000000a becomes 0a 00
        // 00 00, so the first byte is 10. The size is tested before that byte is read.
        check(flags && flags->type == RegistryDword && flags->data.size() == 4 &&
                  flags->data[0] == 10,
              "tree: DWORD value");
    }
}

void registryChecks()
{
    IRegistry& reg = systemRegistry();
    RegistryKey key = 0;
    const bool opened = reg.openKey(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\", key);
    check(opened, "registry: CurrentVersion opens (trailing backslash)");
    // The handle may be used and closed only after a successful open. It is closed here because
    // the same variable takes the next key.
    if (opened) {
        RegistryValue value;
        check(reg.queryValue(key, u"CurrentBuildNumber", value) && value.type == RegistryString,
              "registry: CurrentBuildNumber is a string");
        check(!reg.queryValue(key, u"NoSuchValueAtAll", value), "registry: missing value");
        reg.closeKey(key);
    }
    check(!reg.openKey(u"SOFTWARE\\NoSuchKeyAtAll\\Really", key), "registry: missing key");

    check(reg.openKey(u"SOFTWARE", key), "registry: SOFTWARE opens");
    std::u16string name;
    std::uint32_t count = 0;
    RegistryEnumResult result = RegistryEnumResult::Found;
    // The count is also the index asked for: with three sub-keys, 0 to 2 are found and index 3
    // ends the loop with a count of 3. The limit stops an enumeration that never ends, which
    // leaves the result at Found and fails the check below.
    while ((result = reg.enumerateSubKeyStatus(key, count, name)) == RegistryEnumResult::Found &&
           count < 100000)
        ++count;
    check(count > 0 && result == RegistryEnumResult::NoMoreItems,
          "registry: sub-keys of SOFTWARE end with no more items");
    reg.closeKey(key);

    std::u16string text;
    check(readRegistryString(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                             u"CurrentBuildNumber", text) &&
              !text.empty(),
          "registry: readRegistryString", text);
}

void systemQueriesChecks()
{
    ISystemQueries& q = Platform::nativeSystemQueries();
    VersionInfo ex;
    check(q.versionInfoEx(ex) && ex.platformId == 2 && ex.majorVersion >= 5,
          "version: extended structure", ex.csdVersion);
    VersionInfo plain;
    // Both structures describe the same system, so the plain query is measured against the
    // extended one read just before.
    check(q.versionInfo(plain) && plain.majorVersion == ex.majorVersion &&
              plain.buildNumber == ex.buildNumber,
          "version: plain structure agrees");

    SystemInfo native;
    // Holds on an x64 machine only; on another processor this check is expected to fail.
    check(q.nativeSystemInfo(native) && native.processorArchitecture == ProcessorAmd64,
          "system info: native x64");
    SystemInfo own;
    q.systemInfo(own);
    check(own.numberOfProcessors >= 1 && own.pageSize >= 4096, "system info: counts");

    std::u16string value;
    check(q.environmentVariable(u"SystemRoot", value) && !value.empty(), "environment: SystemRoot",
          value);
    // 3000 characters are meant to overflow the reader's first buffer, so the whole value comes
    // back only if it asks again with a larger one. The variable is set by the system call itself,
    // not through the layer under test.
    std::u16string longValue(3000, u'x');
    SetEnvironmentVariableW(L"DIAGNOVA_LONG", reinterpret_cast<const wchar_t*>(longValue.c_str()));
    check(q.environmentVariable(u"DIAGNOVA_LONG", value) && value == longValue,
          "environment: value longer than the first buffer");
    check(!q.environmentVariable(u"DIAGNOVA_NOT_SET_ANYWHERE", value), "environment: not set");

    check(q.localeInfo(0x0409, LocaleItem::LanguageName, value) &&
              value.find(u"English") != std::u16string::npos,
          "locale: name of 0x0409", value);
    check(q.localeInfo(LocaleUserDefault, LocaleItem::ShortDateFormat, value) && !value.empty(),
          "locale: short date format", value);
    // Starts at a value that neither locale check accepts, so a call that reports success without
    // writing a number is noticed. The German check then needs 0 where the U.S. one left 1.
    std::uint32_t measure = 7;
    check(q.localeNumber(0x0409, LocaleNumber::MeasurementSystem, measure) && measure == 1,
          "locale: U.S. measurement");
    check(q.localeNumber(0x0407, LocaleNumber::MeasurementSystem, measure) && measure == 0,
          "locale: German measurement");
    std::uint16_t langId = 0;
    std::uint32_t lcid = 0;
    check(q.systemDefaultUiLanguage(langId) && langId != 0, "locale: UI language");
    check(q.systemDefaultLcid(lcid) && lcid != 0, "locale: system LCID");

    TimeZoneInfo zone;
    check(q.timeZoneInformation(zone) != TimeZoneState::Invalid, "time zone", zone.standardName);

    check(q.driveType(u"C:\\") != DriveNoRootDirectory && q.driveType(u"C:\\") != DriveUnknown,
          "drive: C:\\ has a type");
    check(q.driveType(u"Not available\\") == DriveNoRootDirectory, "drive: no root directory");

    std::u16string group;
    const bool grouped = q.primaryGroupName(group);
    // A failed lookup is accepted, but a success must bring a name.
    check(!grouped || !group.empty(), "primary group: empty name", group);
    std::printf("primary group: %s\n", grouped ? toUtf8(group).c_str() : "(failed)");

    std::u16string folder;
    // Emptiness is tested before the last character is read. The path must come without a trailing
    // backslash.
    check(q.shellFolderPath(0x23, folder) && !folder.empty() && folder.back() != u'\\',
          "shell folder: common application data", folder);
    check(!q.shellFolderPath(0x00FE, folder), "shell folder: unknown number");
}

void deviceSetupChecks()
{
    IDeviceSetup& setup = Platform::nativeDeviceSetup();
    std::vector<DeviceClassId> ids;
    const bool found = setup.classIdsFromName(u"USB", ids);
    std::printf("USB classes: %s, %u\n", found ? "found" : "failed", unsigned(ids.size()));
    for (const DeviceClassId& id : ids) {
        DeviceList list = 0;
        // A class that does not open is passed over without counting as a failure.
        if (!setup.openClassDevices(id, list))
            continue;
        std::uint32_t index = 0;
        DeviceEnumResult result;
        // A device that fails does not end the list: only NoMoreItems or the limit does, so the
        // devices after it are still visited.
        while ((result = setup.enumerateDevice(list, index)) != DeviceEnumResult::NoMoreItems &&
               index < 10000) {
            std::u16string maker;
            std::u16string hardware;
            if (setup.deviceProperty(list, index, DeviceProperty::Manufacturer, maker) &&
                setup.deviceProperty(list, index, DeviceProperty::HardwareId, hardware))
                std::printf("  %s | %s\n", toUtf8(maker).c_str(), toUtf8(hardware).c_str());
            ++index;
        }
        check(result == DeviceEnumResult::NoMoreItems, "devices: list ends");
        setup.closeDeviceList(list);
    }
}

/** The file calls beneath the file-safety rules, in a folder of the check's own. */
void fileChecks()
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::u16string folder =
        std::u16string(reinterpret_cast<const char16_t*>(temp)) + u"diagnova-selfcheck";
    ::CreateDirectoryW(reinterpret_cast<LPCWSTR>(folder.c_str()), nullptr);
    const std::u16string file = folder + u"\\log.txt";
    const std::u16string newer = folder + u"\\new.txt";
    // Files of a broken-off run would make the creation below fail and spoil the later count of
    // one entry.
    removeFile(file);
    removeFile(newer);

    bool exists = false;
    int error = 0;
    const int descriptor = createNewFile(file, true, exists, error);
    check(descriptor >= 0, "files: a new file is created");
    if (descriptor >= 0) {
        ::_write(descriptor, "0123456789", 10);
        check(syncFile(descriptor, error), "files: the new file is synced");
        ::_close(descriptor);
    }
    // The flag tells a taken name from other errors. The ten bytes written before stay, and the
    // next checks rely on them.
    check(createNewFile(file, true, exists, error) < 0 && exists,
          "files: an existing name is never opened as new");

    FileStatus status;
    check(fileStatus(file, status) && status.kind == FileKind::Regular && status.size == 10,
          "files: status of a regular file");
    check(fileStatus(folder, status) && status.kind == FileKind::Folder, "files: a folder");
    // A missing name is a successful answer with a kind of its own, not a failed call.
    check(fileStatus(folder + u"\\missing", status) && status.kind == FileKind::Missing,
          "files: nothing at a name");

    FileRules rules;
    rules.maxSize = 64;
    CCheckedFile checked;
    check(checked.open(file, rules) == FileRefusal::None && checked.size() == 10,
          "files: a checked open of a regular file");
    char buffer[32];
    std::size_t count = 0;
    check(checked.read(buffer, sizeof buffer, count) == FileRefusal::None && count == 10 &&
              std::string(buffer, count) == "0123456789",
          "files: its bytes");
    checked.close();
    // The file has 10 bytes: it passed under the limit of 64 and must be refused under 4.
    rules.maxSize = 4;
    check(checked.open(file, rules) == FileRefusal::TooLarge, "files: larger than the limit");
    rules.maxSize = 64;
    check(checked.open(folder, rules) == FileRefusal::NotRegular, "files: a folder is refused");
    check(checked.open(folder + u"\\missing", rules) == FileRefusal::Missing,
          "files: a missing file");
    // Any refusal will do here, as the reason is not fixed.
    check(checked.open(u"\\\\.\\NUL", rules) != FileRefusal::None, "files: a device is refused");

    int entries = 0;
    bool sawLog = false;
    check(listFolder(folder,
                     [&](const FolderEntry& entry) {
                         ++entries;
                         sawLog = sawLog || (entry.name == u"log.txt" &&
                                             entry.status.kind == FileKind::Regular);
                     }),
          "files: the folder lists");
    // The second file does not exist yet, so one entry also means that the folder's own dot
    // entries are not reported.
    check(entries == 1 && sawLog, "files: its one entry");

    const int second = createNewFile(newer, false, exists, error);
    if (second >= 0)
        ::_close(second);
    // The old file had 10 bytes and the new one none, so size 0 under the old name shows that the
    // new file took its place.
    check(renameOver(newer, file, error) && fileStatus(file, status) && status.size == 0,
          "files: a new file renamed over an old one");
    removeFile(file);

    // With no arguments passed in, at least the program's name must still come from the system's
    // command line.
    check(programArguments(0, nullptr).size() >= 1, "arguments: the wide command line");
    // E9 would begin a sequence of three bytes but a hyphen follows, and FF never occurs in UTF-8.
    // The way to text and back must still return the same bytes.
    const std::string bytes = "caf\xE9-\xFF.txt";
    check(fileNameBytes(fileNameText(bytes)) == bytes, "names: bytes that are not UTF-8 kept");
}

} // namespace

int main()
{
    fileChecks();
    registryTree();
    registryChecks();
    systemQueriesChecks();
    deviceSetupChecks();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
