#pragma once

#include <QString>

class CFindable;

/** Where a search in one view stands: the text looked for, the entry found last and how the
 *  last step ended. A new text finds its first entry from the start; next and previous go on
 *  from the entry found last and wrap round at either end. Main thread only; the view is not
 *  kept, each step is given the one to search. */
class CFindState
{
public:
    enum Outcome
    {
        NoText,         // nothing to look for
        Found,          // found without passing an end
        WrappedToStart, // went past the end and found again from the start
        WrappedToEnd,   // went past the start and found again from the end
        NotFound        // the text is nowhere
    };

    /** Looks for \a text from the first entry of \a target. */
    Outcome setText(const QString& text, CFindable& target);
    /** The next entry that holds the text, after the one found last. */
    Outcome next(CFindable& target);
    /** The previous entry that holds the text, before the one found last. */
    Outcome previous(CFindable& target);
    /** Forgets the entry found last (another view is searched now); the text stays. */
    void reset();

    QString text() const { return m_text; }
    /** The entry found last, -1 when none. */
    qsizetype current() const { return m_current; }
    Outcome outcome() const { return m_outcome; }

private:
    Outcome step(CFindable& target, bool forward);
    Outcome finish(CFindable& target, qsizetype found, Outcome outcome);

    QString m_text;
    qsizetype m_current = -1;
    quint64 m_generation = 0;
    Outcome m_outcome = NoText;
};
