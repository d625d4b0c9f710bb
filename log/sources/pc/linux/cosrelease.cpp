/*
 * Reads KEY=value lines into a hash and makes a display name from them. read() tries two places in
 * turn through readFile(), which empties the hash first and keeps a line only when isKey() and
 * parseValue() both accept it. A reading that ends in an error empties the hash again, so values
 * of two files are never mixed and half a file is never used.
 */
#include "log/sources/pc/linux/cosrelease.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/csystemroot.h"

namespace {

// Keys are upper-case letters, digits and underscores.
bool isKey(const QByteArray& key)
{
    if (key.isEmpty())
        return false;
    for (const char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

bool COsRelease::parseValue(const QByteArray& text, QString& value)
{
    const QByteArray trimmed = text.trimmed();
    // An empty right-hand side is accepted as an empty value; the test for it also has to come
    // before front(), which needs at least one character.
    if (trimmed.isEmpty() || (trimmed.front() != '"' && trimmed.front() != '\'')) {
        // Bare values have no blanks or quotes.
        if (trimmed.contains(' ') || trimmed.contains('"') || trimmed.contains('\''))
            return false;
        value = QString::fromUtf8(trimmed);
        return true;
    }
    const char quote = trimmed.front();
    QByteArray out;
    qsizetype i = 1;
    // The loop leaves i on the closing quote, or at the size when there is none. Only the last
    // index is accepted below: for "ab" in quotes, four characters, i has to be 3.
    for (; i < trimmed.size(); ++i) {
        const char c = trimmed.at(i);
        if (c == quote)
            break;
        // Only double quotes know escapes: "a\"b" gives a"b, while in single quotes the backslash
        // stays as it is.
        if (c == '\\' && quote == '"' && i + 1 < trimmed.size()) {
            out += trimmed.at(++i);
            continue;
        }
        out += c;
    }
    // Nothing may follow the closing quote.
    if (i != trimmed.size() - 1)
        return false;
    value = QString::fromUtf8(out);
    return true;
}

bool COsRelease::readFile(const QString& path)
{
    m_values.clear();
    CBoundedFile file(path, MaxBytes);
    if (!file.open())
        return false;
    QByteArray line;
    for (CBoundedFile::LineResult result; (result = file.readLine(line)) != CBoundedFile::End;) {
        if (result != CBoundedFile::Line)
            continue;
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const qsizetype equals = trimmed.indexOf('=');
        // Skips lines without an equals sign (-1) and those with nothing before it (0).
        if (equals <= 0)
            continue;
        const QByteArray key = trimmed.left(equals);
        QString value;
        // When a key comes twice, the later valid line wins.
        if (isKey(key) && parseValue(trimmed.mid(equals + 1), value))
            m_values.insert(QString::fromLatin1(key), value);
    }
    if (file.status() != CBoundedFile::Ok) {
        m_values.clear();
        return false;
    }
    return true;
}

bool COsRelease::read(const CSystemRoot& system)
{
    // The second file is read whenever the first fails, also when that is too large or unreadable.
    // A first file that can be read but holds no usable line still counts as success.
    return readFile(system.filePath(QStringLiteral("/etc/os-release"))) ||
           readFile(system.filePath(QStringLiteral("/usr/lib/os-release")));
}

QString COsRelease::prettyName() const
{
    const QString pretty = value(QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    QString name = value(QStringLiteral("NAME"));
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    // NAME "Example" with VERSION "12" gives "Example 12"; a value that is present but empty is
    // treated as missing.
    const QString version = value(QStringLiteral("VERSION"));
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}
