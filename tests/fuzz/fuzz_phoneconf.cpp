// The substitute middleware's phone description file ("phone.conf").

#include "middleware/provider/providertext.h"
#include "substitute/phones/csimphone.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// Larger description files are not read.
constexpr std::size_t MaxDescriptionSize = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A description of exactly 65536 bytes is still parsed.
    if (size > MaxDescriptionSize)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CSimPhone phone;
    std::string error;
    if (phone.parse(text, error)) {
        FuzzSupport::check(!phone.serialNumber().empty(), "a phone has a serial number");
        for (const auto& connection : phone.connections())
            FuzzSupport::check(connection.media != 0 && connection.deviceId != 0,
                               "a connection has a medium and a device ID");
        // A second, fresh object parses the same text, so anything left unset or dependent on
        // earlier state shows up as a difference. The comparison runs only if this parse is
        // accepted too.
        CSimPhone again;
        std::string againError;
        FuzzSupport::check(again.parse(text, againError) && again == phone,
                           "the same text gives the same phone");
    } else {
        // The error may quote damaged input, so making it printable is exercised on it as well.
        FuzzSupport::check(!error.empty(), "a refused description says why");
        // How the scanner reports it.
        (void)ProviderText::printable(error);
    }
    return 0;
}
