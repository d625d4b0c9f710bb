/*
 * Turns phone paths into places under the phone folder's "fs" directory and checks, reads, creates
 * and installs there. The path methods go through resolve(), which splits and checks the path,
 * opens the drive and matches the names; the CSimPhoneDrive then does the work. Files are moved in
 * chunks, and after each one the progress callback may cancel. No state changes between calls: the
 * object holds just the root, and the current folder comes in with each call.
 */
#include "substitute/phones/csimfilesystem.h"

#include "substitute/phones/simresults.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace {

constexpr std::size_t SmallFileSize = 4096;

// Folds A to Z only, whatever the locale; other letters must match exactly.
char16_t lowered(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool sameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) {
            return false;
        }
    }
    return true;
}

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Takes "." and ".." as invalid instead of resolving them. Separators are not looked for here, so
// the caller must have split the path or checked for them.
bool isValidSegment(const std::u16string& segment)
{
    if (segment.empty() || segment == u"." || segment == u"..") {
        return false;
    }
    for (const char16_t c : segment) {
        if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Splits at both kinds of slash and drops empty parts, so "a\\b/" gives a and b. A bad part is
// still returned; the caller must look at valid.
std::vector<std::u16string> segments(const std::u16string& path, bool& valid)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    valid = true;
    // The added separator ends the last part, which would otherwise never be pushed.
    for (const char16_t c : path + u'\\') {
        if (!isSeparator(c)) {
            part += c;
            continue;
        }
        if (!part.empty()) {
            valid = valid && isValidSegment(part);
            parts.push_back(part);
        }
        part.clear();
    }
    return parts;
}

// Reports a percentage only when it is above last, so values rise and do not repeat. False means
// that the callback asked to cancel.
bool reportProgress(const CSimFileSystem::Progress& progress, int percent, int& last)
{
    if (!progress || percent <= last) {
        return true;
    }
    last = percent;
    return progress(percent);
}

// Reads \a size bytes in steps of a tenth (one step up to 4 KiB), reporting progress.
std::int32_t readChunks(const std::function<bool(std::uint8_t*, std::size_t)>& read,
                        std::size_t size, std::vector<std::uint8_t>& data,
                        const CSimFileSystem::Progress& progress)
{
    data.assign(size, 0);
    // Below 0, so that the first report of 0 gets through.
    int last = -1;
    if (!reportProgress(progress, 0, last)) {
        data.clear();
        return SimErrorCancelled;
    }
    // Rounded up, so there are at most ten steps: 4097 bytes give nine of 410 and a last one of
    // 407.
    const std::size_t step = size <= SmallFileSize ? size : (size + 9) / 10;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t chunk = std::min(step, size - done);
        if (!read(data.data() + done, chunk)) {
            data.clear();
            return SimErrorIo;
        }
        done += chunk;
        if (!reportProgress(progress, int(done * 100 / size), last)) {
            data.clear();
            return SimErrorCancelled;
        }
    }
    // Matters for an empty file, which skips the loop; otherwise 100 has been reported already.
    // The data is complete, so the answer is not used.
    reportProgress(progress, 100, last);
    return 0;
}

} // namespace

CSimFileSystem::CSimFileSystem(const std::filesystem::path& phoneFolder)
    : m_root(phoneFolder / "fs")
{
}

// Accepts a path with a drive, one from the root of the current drive, or one relative to the
// current folder. With the current folder "C:\Data", "x" becomes the parts Data and x, while "\x"
// becomes just x.
std::int32_t CSimFileSystem::resolve(const std::u16string& devicePath,
                                     const std::u16string& currentFolder, CSimPhoneDrive& drive,
                                     std::vector<std::u16string>& names,
                                     std::u16string& normalPath) const
{
    std::u16string path = devicePath;
    const bool hasDrive = path.size() >= 2 && path[1] == u':';
    char16_t letter = 0;
    std::vector<std::u16string> parts;
    bool valid = true;
    if (hasDrive) {
        letter = path[0];
        path.erase(0, 2);
    } else {
        if (currentFolder.size() < 2 || currentFolder[1] != u':') {
            return SimErrorPathRefused;
        }
        letter = currentFolder[0];
        if (path.empty() || !isSeparator(path[0])) {
            parts = segments(currentFolder.substr(2), valid);
        }
    }
    // An empty path is refused, although "C:" alone is accepted and means the root of the drive.
    if (!hasDrive && path.empty()) {
        return SimErrorPathRefused;
    }
    if (hasDrive && !path.empty() && !isSeparator(path[0])) {
        return SimErrorPathRefused; // "C:name", relative to a drive, is not a phone path
    }
    bool validTail = true;
    for (auto& part : segments(path, validTail)) {
        parts.push_back(part);
    }
    if (!valid || !validTail) {
        return SimErrorPathRefused;
    }
    if (letter >= u'a' && letter <= u'z') {
        letter = char16_t(letter - u'a' + u'A');
    }
    if (letter < u'A' || letter > u'Z') {
        return SimErrorPathRefused;
    }

    if (const std::int32_t result = drive.open(m_root, letter)) {
        return result;
    }
    drive.match(parts, names);
    // Built from the names match() gave, not from the parts as typed.
    normalPath = std::u16string(1, letter) + u":";
    for (const auto& name : names) {
        normalPath += u'\\';
        normalPath += name;
    }
    // The root keeps its backslash, "C:\", while a folder such as "C:\Data" ends without one.
    if (names.empty()) {
        normalPath += u'\\';
    }
    return 0;
}

bool CSimFileSystem::isPlainName(const std::u16string& name)
{
    // Checked first, because isValidSegment() would let a slash pass.
    for (const char16_t c : name) {
        if (isSeparator(c)) {
            return false;
        }
    }
    return isValidSegment(name);
}

bool CSimFileSystem::sameName(const std::u16string& a, const std::u16string& b)
{
    return sameIgnoringCase(a, b);
}

std::int32_t CSimFileSystem::checkFolder(const std::u16string& devicePath,
                                         const std::u16string& currentFolder,
                                         std::u16string& normalPath) const
{
    CSimPhoneDrive drive;
    std::vector<std::u16string> names;
    std::u16string normal;
    if (const std::int32_t result = resolve(devicePath, currentFolder, drive, names, normal)) {
        return result;
    }
    CSimPhoneDrive::Kind kind = CSimPhoneDrive::Kind::Missing;
    if (const std::int32_t result = drive.kind(names, kind)) {
        return result;
    }
    // A file at this path gives the same result as nothing at all; normalPath is set only on
    // success.
    if (kind != CSimPhoneDrive::Kind::Folder) {
        return SimErrorNotFound;
    }
    normalPath = normal;
    return 0;
}

std::int32_t CSimFileSystem::readFile(const std::u16string& devicePath,
                                      const std::u16string& currentFolder, File& file,
                                      const Progress& progress) const
{
    CSimPhoneDrive drive;
    std::vector<std::u16string> names;
    std::u16string normal;
    if (const std::int32_t result = resolve(devicePath, currentFolder, drive, names, normal)) {
        return result;
    }
    CSimDriveFile opened;
    if (const std::int32_t result = drive.openRead(names, opened)) {
        return result;
    }
    // Checked before readChunks() allocates a buffer of the full size.
    if (opened.size() > MaxFileSize) {
        return SimErrorTooLarge;
    }
    // Set before the reading, so a failed or cancelled read leaves these filled in and data empty.
    file.modified = opened.modified();
    file.name = names.empty() ? std::u16string() : names.back();
    return readChunks(
        [&opened](std::uint8_t* data, std::size_t size) { return opened.read(data, size) == 0; },
        std::size_t(opened.size()), file.data, progress);
}

std::int32_t CSimFileSystem::makeFolder(const std::u16string& devicePath,
                                        const std::u16string& currentFolder) const
{
    CSimPhoneDrive drive;
    std::vector<std::u16string> names;
    std::u16string normal;
    if (const std::int32_t result = resolve(devicePath, currentFolder, drive, names, normal)) {
        return result;
    }
    return drive.makeFolders(names);
}

std::int32_t CSimFileSystem::install(const std::filesystem::path& from,
                                     const std::u16string& targetFolder,
                                     const std::u16string& currentFolder,
                                     const std::u16string& name, const Progress& progress) const
{
    CSimPhoneDrive drive;
    std::vector<std::u16string> folder;
    std::u16string normal;
    if (const std::int32_t result = resolve(targetFolder, currentFolder, drive, folder, normal)) {
        return result;
    }
    // Made before the PC's file is looked at, so the folders stay even when that file turns out to
    // be missing or too large.
    if (const std::int32_t result = drive.makeFolders(folder)) {
        return result;
    }

    // Reading the PC's file gives the first half of the progress, writing the second.
    std::vector<std::uint8_t> data;
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error)) {
        return SimErrorNotFound;
    }
    const std::uintmax_t size = std::filesystem::file_size(from, error);
    if (error) {
        return SimErrorIo;
    }
    if (size > MaxFileSize) {
        return SimErrorTooLarge;
    }
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        return SimErrorIo;
    }
    const std::int32_t read = readChunks(
        [&in](std::uint8_t* chunk, std::size_t length) {
            in.read(reinterpret_cast<char*>(chunk), std::streamsize(length));
            // A short read, as when the file shrank after its size was taken, counts as an error.
            return std::size_t(in.gcount()) == length;
        },
        std::size_t(size), data,
        [&progress](int percent) { return !progress || progress(percent / 2); });
    if (read != 0) {
        return read;
    }

    // Written under another name and renamed at the end, so that a cancelled or failed copy does
    // not appear under the final name.
    const std::u16string temporary = name + u".part";
    {
        CSimDriveFile out;
        if (const std::int32_t result = drive.openWrite(folder, temporary, out)) {
            return result;
        }
        // Lets the second half start at 50. For 10000 bytes the steps of 1000 report 54, 59 and so
        // on up to 99; the 1 taken off keeps 100 for after the rename.
        int last = 49;
        const std::size_t step =
            data.size() <= SmallFileSize ? data.size() : (data.size() + 9) / 10;
        std::size_t done = 0;
        while (done < data.size()) {
            const std::size_t chunk = std::min(step, data.size() - done);
            const bool written = out.write(data.data() + done, chunk) == 0;
            done += chunk;
            if (!written ||
                !reportProgress(progress, 50 + int(done * 50 / data.size()) - 1, last)) {
                // Closed before the removal, since some platforms do not delete an open file.
                out.close();
                drive.remove(folder, temporary);
                return written ? SimErrorCancelled : SimErrorIo;
            }
        }
        // Closing can still fail after every write succeeded, so its result decides whether the
        // rename goes ahead.
        if (out.close() != 0) {
            drive.remove(folder, temporary);
            return SimErrorIo;
        }
    }
    if (drive.rename(folder, temporary, name) != 0) {
        drive.remove(folder, temporary);
        return SimErrorIo;
    }
    int last = 99;
    // The file is in place by now, so a wish to cancel comes too late and the answer is not used.
    reportProgress(progress, 100, last);
    return 0;
}
