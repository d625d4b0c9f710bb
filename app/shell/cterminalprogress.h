#pragma once

#include <QObject>
#include <QString>

#include <cstdio>

/** A progress bar drawn on one line of a terminal: the running step's title, a bar and the
 *  percentage, redrawn in place. It draws only when its stream is a terminal, so that a
 *  script's log or a pipe gets no control characters. Lives on the main thread; the
 *  processor's queued signals reach its slots there. The stream is not owned. */
class CTerminalProgress : public QObject
{
    Q_OBJECT

public:
    /** Draws on \a stream when it is a terminal; \a maximum is the step that means done. */
    CTerminalProgress(std::FILE* stream, int maximum);
    ~CTerminalProgress() override;

    /** Whether anything is drawn. */
    bool isShown() const { return m_shown; }
    /** Removes the line, so that messages after it start on a clean one. */
    void finish();

    /** The line for \a title at \a step of \a maximum, at most 79 characters. */
    static QString line(const QString& title, int step, int maximum);

public Q_SLOTS:
    void setProgress(int nProgress);
    void setActionTitle(const QString& sActionTitle);

private:
    void draw();

    std::FILE* m_stream;
    int m_maximum;
    int m_step = 0;
    QString m_title;
    bool m_shown = false;
    int m_drawnLength = 0;
};
