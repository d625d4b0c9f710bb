#pragma once

#include <QString>

#include <memory>

/** A zero-terminated UTF-16 copy of a QString for one middleware call. The buffer is made when
 *  the object is created and freed with it, so it is released on every path of the caller. */
class CWideString
{
public:
    explicit CWideString(const QString& text);

    CWideString(const CWideString&) = delete;
    CWideString& operator=(const CWideString&) = delete;

    /** The buffer of length + 1 characters; never null. */
    const char16_t* data() const { return m_buffer.get(); }
    /** A writable view of the same buffer, for records whose name word is not const. */
    char16_t* writableData() { return m_buffer.get(); }

    /** Copies a wide string of the middleware; null gives an empty string. */
    static QString toQString(const char16_t* text);

private:
    std::unique_ptr<char16_t[]> m_buffer;
};
