#pragma once

#include "platform/native/nativelibrary.h"

class CMiddlewareModule;

/** A scoped use of one middleware module: while it lives, the library that was loaded when it
 *  began stays loaded (a release waits for it, a bounded time) and every call this thread makes
 *  to the module goes to that library. Taken across a call, the copy of what the call returned
 *  and the free of it, so that the middleware's memory is never read after its library went
 *  away. Holds nest; a hold belongs to the thread that took it. A thread never terminates a
 *  module it holds: the terminate would wait for the hold until its time runs out. */
class CModuleHold
{
public:
    explicit CModuleHold(CMiddlewareModule& module);
    ~CModuleHold();
    CModuleHold(const CModuleHold&) = delete;
    CModuleHold& operator=(const CModuleHold&) = delete;

    /** Whether a library was loaded when the hold began; calls fail otherwise. */
    bool isLoaded() const { return m_library != 0; }

private:
    CMiddlewareModule& m_module;
    Platform::NativeLibrary m_library = 0;
};
