#pragma once

#include "platform/registry.h"

#include <QString>

/** A key of the machine-wide registry opened for reading, closed again when the object goes,
 *  so that no path of a handler leaves a key open. */
class CRegistryKey
{
public:
    CRegistryKey() = default;
    ~CRegistryKey();

    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    /** Opens \a path (below HKEY_LOCAL_MACHINE); a key open before is closed first. */
    bool open(const QString& path);
    bool isOpen() const { return m_registry != nullptr; }
    void close();

    /** Reads the value \a name, as a buffer of \a maxBytes bytes would take it: a larger
     *  value counts as not read. */
    bool read(const QString& name, std::size_t maxBytes, Platform::RegistryValue& value) const;
    /** Reads the value \a name as a wide-character text cut at its first zero, whatever its
     *  type. */
    bool readText(const QString& name, std::size_t maxBytes, QString& text) const;
    /** Name of the sub-key number \a index, as a buffer of \a maxLength characters (with the
     *  terminating zero) would take it: a longer name counts as a failed read. */
    Platform::RegistryEnumResult subKeyName(std::uint32_t index, std::size_t maxLength,
                                            QString& name) const;

    /** The data of \a value as a wide-character text up to its first zero. */
    static QString textOf(const Platform::RegistryValue& value);

private:
    Platform::IRegistry* m_registry = nullptr;
    Platform::RegistryKey m_key = 0;
};
