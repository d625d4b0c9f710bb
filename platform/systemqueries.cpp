/*
 * Hands callers the installed replacement, or the native realisation while none is set.
 */
#include "platform/systemqueries.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<ISystemQueries*> installed{nullptr};
}

ISystemQueries& systemQueries()
{
    // Loaded once, so a concurrent reset cannot null it between test and dereference.
    ISystemQueries* replacement = installed.load();
    return replacement ? *replacement : nativeSystemQueries();
}

void setSystemQueries(ISystemQueries* replacement)
{
    installed.store(replacement);
}

} // namespace Platform
