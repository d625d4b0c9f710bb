/*
 * Turns the printed output of an install into a verdict and a short reason. The constructor does
 * all the work in one pass over the lines, remembering whether success was seen and which failure
 * line came first, and decides only after the last line.
 */
#include "phonelib/android/cadbinstalloutcome.h"

#include <sstream>

namespace {

constexpr std::size_t MaxReasonSize = 512;

std::string trimmed(const std::string& text)
{
    // For " ok\r" first is 1 and the last kept index is 2, giving two characters. Blank text has
    // no first index and returns before that arithmetic.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string shortened(std::string text)
{
    if (text.size() > MaxReasonSize) {
        text.resize(MaxReasonSize);
    }
    return text;
}

} // namespace

CAdbInstallOutcome::CAdbInstallOutcome(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    bool success = false;
    std::string failure;
    while (std::getline(lines, line)) {
        const std::string text = trimmed(line);
        // The whole trimmed line must match, so "Success\r" counts but a longer line that merely
        // begins with the word does not.
        if (text == "Success") {
            success = true;
        } else if (failure.empty() &&
                   (startsWith(text, "Failure") || startsWith(text, "Error:") ||
                    startsWith(text, "Exception occurred") || startsWith(text, "Error "))) {
            failure = text;
        }
    }
    // A failure line wins over a "Success" printed before it (several packages, one failed).
    m_succeeded = success && failure.empty();
    if (!m_succeeded) {
        // Without a failure line the reason is the whole output, and a fixed text when that is
        // blank, so a failure always carries a reason.
        std::string reason = failure.empty() ? trimmed(output) : failure;
        m_reason = shortened(reason.empty() ? std::string("no answer from the package manager")
                                            : reason);
    }
}
