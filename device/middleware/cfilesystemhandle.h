#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

/** A file-system handle of one phone (CONAOpenFS) with a progress listener registered, and
 *  both undone by the destructor on every path. Holds the file-system module from the open to
 *  the close, so the handle is never used with a library loaded after it was opened. Lives on
 *  the thread that made it. */
class CFileSystemHandle
{
public:
    /** Opens the file system of the phone \a serialNumber (empty when \a deviceId is given) or
     *  of the device \a deviceId, and registers \a notify (may be null) for its progress. */
    CFileSystemHandle(const char16_t* serialNumber, std::uint32_t deviceId, IFSAPINotify* notify);
    ~CFileSystemHandle();
    CFileSystemHandle(const CFileSystemHandle&) = delete;
    CFileSystemHandle& operator=(const CFileSystemHandle&) = delete;

    bool isOpen() const { return m_open; }
    MwHandle handle() const { return m_handle; }

    MwResult setCurrentFolder(const char16_t* folder);
    /** Hands the package \a name in the PC folder \a folder to the phone. */
    MwResult installApplication(const char16_t* name, const char16_t* folder);
    /** Asks the operation running on this file system (on another thread) to stop. */
    MwResult cancel();

private:
    CModuleHold m_hold;
    MwHandle m_handle = 0;
    bool m_open = false;
    IFSAPINotify* m_notify = nullptr;
};
