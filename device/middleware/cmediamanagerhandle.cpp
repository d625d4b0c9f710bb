/*
 * Opens a media manager on construction; the destructor closes it only if that open succeeded.
 */
#include "device/middleware/cmediamanagerhandle.h"

#include "device/middleware/cmiddlewaremodule.h"

CMediaManagerHandle::CMediaManagerHandle()
    : m_hold(mcapiModule())
{
    MwHandle handle = 0;
    if (CONAOpenMM(&handle, 0) == MwOk) {
        m_handle = handle;
        m_open = true;
    }
}

CMediaManagerHandle::~CMediaManagerHandle()
{
    if (m_open) {
        CONACloseMM(m_handle);
    }
}
