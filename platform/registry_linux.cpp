// The machine-wide registry on Linux: a settings file stands in for HKEY_LOCAL_MACHINE. Its
// form is described at CRegistryTree (registrytree.h): sections are key paths with
// backslashes, "name=text" is a string, "name=dword:0000000a" a DWORD, "@=" the default
// value. The file is /etc/diagnova/registry.ini, or the file named by the environment
// variable DIAGNOVA_REGISTRY_FILE. A change shows at the next key opened, but the file is
// read again only when its identity, size or modification time changed, since a search
// through the uninstall keys opens every one of them. A missing or unreadable file reads as
// a registry without values; so do anything but a regular file (a FIFO would block, a device
// never end) and a file larger than any settings file, with one message on stderr.

#include "platform/registry.h"
#include "platform/registrystandin.h"
#include "platform/treeregistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr const char* defaultFile = "/etc/diagnova/registry.ini";
constexpr const char* fileVariable = "DIAGNOVA_REGISTRY_FILE";
constexpr off_t MaxFileSize = 4 * 1024 * 1024;
// A file changed this recently may change again within the same tick of its time stamp, so
// it is read again even when its times look the same.
constexpr time_t RacySeconds = 2;

// What tells a changed file from the one read before.
struct CFileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    explicit CFileStamp(const struct stat& status = {})
        : device(status.st_dev)
        , inode(status.st_ino)
        , size(status.st_size)
        , modified(status.st_mtim)
    {
    }
    bool operator==(const CFileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The path as a message may show it: control characters as \xNN.
std::string printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

class CFileRegistry final : public CTreeRegistry
{
protected:
    std::shared_ptr<const CRegistryTree> currentTree() override
    {
        const std::string path = registryStandInPath();
        std::lock_guard<std::mutex> lock(m_mutex);
        struct stat status = {};
        if (::stat(path.c_str(), &status) != 0) {
            forget();
            return nullptr;
        }
        if (m_tree && path == m_path && CFileStamp(status) == m_stamp && !m_racy)
            return m_tree;
        return read(path);
    }

private:
    // Called with m_mutex held.
    std::shared_ptr<const CRegistryTree> read(const std::string& path)
    {
        // Non-blocking, so that a FIFO put in place after the check above cannot hold us.
        const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) {
            forget();
            return nullptr;
        }
        struct stat status = {};
        std::string text;
        const char* refusal = nullptr;
        bool complete = false;
        if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
            // a folder reads as a missing file, without a message
        } else if (!S_ISREG(status.st_mode)) {
            refusal = "is not a regular file";
        } else if (status.st_size > MaxFileSize) {
            refusal = "is larger than 4 MiB";
        } else if (readAll(file, text)) {
            complete = true;
        } else if (text.size() > std::size_t(MaxFileSize)) {
            refusal = "is larger than 4 MiB"; // it grew while being read
        }
        ::close(file);
        if (!complete) {
            forget();
            if (refusal)
                report(path, refusal, status);
            return nullptr;
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        m_racy = now.tv_sec - status.st_mtim.tv_sec < RacySeconds;
        if (!m_tree || path != m_path || text != m_text) {
            m_tree = CRegistryTree::fromText(text);
            m_text = std::move(text);
        }
        m_path = path;
        m_stamp = CFileStamp(status);
        m_reported.clear();
        return m_tree;
    }

    // The whole file, at most one byte more than the limit; false when a read failed or the
    // limit was passed.
    static bool readAll(int file, std::string& text)
    {
        char buffer[16384];
        for (;;) {
            const ssize_t read = ::read(file, buffer, sizeof buffer);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                return false; // half a file gives no values
            if (read == 0)
                return true;
            text.append(buffer, static_cast<std::size_t>(read));
            if (text.size() > std::size_t(MaxFileSize))
                return false;
        }
    }

    void forget()
    {
        m_tree.reset();
        m_text.clear();
        m_path.clear();
    }

    // One message for each state of the file, not one for every key opened.
    void report(const std::string& path, const char* why, const struct stat& status)
    {
        const std::string key = path + '\n' + why + '\n' + std::to_string(status.st_ino) + '\n' +
                                std::to_string(status.st_size) + '\n' +
                                std::to_string(status.st_mtim.tv_sec);
        if (key == m_reported)
            return;
        m_reported = key;
        std::fprintf(stderr, "diagnova: the registry file \"%s\" %s; it is read as empty\n",
                     printable(path).c_str(), why);
        std::fflush(stderr);
    }

    std::mutex m_mutex;
    std::string m_path;
    std::string m_text;
    CFileStamp m_stamp;
    bool m_racy = true;
    std::string m_reported;
    std::shared_ptr<const CRegistryTree> m_tree;
};

} // namespace

std::string registryStandInPath()
{
    const char* chosen = std::getenv(fileVariable);
    return (chosen && *chosen) ? chosen : defaultFile;
}

IRegistry& systemRegistry()
{
    static CFileRegistry registry;
    return registry;
}

} // namespace Platform
