#include "log/sources/files/shellfolderpath.h"

#include "platform/systemqueries.h"

namespace {
// The folder query fills a buffer of this many wide characters, its terminating zero included.
constexpr std::size_t maxPath = 260;
} // namespace

QString shellFolderPath(int csidl)
{
    std::u16string path;
    if (!Platform::systemQueries().shellFolderPath(csidl, path) || path.size() >= maxPath)
        return QString();
    return QString::fromStdU16String(path);
}
