// The substitute's list of phone backends: the simulated phones alone.

#include "middleware/provider/cmiddlewareprovider.h"
#include "substitute/csimbackend.h"

std::vector<std::unique_ptr<CPhoneBackend>> createPhoneBackends()
{
    std::vector<std::unique_ptr<CPhoneBackend>> backends;
    backends.push_back(std::make_unique<CSimBackend>());
    return backends;
}

extern "C" {

// The substitute's older names of the provider's test exports.
MW_EXPORT std::int32_t DiagnovaSim_OutstandingAllocations()
{
    return CMiddlewareProvider::instance().outstandingAllocations();
}

MW_EXPORT std::int32_t DiagnovaSim_OpenHandles()
{
    return CMiddlewareProvider::instance().openHandles();
}

MW_EXPORT std::int32_t DiagnovaSim_FaultsPlayed()
{
    return CMiddlewareProvider::instance().faults().played();
}

} // extern "C"
