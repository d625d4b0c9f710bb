// Changes of the phones folder through inotify: the folder itself (phone folders coming, going
// and renamed) and every folder in it (its description file written or replaced).

#include "substitute/csimfolderwatch.h"

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

struct CSimFolderWatch::Impl
{
    int fd = -1;
    std::filesystem::path root;
    int rootWatch = -1;
    std::map<std::string, int> folders; // watches of the folders in the phones folder
    bool complete = false;              // every folder is watched, so no event means no change
    bool pending = true;                // a change not reported yet
};

namespace {

constexpr std::uint32_t RootEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                       IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR;

} // namespace

CSimFolderWatch::CSimFolderWatch()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

CSimFolderWatch::~CSimFolderWatch()
{
    if (m_impl->fd >= 0) {
        ::close(m_impl->fd);
    }
}

void CSimFolderWatch::watch(const std::filesystem::path& phonesFolder,
                            const std::vector<std::filesystem::path>& folders)
{
    Impl& d = *m_impl;
    if (d.fd < 0) {
        return;
    }
    if (phonesFolder != d.root || d.rootWatch < 0) {
        if (d.rootWatch >= 0) {
            ::inotify_rm_watch(d.fd, d.rootWatch);
        }
        d.root = phonesFolder;
        d.rootWatch = ::inotify_add_watch(d.fd, phonesFolder.c_str(), RootEvents);
    }
    bool complete = d.rootWatch >= 0;
    std::map<std::string, int> watched;
    for (const auto& folder : folders) {
        const std::string path = folder.string();
        const auto known = d.folders.find(path);
        if (known != d.folders.end()) {
            watched.insert(*known);
            d.folders.erase(known);
            continue;
        }
        const int watch = ::inotify_add_watch(d.fd, path.c_str(), FolderEvents);
        if (watch < 0) {
            complete = false; // gone meanwhile, or the watch limit reached
            continue;
        }
        watched.emplace(path, watch);
        // It may have changed between the reading and now: read once more.
        d.pending = true;
    }
    for (const auto& gone : d.folders) {
        ::inotify_rm_watch(d.fd, gone.second);
    }
    d.folders.swap(watched);
    d.complete = complete;
}

bool CSimFolderWatch::takeChanges()
{
    Impl& d = *m_impl;
    if (d.fd < 0) {
        return true;
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(d.fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            d.pending = true;
            if (event->mask & IN_Q_OVERFLOW) {
                d.complete = false;
            }
            if (event->wd == d.rootWatch &&
                (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) {
                // The phones folder went or moved: watch anew at the next reading.
                ::inotify_rm_watch(d.fd, d.rootWatch);
                d.rootWatch = -1;
                d.complete = false;
            }
        }
    }
    const bool changed = d.pending || !d.complete;
    d.pending = false;
    return changed;
}
