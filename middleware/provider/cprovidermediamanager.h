#pragma once

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/cproviderallocations.h"
#include "middleware/provider/cproviderhandletable.h"

#include "middleware/provider/cphonemedium.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

/** The media manager module of a provider library (CONAOpenMM and the calls on its handles):
 *  the media the backends report, as media records.
 *
 *  Threads: any caller thread; the handle set is guarded by the table's mutex, which is not
 *  held while the backends are asked. */
class CProviderMediaManager
{
public:
    /** The media of all backends now. */
    using MediaSource = std::function<std::vector<CPhoneMedium>()>;

    CProviderMediaManager(CProviderHandleTable& table, CProviderAllocations& allocations,
                          MediaSource source);

    std::int32_t openMM(MwHandle* handle);
    std::int32_t closeMM(MwHandle handle);
    std::int32_t media(MwHandle handle, std::uint32_t* count, MwMedia** records);
    std::int32_t freeMedia(std::uint32_t count, MwMedia* records);

    /** Closes every handle; the module's last Terminate. */
    void closeAll();
    /** How many handles are open. */
    int openHandles();

private:
    CProviderHandleTable& m_table;
    CProviderAllocations& m_allocations;
    MediaSource m_source;
    std::set<MwHandle> m_handles; // guarded by the table's mutex
};
