/*
 * Passes Windows module handles through the program as the integer NativeLibrary and casts them
 * back at each system call. loadNativeLibrary gives the handle that the symbol, path and unload
 * functions take, with 0 as its failure value. Windows counts the loads of a module, so each
 * successful load needs its own unloadNativeLibrary.
 */
#include "platform/native/nativelibrary.h"

#include <windows.h>

namespace Platform {

NativeLibrary loadNativeLibrary(const std::u16string& path)
{
    if (path.empty()) {
        return 0;
    }
    HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
    return reinterpret_cast<NativeLibrary>(module);
}

void* resolveNativeSymbol(NativeLibrary library, const char* name)
{
    if (!library || !name) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

std::u16string nativeLibraryPath(NativeLibrary library)
{
    if (!library) {
        return std::u16string();
    }
    // Long paths need more than MAX_PATH; a full buffer means the name was cut.
    std::u16string path(260, u'\0');
    // The buffer doubles from 260 to 8320 units over six attempts; a path that does not fit even
    // then gives the empty string.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(library),
                                                reinterpret_cast<LPWSTR>(&path[0]),
                                                static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::u16string();
        }
        // The length excludes the terminating zero, so a complete name is strictly shorter than
        // the buffer.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
    return std::u16string();
}

void unloadNativeLibrary(NativeLibrary library)
{
    if (library) {
        FreeLibrary(reinterpret_cast<HMODULE>(library));
    }
}

std::u16string nativeLibraryFileName(const std::u16string& baseName)
{
    return baseName + u".dll";
}

} // namespace Platform
