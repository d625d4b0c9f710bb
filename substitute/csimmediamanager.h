#pragma once

#include "device/middleware/api/middlewareapi.h"
#include "substitute/csimallocations.h"
#include "substitute/csimhandletable.h"

#include <cstdint>
#include <set>

/** The media manager module of the substitute (CONAOpenMM and the calls on its handles): the
 *  Bluetooth stacks of the plugged phones as media records.
 *
 *  Threads: any caller thread; the handle set is guarded by the table's mutex. */
class CSimMediaManager
{
public:
    CSimMediaManager(CSimHandleTable& table, CSimAllocations& allocations);

    std::int32_t openMM(MwHandle* handle);
    std::int32_t closeMM(MwHandle handle);
    std::int32_t media(MwHandle handle, std::uint32_t* count, MwMedia** records);
    std::int32_t freeMedia(std::uint32_t count, MwMedia* records);

    /** Closes every handle; the module's last Terminate. */
    void closeAll();
    /** How many handles are open. */
    int openHandles();

private:
    CSimHandleTable& m_table;
    CSimAllocations& m_allocations;
    std::set<MwHandle> m_handles; // guarded by the table's mutex
};
