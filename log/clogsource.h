#pragma once

#include "log/clogretriever.h"

#include <QString>

class CLogContent;

/** Base of the log sources: owns the source's content for the source's whole life, and its
 *  display title. A run starts with setValid(false), replaces the payload, reports steps 1 to
 *  stepCount() and ends with setValid(true) or a status code.
 *
 *  Stand-in content: the retrieval thread hands each source a content of its own for one run
 *  (setThreadContent), so retrieve() fills that stand-in, never the content the views show.
 *  The thread puts the stand-in's state into the real content only when the run is still
 *  wanted as the source returns; an abandoned source can finish (and release its locks)
 *  without anyone seeing what it still writes.
 *
 *  Threads: the object lives on the main thread; retrieve() runs on the retrieval thread (or,
 *  for the PC and updater logs at start-up, on the main thread). setStep() may be called on
 *  either: a source's own steps go out on the retrieval thread, steps made from a read
 *  percentage on the main thread (see CMcLogSource). No lock of its own; the content is read
 *  by others only while no run fills it. */
class CLogSource : public CLogRetriever
{
public:
    CLogSource(const QString& title, bool structured);
    ~CLogSource() override;

    /** The content; the same object for the source's whole life, never null. On a thread that
     *  was given a stand-in (setThreadContent) this source answers with the stand-in instead,
     *  so retrieve() reaches its content through this call, never through a kept pointer. */
    CLogContent* content() const;
    QString title() const { return m_title; }
    bool isStructured() const { return m_structured; }

    /** Sets the content's status from the log status table. */
    void setLogStatus(int code);

    /** Makes content() return \a standIn for this source on the calling thread only, until it
     *  is called again with null; other threads keep seeing the real content. A run that may
     *  be abandoned fills the stand-in, and its owner decides whether the result is kept. */
    void setThreadContent(CLogContent* standIn);

private:
    QString m_title;
    bool m_structured;
    CLogContent* m_content;
};
