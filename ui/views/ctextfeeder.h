#pragma once

#include <QString>
#include <QStringView>

/** Hands a long text over in pieces that end at line ends, so that a text box can take it a
 *  little at a time and the window stays responsive. Each piece after the first begins with
 *  the line feed that ended the one before: the pieces joined are the text. */
class CTextFeeder
{
public:
    /** Starts over with \a text (shared, not copied). */
    void reset(const QString& text);

    bool atEnd() const { return m_position >= m_text.size(); }
    /** The characters handed over so far. */
    qsizetype position() const { return m_position; }
    const QString& text() const { return m_text; }

    /** The next piece, about \a size characters long (more when a line is longer, to its
     *  end); empty at the end. */
    QStringView next(qsizetype size);

private:
    QString m_text;
    qsizetype m_position = 0;
};
