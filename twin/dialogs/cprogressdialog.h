#pragma once

#include "twin/dialogs/ctwindialog.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QTimer;

/** A dialog with a two-line text and a progress bar, titled with the application name. While
 *  the bar stands still for a few seconds a line below it counts the seconds and the pointer
 *  shows it is busy, so a slow phone is not taken for a hung program. Main thread only. */
class CProgressDialog : public CTwinDialog
{
    Q_OBJECT

public:
    CProgressDialog(QWidget* parent, int buttons);

    QLabel* textLabel() const { return m_textLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }
    /** The line that counts the seconds the bar stands still; hidden while it moves. */
    QLabel* waitLabel() const { return m_waitLabel; }
    /** How long the bar may stand still before the wait line shows (3 s unless set). */
    void setQuietTime(int msecs);

public Q_SLOTS:
    void setMaxProgress(int nMaxProgress);
    void setProgress(int nProgress);
    void setActionTitle(QString sActionTitle);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showWaiting();

    QLabel* m_textLabel;
    QProgressBar* m_progressBar;
    QLabel* m_waitLabel;
    QTimer* m_waitTimer;
    QElapsedTimer m_sinceProgress;
    int m_quietMs = 3000;
};
