#pragma once

#include <filesystem>
#include <memory>
#include <vector>

/** Tells the phone watcher whether the phones folder may have changed since it last looked,
 *  so that an idle phones folder costs no reading. On Linux inotify watches the phones folder
 *  and each folder in it; elsewhere, and wherever a watch cannot be set (no folder yet, the
 *  watch limit reached, the event queue overflowed), the answer is always yes and the watcher
 *  reads the folder at every poll as before.
 *
 *  Threads: used by one thread at a time (the phone watcher's, after start()). */
class CSimFolderWatch
{
public:
    CSimFolderWatch();
    ~CSimFolderWatch();
    CSimFolderWatch(const CSimFolderWatch&) = delete;
    CSimFolderWatch& operator=(const CSimFolderWatch&) = delete;

    /** Watches \a phonesFolder and the folders \a folders in it (watches of folders no longer
     *  named are dropped). Called before a reading, and after it with what it found. */
    void watch(const std::filesystem::path& phonesFolder,
               const std::vector<std::filesystem::path>& folders);
    /** Whether anything may have changed since the last call; never waits. */
    bool takeChanges();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
