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
