#pragma once

#include "twin/ctwindialog.h"

class QLabel;
class QProgressBar;

/** A dialog with a two-line text and a progress bar, titled with the application name. */
class CProgressDialog : public CTwinDialog
{
    Q_OBJECT

public:
    CProgressDialog(QWidget* parent, int buttons);

    QLabel* textLabel() const { return m_textLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }

public Q_SLOTS:
    void setMaxProgress(int nMaxProgress);
    void setProgress(int nProgress);
    void setActionTitle(QString sActionTitle);

private:
    QLabel* m_textLabel;
    QProgressBar* m_progressBar;
};
