// The machine-wide registry on Linux: a settings file stands in for HKEY_LOCAL_MACHINE. Its
// form is described at CRegistryTree (registrytree.h): sections are key paths with
// backslashes, "name=text" is a string, "name=dword:0000000a" a DWORD, "@=" the default
// value. The file is /etc/diagnova/registry.ini, or the file named by the environment
// variable DIAGNOVA_REGISTRY_FILE. It is read again for every key opened, so a change shows
// at the next open; it is parsed again only when its text changed, since a search through
// the uninstall keys opens every one of them. A missing or unreadable file reads as a
// registry without values.

#include "platform/registry.h"
#include "platform/treeregistry.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr const char* defaultFile = "/etc/diagnova/registry.ini";
constexpr const char* fileVariable = "DIAGNOVA_REGISTRY_FILE";

class CFileRegistry final : public CTreeRegistry
{
protected:
    std::shared_ptr<const CRegistryTree> currentTree() override
    {
        const char* chosen = std::getenv(fileVariable);
        const std::string path = (chosen && *chosen) ? chosen : defaultFile;
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return nullptr;
        std::string text;
        char buffer[16384];
        for (;;) {
            const ssize_t read = ::read(file, buffer, sizeof buffer);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0) {
                // A read that broke off (a folder, an I/O error) gives no values rather than
                // half a file.
                ::close(file);
                return nullptr;
            }
            if (read == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(read));
        }
        ::close(file);

        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tree || text != m_text) {
            m_tree = CRegistryTree::fromText(text);
            m_text = std::move(text);
        }
        return m_tree;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
    std::shared_ptr<const CRegistryTree> m_tree;
};

} // namespace

IRegistry& systemRegistry()
{
    static CFileRegistry registry;
    return registry;
}

} // namespace Platform
