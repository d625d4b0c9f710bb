/*
 * Looks up, by function name, a fault to be played in place of normal work, from a small text file
 * named by the environment. A lookup first compares the file's size and time with the cached ones
 * and parses it again if either differs. Failures and stalls are carried out on entry to a call;
 * the other kinds are handed back to the caller to play. configure() has to run first, because
 * without a file path a lookup finds nothing.
 */
#include "middleware/provider/cproviderfaults.h"

#include "middleware/provider/providerresults.h"
#include "middleware/provider/providertext.h"

#include "platform/native/nativethread.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

// A file of exactly this size is still read; one byte more and its faults are dropped.
constexpr std::uintmax_t MaxFileSize = 64 * 1024;
constexpr std::size_t MaxNameSize = 64;
constexpr unsigned long MaxStallMs = 60000;

// The substitute's older name of the variable still counts.
std::filesystem::path faultFile()
{
#if defined(_WIN32)
    // The first name with a non-empty value wins; a variable set to nothing counts as unset.
    for (const wchar_t* name : {L"DIAGNOVA_MW_FAULTS", L"DIAGNOVA_SIM_FAULTS"}) {
        if (const wchar_t* value = _wgetenv(name); value && *value) {
            return std::filesystem::path(value);
        }
    }
#else
    for (const char* name : {"DIAGNOVA_MW_FAULTS", "DIAGNOVA_SIM_FAULTS"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return std::filesystem::path(value);
        }
    }
#endif
    return std::filesystem::path();
}

// Strips the carriage return too, since the file is read in binary mode and CR LF lines keep it: "
// null\r" becomes "null". Text of blanks alone gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool isExportName(const std::string& name)
{
    if (name.empty() || name.size() > MaxNameSize) {
        return false;
    }
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

// Base 0 accepts decimal, 0x hexadecimal and, after a leading 0, octal, so "010" is 8. At most 18
// characters are taken, enough for 0x and 16 digits, so the value cannot overflow 64 bits. A minus
// sign wraps to a huge value that the limit refuses.
bool parseNumber(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    if (text.empty() || text.size() > 18) {
        return false;
    }
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    // Anything left after the digits fails the line, so "1500ms" is refused.
    return end && *end == '\0' && value <= limit;
}

bool parseFault(const std::string& text, CProviderFaults::Fault& fault)
{
    std::istringstream words(text);
    std::string kind;
    std::string argument;
    std::string rest;
    words >> kind >> argument >> rest;
    // A third word makes the whole line invalid; no kind takes more than one argument.
    if (!rest.empty()) {
        return false;
    }
    unsigned long long number = 0;
    if (kind == "fail") {
        fault.kind = CProviderFaults::Fail;
        fault.code = ProviderErrorInjected;
        if (!argument.empty()) {
            // A failure is a negative code; 0 would turn the fault into a success.
            if (!parseNumber(argument, 0xFFFFFFFFull, number) || !(number & 0x80000000ull)) {
                return false;
            }
            // Keeps the 32 bits and reads them as signed: 0x80000001 becomes -2147483647.
            fault.code = std::int32_t(std::uint32_t(number));
        }
        return true;
    }
    if (kind == "stall") {
        // The time is required, because parseNumber() refuses an empty argument.
        if (!parseNumber(argument, MaxStallMs, number)) {
            return false;
        }
        fault.kind = CProviderFaults::Stall;
        fault.milliseconds = std::uint32_t(number);
        return true;
    }
    // The kinds below take no argument, so one given by mistake fails the line.
    if (!argument.empty()) {
        return false;
    }
    if (kind == "null") {
        fault.kind = CProviderFaults::NullStrings;
        return true;
    }
    if (kind == "unplug") {
        fault.kind = CProviderFaults::Unplug;
        return true;
    }
    return false;
}

} // namespace

void CProviderFaults::configure()
{
    Lock lock(m_mutex);
    m_file = faultFile();
    // This size stands for "not read yet", so the next lookup parses the file even if its time has
    // not changed.
    m_size = std::uintmax_t(-1);
    m_faults.clear();
}

CProviderFaults::Fault CProviderFaults::fault(const char* function)
{
    Lock lock(m_mutex);
    if (m_file.empty()) {
        return Fault();
    }
    reread();
    const auto it = m_faults.find(function);
    return it == m_faults.end() ? Fault() : it->second;
}

// The lookup returns a copy and releases the mutex before the stall begins. A fault counts as
// played here, even a kind that the caller still has to carry out.
std::int32_t CProviderFaults::enter(const char* function, Fault& fault)
{
    fault = this->fault(function);
    if (fault.kind != None) {
        ++m_played;
    }
    switch (fault.kind) {
    case Fail:
        return fault.code;
    case Stall:
        Platform::sleepNativeThread(fault.milliseconds);
        return 0;
    default:
        return 0;
    }
}

// Called with m_mutex held.
void CProviderFaults::reread()
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_file, error);
    // A file that is gone or unreadable ends its faults at once, and the reset size makes it be
    // parsed again when it comes back.
    if (error) {
        m_faults.clear();
        m_size = std::uintmax_t(-1);
        return;
    }
    const auto time = std::filesystem::last_write_time(m_file, error);
    if (error || (size == m_size && time == m_time)) {
        return;
    }
    // Stored before the size test, so a file that is too large is reported once per change and not
    // on every call.
    m_size = size;
    m_time = time;
    m_faults.clear();
    if (size > MaxFileSize) {
        std::fprintf(stderr,
                     "diagnova middleware: the fault file is larger than 64 KiB; no faults\n");
        return;
    }
    std::ifstream file(m_file, std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto equals = line.find('=');
        Fault fault;
        const std::string name =
            equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
        // A line without an equals sign gets an empty name, which fails the first test, so the
        // value is not parsed.
        if (!isExportName(name) || !parseFault(trimmed(line.substr(equals + 1)), fault)) {
            std::fprintf(stderr, "diagnova middleware: fault file line %d skipped: %s\n", number,
                         ProviderText::printable(line).c_str());
            continue;
        }
        // If a function is listed twice, the later valid line wins.
        m_faults[name] = fault;
    }
}
