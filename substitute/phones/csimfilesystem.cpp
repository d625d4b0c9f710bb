#include "substitute/phones/csimfilesystem.h"

#include "substitute/phones/simresults.h"

#include <fstream>
#include <system_error>

namespace {

constexpr std::size_t SmallFileSize = 4096;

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

std::vector<std::u16string> segments(const std::u16string& path, bool& valid)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    valid = true;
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

// The entry of \a folder whose name matches \a name without regard to case; \a name itself when
// none does (a file still to be created).
std::filesystem::path matchingEntry(const std::filesystem::path& folder, const std::u16string& name)
{
    std::error_code error;
    const std::filesystem::path exact = folder / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) {
        return exact;
    }
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (sameIgnoringCase(it->path().filename().u16string(), name)) {
            return it->path();
        }
    }
    return exact;
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) {
            continue; // a trailing separator of the root
        }
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

bool reportProgress(const CSimFileSystem::Progress& progress, int percent, int& last)
{
    if (!progress || percent <= last) {
        return true;
    }
    last = percent;
    return progress(percent);
}

} // namespace

CSimFileSystem::CSimFileSystem(const std::filesystem::path& phoneFolder)
    : m_root(phoneFolder / "fs")
{
}

std::int32_t CSimFileSystem::resolve(const std::u16string& devicePath,
                                     const std::u16string& currentFolder,
                                     std::filesystem::path& hostPath,
                                     std::u16string& normalPath) const
{
    std::u16string path = devicePath;
    const bool hasDrive = path.size() >= 2 && path[1] == u':';
    char16_t drive = 0;
    std::vector<std::u16string> parts;
    bool valid = true;
    if (hasDrive) {
        drive = path[0];
        path.erase(0, 2);
    } else {
        if (currentFolder.size() < 2 || currentFolder[1] != u':') {
            return SimErrorPathRefused;
        }
        drive = currentFolder[0];
        if (path.empty() || !isSeparator(path[0])) {
            parts = segments(currentFolder.substr(2), valid);
        }
    }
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
    if (drive >= u'a' && drive <= u'z') {
        drive = char16_t(drive - u'a' + u'A');
    }
    if (drive < u'A' || drive > u'Z') {
        return SimErrorPathRefused;
    }

    std::error_code error;
    const std::filesystem::path driveFolder = matchingEntry(m_root, std::u16string(1, drive));
    if (!std::filesystem::is_directory(driveFolder, error)) {
        return SimErrorPathRefused; // not one of the phone's drives
    }
    std::filesystem::path host = driveFolder;
    normalPath = std::u16string(1, drive) + u":";
    for (const auto& part : parts) {
        host = matchingEntry(host, part);
        normalPath += u'\\';
        normalPath += host.filename().u16string();
    }
    if (parts.empty()) {
        normalPath += u'\\';
    }

    // A link inside the phone must not lead out of its drive.
    const auto realDrive = std::filesystem::weakly_canonical(driveFolder, error);
    if (error) {
        return SimErrorPathRefused;
    }
    const auto realHost = std::filesystem::weakly_canonical(host, error);
    if (error || !isInside(realHost, realDrive)) {
        return SimErrorPathRefused;
    }
    hostPath = host;
    return 0;
}

bool CSimFileSystem::isPlainName(const std::u16string& name)
{
    for (const char16_t c : name) {
        if (isSeparator(c)) {
            return false;
        }
    }
    return isValidSegment(name);
}

std::int32_t CSimFileSystem::readFile(const std::filesystem::path& file,
                                      std::vector<std::uint8_t>& data, const Progress& progress)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return SimErrorNotFound;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        return SimErrorIo;
    }
    if (size > MaxFileSize) {
        return SimErrorTooLarge;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return SimErrorIo;
    }
    data.assign(static_cast<std::size_t>(size), 0);
    int last = -1;
    if (!reportProgress(progress, 0, last)) {
        return SimErrorCancelled;
    }
    const std::size_t step =
        size <= SmallFileSize ? std::size_t(size) : std::size_t((size + 9) / 10);
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t chunk = std::min(step, data.size() - done);
        in.read(reinterpret_cast<char*>(data.data() + done), std::streamsize(chunk));
        if (std::size_t(in.gcount()) != chunk) {
            data.clear();
            return SimErrorIo;
        }
        done += chunk;
        if (!reportProgress(progress, int(done * 100 / data.size()), last)) {
            data.clear();
            return SimErrorCancelled;
        }
    }
    reportProgress(progress, 100, last);
    return 0;
}

std::int32_t CSimFileSystem::copyFile(const std::filesystem::path& from,
                                      const std::filesystem::path& to, const Progress& progress)
{
    std::vector<std::uint8_t> data;
    // Reading gives the first half of the progress, writing the second.
    const std::int32_t read = readFile(
        from, data, [&progress](int percent) { return !progress || progress(percent / 2); });
    if (read != 0) {
        return read;
    }
    std::filesystem::path temporary = to;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return SimErrorIo;
        }
        int last = 49;
        const std::size_t step =
            data.size() <= SmallFileSize ? data.size() : (data.size() + 9) / 10;
        std::size_t done = 0;
        while (done < data.size()) {
            const std::size_t chunk = std::min(step, data.size() - done);
            out.write(reinterpret_cast<const char*>(data.data() + done), std::streamsize(chunk));
            done += chunk;
            if (!out || !reportProgress(progress, 50 + int(done * 50 / data.size()) - 1, last)) {
                out.close();
                std::error_code ignored;
                std::filesystem::remove(temporary, ignored);
                return out ? SimErrorCancelled : SimErrorIo;
            }
        }
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return SimErrorIo;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, to, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return SimErrorIo;
    }
    int last = 99;
    reportProgress(progress, 100, last);
    return 0;
}
