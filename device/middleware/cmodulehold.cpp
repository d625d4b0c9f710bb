/*
 * Pairs one beginHold() with one endHold() on the same module.
 */
#include "device/middleware/cmodulehold.h"

#include "device/middleware/cmiddlewaremodule.h"

CModuleHold::CModuleHold(CMiddlewareModule& module)
    : m_module(module)
{
    m_library = m_module.beginHold();
}

CModuleHold::~CModuleHold()
{
    m_module.endHold();
}
