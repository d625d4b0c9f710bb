/*
 * Folds case one UTF-16 unit at a time. The comparison and the key builder both go through
 * foldCase, so two texts compare equal exactly when their folded forms are identical.
 */
#include "platform/unicodetext.h"

namespace Platform {

namespace {

char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    // Latin-1 capitals À..Þ, except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    return c;
}

} // namespace

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // Folding keeps the length, so texts of different lengths cannot match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

std::u16string foldedCase(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        c = foldCase(c);
    return folded;
}

} // namespace Platform
