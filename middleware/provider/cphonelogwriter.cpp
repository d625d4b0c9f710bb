/*
 * Builds the log body as text while sections and items come in, with m_depth giving both the
 * indentation and the number of sections still open. document() wraps that body in the fixed
 * header and footer and closes the open sections in its copy only, so writing can go on
 * afterwards.
 */
#include "middleware/provider/cphonelogwriter.h"

#include "platform/native/nativetext.h"

namespace {

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// \a text escaped for an attribute or element text, cut at \a limit characters.
std::string escaped(const std::u16string& text, std::size_t limit)
{
    // The limit counts kept characters before escaping, so a cut never splits an entity or a
    // surrogate pair; 4096 ampersands still give 20480 bytes.
    std::u16string kept;
    kept.reserve(text.size() < limit ? text.size() : limit);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < limit; ++i) {
        char32_t c = text[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone surrogate
            // keeps its own value and allowedInXml() drops it.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        if (allowedInXml(c)) {
            kept.append(text, i, units);
            ++characters;
        }
        i += units - 1;
    }
    std::string out;
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above.
    for (const char c : Platform::toUtf8(kept)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

void CPhoneLogWriter::indent()
{
    m_body.append(2 * (m_depth + 2), ' ');
}

void CPhoneLogWriter::beginSection(const std::u16string& name)
{
    indent();
    m_body += "<logsection name=\"" + escaped(name, MaxValueSize) + "\">\n";
    ++m_depth;
}

void CPhoneLogWriter::endSection()
{
    if (m_depth == 0) {
        return;
    }
    --m_depth;
    indent();
    m_body += "</logsection>\n";
}

void CPhoneLogWriter::item(const std::u16string& name, const std::u16string& value)
{
    if (m_items >= MaxItems) {
        return;
    }
    ++m_items;
    indent();
    m_body += "<logitem name=\"" + escaped(name, MaxValueSize) + "\">" +
              escaped(value, MaxValueSize) + "</logitem>\n";
}

std::vector<std::uint8_t> CPhoneLogWriter::document() const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<diagnovalog>\n"
                       "  <origin id=\"Diagnova\">\n";
    text += m_body;
    // Innermost first: at depth 2 the first closing tag gets 6 spaces, as its opening tag did.
    for (std::size_t depth = m_depth; depth > 0; --depth) {
        text.append(2 * (depth + 1), ' ');
        text += "</logsection>\n";
    }
    text += "  </origin>\n</diagnovalog>\n";
    return std::vector<std::uint8_t>(text.begin(), text.end());
}
