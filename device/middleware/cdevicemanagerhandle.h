#pragma once

#include "middleware/api/middlewareapi.h"

/** A device-management handle of the middleware: opened by open(), registered for device
 *  notifications by registerNotify(), unregistered and closed by close() or the destructor on
 *  every path. It holds no module: the handle lives as long as its owner's link, and a release
 *  of the middleware must not wait for it; forget() drops a handle whose library went away.
 *  Used by one thread at a time (its owner serialises). */
class CDeviceManagerHandle
{
public:
    CDeviceManagerHandle() = default;
    ~CDeviceManagerHandle();
    CDeviceManagerHandle(const CDeviceManagerHandle&) = delete;
    CDeviceManagerHandle& operator=(const CDeviceManagerHandle&) = delete;

    /** Opens a handle (closing one held before); the middleware's result. */
    MwResult open();
    /** Registers \a notify for the handle's device notifications; the middleware's result. */
    MwResult registerNotify(IDMAPIDeviceNotify* notify);
    /** Unregisters (when registered) and closes (when open). */
    void close();
    /** Drops the handle without a call, for a handle the middleware no longer knows. */
    void forget();

    bool isOpen() const { return m_open; }
    MwHandle handle() const { return m_handle; }

private:
    MwHandle m_handle = 0;
    bool m_open = false;
    IDMAPIDeviceNotify* m_notify = nullptr;
};
