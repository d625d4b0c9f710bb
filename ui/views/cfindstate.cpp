/*
 * Moves a search through the entries of the view given to each call. next() and previous() share
 * step(), which chooses where to start looking and whether to wrap. Searches for a text end in
 * finish(), which records the entry and the outcome and has the view show or clear its mark.
 */
#include "ui/views/cfindstate.h"

#include "ui/views/cfindable.h"

CFindState::Outcome CFindState::setText(const QString& text, CFindable& target)
{
    m_text = text;
    m_current = -1;
    m_generation = target.findGeneration();
    if (m_text.isEmpty()) {
        target.clearFoundEntry();
        return m_outcome = NoText;
    }
    return finish(target, target.findEntry(m_text, 0, true), Found);
}

CFindState::Outcome CFindState::next(CFindable& target)
{
    return step(target, true);
}

CFindState::Outcome CFindState::previous(CFindable& target)
{
    return step(target, false);
}

void CFindState::reset()
{
    m_current = -1;
    // With a text set the outcome goes back to Found, although no new search has run.
    m_outcome = m_text.isEmpty() ? NoText : Found;
}

CFindState::Outcome CFindState::step(CFindable& target, bool forward)
{
    if (m_text.isEmpty())
        return m_outcome = NoText;
    // Entries made anew since the last step: what was found last is gone.
    if (target.findGeneration() != m_generation) {
        // Without taking over the new generation, each later step would drop its entry and start
        // again from an end.
        m_generation = target.findGeneration();
        m_current = -1;
    }
    const qsizetype count = target.findEntryCount();
    if (count <= 0)
        return finish(target, -1, NotFound);
    if (m_current < 0 || m_current >= count) {
        // Nothing found yet: the first step starts at the start (or, going back, the end).
        return finish(target, target.findEntry(m_text, forward ? 0 : count - 1, forward), Found);
    }
    // With 10 entries and entry 9 current, going forward gives 10, which is out of range and falls
    // through to the wrap.
    const qsizetype from = forward ? m_current + 1 : m_current - 1;
    if (from >= 0 && from < count) {
        const qsizetype found = target.findEntry(m_text, from, forward);
        if (found >= 0)
            return finish(target, found, Found);
    }
    // The wrapped search starts from the far end and may reach the current entry again, so a sole
    // match is reported as wrapped.
    return finish(target, target.findEntry(m_text, forward ? 0 : count - 1, forward),
                  forward ? WrappedToStart : WrappedToEnd);
}

CFindState::Outcome CFindState::finish(CFindable& target, qsizetype found, Outcome outcome)
{
    // A failed search is NotFound, whatever outcome the caller passed.
    if (found < 0) {
        m_current = -1;
        target.clearFoundEntry();
        return m_outcome = NotFound;
    }
    m_current = found;
    target.showFoundEntry(found, m_text);
    return m_outcome = outcome;
}
