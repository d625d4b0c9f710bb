#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

/** Answers the program's modal messages and questions (CConfirmationDialog) as they appear,
 *  in the order given, and keeps their texts; for tests that drive a flow that stops on them. */
class CDialogAnswerer : public QObject
{
public:
    CDialogAnswerer();

    /** The next message that appears is accepted (OK, Yes) or rejected (Cancel, No). */
    void push(bool accept) { m_answers.append(accept); }
    /** Every answer given. */
    bool done() const { return m_answers.isEmpty(); }
    QStringList texts() const { return m_texts; }
    /** Whether every message showed the whole of its wrapped text. */
    bool allTextsFit() const { return m_allFit; }

private:
    void answer();

    QTimer m_timer;
    QList<bool> m_answers;
    QStringList m_texts;
    bool m_allFit = true;
};
