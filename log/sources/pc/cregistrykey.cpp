/*
 * Holds one open registry key and reads its values and sub-key names within size limits set by the
 * caller. A successful open() must come before the reads, which otherwise fail without touching
 * the registry. The registry pointer doubles as the mark of an open key, so it and the handle are
 * set and cleared together.
 */
#include "log/sources/pc/cregistrykey.h"

CRegistryKey::~CRegistryKey()
{
    close();
}

bool CRegistryKey::open(const QString& path)
{
    close();
    Platform::IRegistry& registry = Platform::registry();
    Platform::RegistryKey key = 0;
    if (!registry.openKey(path.toStdU16String(), key))
        return false;
    // The members are set only after the key opened, so a failed open() leaves the object closed,
    // not holding the former key.
    m_registry = &registry;
    m_key = key;
    return true;
}

void CRegistryKey::close()
{
    if (m_registry)
        m_registry->closeKey(m_key);
    m_registry = nullptr;
    m_key = 0;
}

bool CRegistryKey::read(const QString& name, std::size_t maxBytes,
                        Platform::RegistryValue& value) const
{
    if (!m_registry)
        return false;
    // Reading into a local leaves the caller's value unchanged on failure, also when the data was
    // read but is too large.
    Platform::RegistryValue read;
    if (!m_registry->queryValue(m_key, name.toStdU16String(), read) || read.data.size() > maxBytes)
        return false;
    value = std::move(read);
    return true;
}

bool CRegistryKey::readText(const QString& name, std::size_t maxBytes, QString& text) const
{
    Platform::RegistryValue value;
    if (!read(name, maxBytes, value))
        return false;
    text = textOf(value);
    return true;
}

Platform::RegistryEnumResult CRegistryKey::subKeyName(std::uint32_t index, std::size_t maxLength,
                                                      QString& name) const
{
    if (!m_registry)
        return Platform::RegistryEnumResult::Failed;
    std::u16string found;
    const Platform::RegistryEnumResult result =
        m_registry->enumerateSubKeyStatus(m_key, index, found);
    if (result != Platform::RegistryEnumResult::Found)
        return result;
    // The limit counts the terminating zero: with a maxLength of 256, a name of 255 characters
    // passes and one of 256 fails.
    if (found.size() >= maxLength)
        return Platform::RegistryEnumResult::Failed;
    name = QString::fromStdU16String(found);
    return result;
}

QString CRegistryKey::textOf(const Platform::RegistryValue& value)
{
    QString text;
    text.reserve(static_cast<qsizetype>(value.data.size() / 2));
    // Each character is two bytes, low byte first: 0x41 0x00 gives "A". An odd last byte is
    // ignored, and empty data gives an empty text.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
