/*
 * Pairs each successful open and registration with its undo. Members change only after the
 * middleware reports success, so close() undoes just what was done and may be repeated.
 */
#include "device/middleware/cdevicemanagerhandle.h"

CDeviceManagerHandle::~CDeviceManagerHandle()
{
    close();
}

MwResult CDeviceManagerHandle::open()
{
    close();
    MwHandle handle = 0;
    const MwResult result = CONAOpenDM(&handle);
    if (result == MwOk) {
        m_handle = handle;
        m_open = true;
    }
    return result;
}

MwResult CDeviceManagerHandle::registerNotify(IDMAPIDeviceNotify* notify)
{
    if (!m_open) {
        return MwErrorNotLoaded;
    }
    const MwResult result = CONARegisterDMNotifyIF(m_handle, MwRegister, notify);
    if (result == MwOk) {
        m_notify = notify;
    }
    return result;
}

void CDeviceManagerHandle::close()
{
    // Unregistering needs a handle that is still open, so it comes before the close.
    if (m_notify) {
        CONARegisterDMNotifyIF(m_handle, MwUnregister, m_notify);
    }
    if (m_open) {
        CONACloseDM(m_handle);
    }
    forget();
}

void CDeviceManagerHandle::forget()
{
    m_handle = 0;
    m_open = false;
    m_notify = nullptr;
}
