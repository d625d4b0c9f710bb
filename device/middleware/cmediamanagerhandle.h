#pragma once

#include "device/middleware/cmodulehold.h"
#include "middleware/api/middlewareapi.h"

/** A media-manager handle of the middleware (CONAOpenMM), closed by the destructor. Holds the
 *  media module from the open to the close. */
class CMediaManagerHandle
{
public:
    CMediaManagerHandle();
    ~CMediaManagerHandle();
    CMediaManagerHandle(const CMediaManagerHandle&) = delete;
    CMediaManagerHandle& operator=(const CMediaManagerHandle&) = delete;

    bool isOpen() const { return m_open; }
    MwHandle handle() const { return m_handle; }

private:
    CModuleHold m_hold;
    MwHandle m_handle = 0;
    bool m_open = false;
};
