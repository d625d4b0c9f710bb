#include "platform/native/nativelibrary.h"

#include "platform/native/nativetext.h"

#include <dlfcn.h>
#include <link.h>

namespace Platform {

NativeLibrary loadNativeLibrary(const std::u16string& path)
{
    if (path.empty()) {
        return 0;
    }
    // RTLD_LOCAL keeps the library's names out of the process's global scope, so a library that
    // exports the same names as the binding never stands in for it or the other way round.
    void* handle = dlopen(toUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<NativeLibrary>(handle);
}

void* resolveNativeSymbol(NativeLibrary library, const char* name)
{
    if (!library || !name) {
        return nullptr;
    }
    return dlsym(reinterpret_cast<void*>(library), name);
}

std::u16string nativeLibraryPath(NativeLibrary library)
{
    if (!library) {
        return std::u16string();
    }
    // The loader's own record of the library: the path it opened, also when the library was
    // found by its bare name through the search.
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(library), RTLD_DI_LINKMAP, &map) != 0 || !map ||
        !map->l_name) {
        return std::u16string();
    }
    return fromUtf8(map->l_name);
}

void unloadNativeLibrary(NativeLibrary library)
{
    if (library) {
        dlclose(reinterpret_cast<void*>(library));
    }
}

std::u16string nativeLibraryFileName(const std::u16string& baseName)
{
    return u"lib" + baseName + u".so";
}

} // namespace Platform
