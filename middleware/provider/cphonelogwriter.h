#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** Writes a phone log in the device XML log format (origin "Diagnova", nested logsection and
 *  logitem elements) from what a phone answered, for phones without the companion
 *  application's own log. Texts are escaped, and characters XML cannot hold are left out, so
 *  whatever a phone answers gives a well-formed document. A value is cut at MaxValueSize
 *  characters, and items past MaxItems are dropped, so no answer makes the log huge. */
class CPhoneLogWriter
{
public:
    static constexpr std::size_t MaxValueSize = 4096;
    static constexpr std::size_t MaxItems = 4096;

    /** Opens a section inside the open one (or at the top). */
    void beginSection(const std::u16string& name);
    /** Closes the innermost open section; nothing when none is open. */
    void endSection();
    /** One item of the open section. */
    void item(const std::u16string& name, const std::u16string& value);

    /** The document as UTF-8, every open section closed. */
    std::vector<std::uint8_t> document() const;

private:
    void indent();

    std::string m_body;
    std::size_t m_depth = 0;
    std::size_t m_items = 0;
};
