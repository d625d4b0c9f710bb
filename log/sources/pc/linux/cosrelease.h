#pragma once

#include <QHash>
#include <QString>

class CSystemRoot;

/** The operating system identification of os-release(5): /etc/os-release, or
 *  /usr/lib/os-release when that is missing. Lines are KEY=value, the value bare or in
 *  single or double quotes with backslash escapes; comments, blank and damaged lines are
 *  skipped. Plain value object. */
class COsRelease
{
public:
    /** A real file is a few hundred bytes; a larger one is not read. */
    static constexpr qint64 MaxBytes = 64 * 1024;

    /** Reads the file of \a system; false when neither file can be read. */
    bool read(const CSystemRoot& system);
    /** Reads the file at \a path; false when it cannot be read. */
    bool readFile(const QString& path);

    /** The value of \a key ("PRETTY_NAME", "VERSION_ID"); empty when not given. */
    QString value(const QString& key) const { return m_values.value(key); }
    /** The system's name for people: PRETTY_NAME, else NAME and VERSION, else "Linux", as
     *  os-release(5) has it. */
    QString prettyName() const;

    /** The value of one line's right-hand side, unquoted; false when it is damaged. */
    static bool parseValue(const QByteArray& text, QString& value);

private:
    QHash<QString, QString> m_values;
};
