#pragma once

#include <QList>
#include <QString>

/** Finds a text in other texts, letter case aside, as QString::contains() with
 *  Qt::CaseInsensitive does, but fast over very many short texts (a search through every row
 *  of a large log): the text looked for is folded once, and plain ASCII and Latin-1 letters
 *  are folded by a table instead of the Unicode tables. */
class CTextMatcher
{
public:
    explicit CTextMatcher(const QString& text);

    bool isEmpty() const { return m_text.isEmpty(); }
    bool foundIn(QStringView haystack) const;
    bool foundIn(QLatin1StringView haystack) const;

private:
    template <typename Char>
    qsizetype search(const Char* data, qsizetype size) const;

    QString m_text;
    QList<char16_t> m_folded;
    // A text with surrogate pairs is left to Qt's own search, which folds them whole.
    bool m_plain = true;
};
