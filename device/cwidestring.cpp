/*
 * Converts between QString and zero-terminated UTF-16; the extra character holds the terminator,
 * so even empty text gets a buffer.
 */
#include "device/cwidestring.h"

#include <algorithm>

CWideString::CWideString(const QString& text)
    : m_buffer(new char16_t[std::size_t(text.size()) + 1])
{
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), m_buffer.get());
    m_buffer[std::size_t(text.size())] = u'\0';
}

QString CWideString::toQString(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}
