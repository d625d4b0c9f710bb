/*
 * Runs a state machine over a document that arrives in pieces and stops at the first start tag
 * that breaks a limit. scan() settles the character width from the first piece, then passes units
 * to scanUnit(), which moves m_state; for single bytes it first skips stretches that hold no mark
 * of interest. The position lives in members, so a tag, a quoted value or a two-byte unit may be
 * cut between pieces. Pieces must therefore come in document order, one scanner to a document.
 */
#include "log/sources/mobile/cmclogmarkupscanner.h"

#include <cstring>

namespace {

const QByteArray CommentOpen = QByteArrayLiteral("--");
const QByteArray CDataOpen = QByteArrayLiteral("[CDATA[");

// These are the characters to which the StartTag state reacts outside quotes. A new one handled
// there must be added here too, or the byte loop would skip over it.
bool isTagMark(char c)
{
    return c == '>' || c == '"' || c == '\'' || c == '=';
}

} // namespace

CMcLogMarkupScanner::CMcLogMarkupScanner(qsizetype maxStartTagSize, int maxAttributes)
    : m_maxStartTagSize(maxStartTagSize)
    , m_maxAttributes(maxAttributes)
{
}

// Reads two bytes without checking the size, so the caller must make sure they exist. The bytes 3C
// 00 are a little-endian "<" and give width 2, 00 3C gives 3.
void CMcLogMarkupScanner::chooseWidth(QByteArrayView piece)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(piece.at(i)); };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0))
        m_width = 2;
    else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) == '<'))
        m_width = 3;
    else
        m_width = 1;
}

bool CMcLogMarkupScanner::scan(QByteArrayView piece)
{
    if (m_failed)
        return false;
    if (m_width == 0) {
        if (piece.size() < 2)
            m_width = 1;
        else
            chooseWidth(piece);
    }
    const char* data = piece.data();
    const qsizetype size = piece.size();
    if (m_width == 1) {
        for (qsizetype i = 0; i < size; ++i) {
            if (m_state == State::Text) {
                // Text is most of a log: jump to the next markup.
                const void* next = std::memchr(data + i, '<', size_t(size - i));
                if (!next)
                    break;
                // i now stands on the "<" itself, which scanUnit() below takes to enter Open.
                i = static_cast<const char*>(next) - data;
            } else if (m_state == State::StartTag && m_quote) {
                // A quoted value ends only at its own quote.
                const void* end = std::memchr(data + i, char(m_quote), size_t(size - i));
                const qsizetype stop = end ? static_cast<const char*>(end) - data : size;
                // The closing quote is not counted here, since scanUnit() adds it when it ends the
                // value.
                m_tagSize += stop - i;
                i = stop;
                if (i == size) {
                    // The piece ended inside the value, so scanUnit() and its limit check are not
                    // reached; without this test a long value would pass piece after piece.
                    if (m_tagSize > m_maxStartTagSize)
                        return fail(QStringLiteral("a start tag longer than %1 characters")
                                        .arg(m_maxStartTagSize));
                    break;
                }
            } else if (m_state == State::StartTag) {
                // Names and blanks between the marks that matter, counted in one go.
                const qsizetype start = i;
                while (i < size && !isTagMark(data[i]))
                    ++i;
                m_tagSize += i - start;
                if (i == size) {
                    if (m_tagSize > m_maxStartTagSize)
                        return fail(QStringLiteral("a start tag longer than %1 characters")
                                        .arg(m_maxStartTagSize));
                    break;
                }
            }
            // The cast keeps bytes from 0x80 up from being sign-extended, where char is signed,
            // into unrelated 16-bit units.
            if (!scanUnit(static_cast<unsigned char>(data[i])))
                return false;
        }
        return true;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        // The first byte of a pair waits in a member, so a pair split between two pieces is still
        // joined.
        if (!m_oddByteHeld) {
            m_oddByte = byte;
            m_oddByteHeld = true;
            continue;
        }
        m_oddByteHeld = false;
        const char16_t unit =
            m_width == 2 ? char16_t(m_oddByte | (byte << 8)) : char16_t((m_oddByte << 8) | byte);
        if (!scanUnit(unit))
            return false;
    }
    return true;
}

bool CMcLogMarkupScanner::fail(const QString& why)
{
    m_errorString = why;
    m_failed = true;
    return false;
}

bool CMcLogMarkupScanner::scanUnit(char16_t unit)
{
    switch (m_state) {
    case State::Text:
        if (unit == u'<')
            m_state = State::Open;
        break;
    case State::Open:
        if (unit == u'/') {
            m_state = State::EndTag;
        } else if (unit == u'?') {
            m_state = State::Instruction;
            m_repeated = 0;
        } else if (unit == u'!') {
            m_state = State::Bang;
            m_bang.clear();
        } else {
            m_state = State::StartTag;
            m_quote = 0;
            // Counts the "<" and the first name character, both already consumed. The tag <a
            // b="c"> thus ends at 9, its full length.
            m_tagSize = 2;
            m_attributes = 0;
            if (unit == u'>')
                m_state = State::Text;
        }
        break;
    case State::Bang: {
        m_bang.append(unit < 0x80 ? char(unit) : '?');
        if (m_bang == CommentOpen) {
            m_state = State::Comment;
            // Starts at zero so that the opening hyphens do not count towards the closing ones:
            // "<!-->" leaves the comment open.
            m_repeated = 0;
        } else if (m_bang == CDataOpen) {
            m_state = State::CData;
            m_repeated = 0;
        } else if (!CommentOpen.startsWith(m_bang) && !CDataOpen.startsWith(m_bang)) {
            m_state = State::Declaration;
            m_quote = 0;
            m_bracketDepth = 0;
            // The characters gathered so far may matter to the declaration and are replayed: in
            // "<!>" the ">" must end it at once, and in "<![x" the "[" must raise the depth to 1.
            const QByteArray seen = m_bang;
            for (const char c : seen)
                declarationUnit(char16_t(static_cast<unsigned char>(c)));
        }
        break;
    }
    case State::StartTag:
        ++m_tagSize;
        // Inside quotes only the matching quote counts, so a ">" or "=" in a value neither ends
        // the tag nor adds an attribute.
        if (m_quote) {
            if (unit == m_quote)
                m_quote = 0;
        } else if (unit == u'"' || unit == u'\'') {
            m_quote = unit;
        } else if (unit == u'=') {
            ++m_attributes;
        } else if (unit == u'>') {
            m_state = State::Text;
        }
        // Checked after the unit is handled, so the closing ">" counts too; a tag of exactly the
        // maximum size still passes.
        if (m_tagSize > m_maxStartTagSize) {
            m_errorString =
                QStringLiteral("a start tag longer than %1 characters").arg(m_maxStartTagSize);
            m_failed = true;
        } else if (m_attributes > m_maxAttributes) {
            m_errorString =
                QStringLiteral("a start tag with more than %1 attributes").arg(m_maxAttributes);
            m_failed = true;
        }
        return !m_failed;
    case State::EndTag:
        if (unit == u'>')
            m_state = State::Text;
        break;
    case State::Comment:
        // Tested before the count is updated, because ">" itself resets it. Further hyphens only
        // raise the count, so "--->" closes the comment as well.
        if (unit == u'>' && m_repeated >= 2)
            m_state = State::Text;
        m_repeated = unit == u'-' ? m_repeated + 1 : 0;
        break;
    case State::CData:
        if (unit == u'>' && m_repeated >= 2)
            m_state = State::Text;
        m_repeated = unit == u']' ? m_repeated + 1 : 0;
        break;
    case State::Instruction:
        // One "?" directly before the ">" is enough, but not the opening one, as the count starts
        // at zero: "<?>" stays open.
        if (unit == u'>' && m_repeated >= 1)
            m_state = State::Text;
        m_repeated = unit == u'?' ? 1 : 0;
        break;
    case State::Declaration:
        declarationUnit(unit);
        break;
    }
    return true;
}

void CMcLogMarkupScanner::declarationUnit(char16_t unit)
{
    // A document type declaration holds an internal subset in brackets, whose declarations
    // end with ">" too; only the ">" after the subset ends the declaration.
    if (m_quote) {
        // Brackets and ">" inside a quoted value are passed over, so an entity's text cannot shift
        // the depth or end the declaration.
        if (unit == m_quote)
            m_quote = 0;
    } else if (unit == u'"' || unit == u'\'') {
        m_quote = unit;
    } else if (unit == u'[') {
        ++m_bracketDepth;
    } else if (unit == u']') {
        --m_bracketDepth;
    } else if (unit == u'>' && m_bracketDepth <= 0) {
        m_state = State::Text;
    }
}
