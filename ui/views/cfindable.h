#pragma once

#include <QtGlobal>

class QString;

/** What a view offers to a search: entries numbered from 0 in reading order (rows of an item
 *  view, characters of a document), a way to look for a text among them, and a way to show
 *  the entry found. The generation changes whenever the entries are made anew, so that a
 *  search can tell that the entry it found last is gone. */
class CFindable
{
public:
    /** The number of entries; 0 when the view shows nothing to search. */
    virtual qsizetype findEntryCount() const = 0;
    /** The first entry at or after \a from (\a forward) or at or before \a from (backward)
     *  that holds \a text, letter case aside; -1 when there is none. */
    virtual qsizetype findEntry(const QString& text, qsizetype from, bool forward) const = 0;
    /** Shows entry \a index (found for \a text) and marks it. */
    virtual void showFoundEntry(qsizetype index, const QString& text) = 0;
    /** Takes the mark of what was found away: the text is nowhere now. */
    virtual void clearFoundEntry() = 0;
    /** Counts up each time the entries are made anew. */
    virtual quint64 findGeneration() const = 0;

protected:
    // Views are owned by their widget parents, never deleted through this interface.
    ~CFindable() = default;
};
