// The phone library's list of backends, in the order they are asked: a serial number listed
// by an earlier backend hides the same one of a later backend. A backend is one folder of
// phonelib/ and one line here.

#include "middleware/provider/cphonebackend.h"
#include "phonelib/ios/ciosbackend.h"

std::vector<std::unique_ptr<CPhoneBackend>> createPhoneBackends()
{
    std::vector<std::unique_ptr<CPhoneBackend>> backends;
    backends.push_back(std::make_unique<CIosBackend>());
    return backends;
}
