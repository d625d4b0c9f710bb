#pragma once

#include <string>

/** What "pm install" printed. Without adb's shell protocol the command's exit status does not
 *  reach this computer, so only a line "Success" is success; anything else is a failure whose
 *  reason is the package manager's "Failure [...]" or "Error: ..." line, or else the output. */
class CAdbInstallOutcome
{
public:
    explicit CAdbInstallOutcome(const std::string& output);

    bool succeeded() const { return m_succeeded; }
    /** The reason of a failure, at most 512 bytes; empty on success. */
    const std::string& reason() const { return m_reason; }

private:
    bool m_succeeded = false;
    std::string m_reason;
};
