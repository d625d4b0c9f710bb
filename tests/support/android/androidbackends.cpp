// A middleware library of the Android backends alone (adb before MTP, as in the phone
// library), for the tests that look at them through the middleware's functions without the
// other phones of the phone library.

#include "middleware/provider/cphonebackend.h"
#include "phonelib/android/cadbbackend.h"
#include "phonelib/mtp/cmtpbackend.h"

std::vector<std::unique_ptr<CPhoneBackend>> createPhoneBackends()
{
    std::vector<std::unique_ptr<CPhoneBackend>> backends;
    backends.push_back(std::make_unique<CAdbBackend>());
    backends.push_back(std::make_unique<CMtpBackend>());
    return backends;
}
