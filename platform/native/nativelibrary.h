#pragma once

#include <cstdint>
#include <string>

namespace Platform {

/** A loaded shared library; 0 is none. */
using NativeLibrary = std::uintptr_t;

/** Loads the shared library at \a path, or by \a path as a bare name through the system's
 *  library search. 0 when it cannot be loaded. */
NativeLibrary loadNativeLibrary(const std::u16string& path);

/** Address of the export \a name of \a library; null when the library does not export it. */
void* resolveNativeSymbol(NativeLibrary library, const char* name);

/** The file the loaded \a library was loaded from, as the system's loader names it; empty when
 *  the system cannot tell. */
std::u16string nativeLibraryPath(NativeLibrary library);

/** Gives up one load of \a library. */
void unloadNativeLibrary(NativeLibrary library);

/** The file name of the shared library with the base name \a baseName on this system
 *  ("libZezaDEZ.so" on Linux, "ZezaDEZ.dll" on Windows for "ZezaDEZ"). */
std::u16string nativeLibraryFileName(const std::u16string& baseName);

} // namespace Platform
