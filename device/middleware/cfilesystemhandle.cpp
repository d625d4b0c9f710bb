/*
 * Opens a file system for one phone and undoes the open and the listener registration in reverse
 * order. After a failed open the methods return MwErrorNotLoaded without calling the middleware.
 */
#include "device/middleware/cfilesystemhandle.h"

#include "device/middleware/cmiddlewaremodule.h"

CFileSystemHandle::CFileSystemHandle(const char16_t* serialNumber, std::uint32_t deviceId,
                                     IFSAPINotify* notify)
    : m_hold(fsapiModule())
{
    std::uint32_t media = MwMediaAny;
    std::uint32_t id = deviceId;
    MwHandle handle = 0;
    if (CONAOpenFS(serialNumber, &media, &handle, &id) != MwOk) {
        return;
    }
    m_handle = handle;
    m_open = true;
    if (notify) {
        // Its result is of no interest: a phone without progress reports still works.
        CONARegisterFSNotifyIF(m_handle, MwRegister, notify);
        // Kept whatever the registration returned, so the destructor unregisters even after a
        // failed one.
        m_notify = notify;
    }
}

CFileSystemHandle::~CFileSystemHandle()
{
    if (!m_open) {
        return;
    }
    // Unregistered before the close, because the call needs the open handle.
    if (m_notify) {
        CONARegisterFSNotifyIF(m_handle, MwUnregister, m_notify);
    }
    CONACloseFS(m_handle);
}

MwResult CFileSystemHandle::setCurrentFolder(const char16_t* folder)
{
    return m_open ? CONASetCurrentFolder(m_handle, folder) : MwErrorNotLoaded;
}

MwResult CFileSystemHandle::installApplication(const char16_t* name, const char16_t* folder)
{
    if (!m_open) {
        return MwErrorNotLoaded;
    }
    // The call takes an array of names; the count of 1 must match it.
    const char16_t* names[] = {name};
    return CONAInstallApplication(m_handle, 1, names, MwInstallOptions, folder, nullptr);
}

MwResult CFileSystemHandle::cancel()
{
    return m_open ? CONACancel(m_handle) : MwErrorNotLoaded;
}
