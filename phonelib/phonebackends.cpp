// The phone library's list of backends, in the order they are asked: a serial number listed
// by an earlier backend hides the same one of a later backend. A backend is one folder of
// phonelib/ and one line here.

#include "middleware/provider/cphonebackend.h"
#include "phonelib/android/cadbbackend.h"
#include "phonelib/ios/ciosbackend.h"
#include "phonelib/mtp/cmtpbackend.h"

std::vector<std::unique_ptr<CPhoneBackend>> createPhoneBackends()
{
    std::vector<std::unique_ptr<CPhoneBackend>> backends;
    backends.push_back(std::make_unique<CIosBackend>());
    // An Android phone with USB debugging also offers MTP: adb first, which reaches more.
    backends.push_back(std::make_unique<CAdbBackend>());
    backends.push_back(std::make_unique<CMtpBackend>());
    return backends;
}
