/*
 * Shows a text and a progress bar, and watches for standstill while visible. Showing the dialog
 * starts a stopwatch and a repeating timer; each tick runs showWaiting(), which compares the
 * stopwatch with the quiet time. A changed value in setProgress() restarts the stopwatch and takes
 * the wait line and busy pointer away, as does hiding the dialog, which also stops the timer.
 */
#include "twin/dialogs/cprogressdialog.h"

#include "base/core/appidentity.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

CProgressDialog::CProgressDialog(QWidget* parent, int buttons)
    : CTwinDialog(APPLICATION_NAME, parent, true, buttons, false, false)
    , m_textLabel(new QLabel)
    , m_progressBar(new QProgressBar)
    , m_waitLabel(new QLabel)
    , m_waitTimer(new QTimer(this))
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_textLabel->setObjectName(QStringLiteral("dialogText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setText(tr("Please wait..."));
    // Room for two lines whatever the text, so the dialog never jumps.
    m_textLabel->setFixedHeight(2 * m_textLabel->sizeHint().height());
    layout->addWidget(m_textLabel);
    layout->addSpacing(30);
    m_progressBar->setMinimum(0);
    m_progressBar->setValue(0);
    layout->addWidget(m_progressBar);
    layout->addSpacing(4);
    m_waitLabel->setObjectName(QStringLiteral("dialogText"));
    // Its room is kept, so the dialog does not grow when it shows.
    QSizePolicy keep = m_waitLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_waitLabel->setSizePolicy(keep);
    m_waitLabel->hide();
    layout->addWidget(m_waitLabel);

    setDialogWidget(content);
    setFixedWidth(350);

    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &CProgressDialog::showWaiting);
}

void CProgressDialog::setQuietTime(int msecs)
{
    m_quietMs = qMax(0, msecs);
    // The check runs at least once a second, so the counted seconds keep up: 3000 ms gives a tick
    // of 1000, 200 gives 200, and 0 gives 10 rather than a timer that fires without pause.
    m_waitTimer->setInterval(qBound(10, m_quietMs, 1000));
}

void CProgressDialog::showEvent(QShowEvent* event)
{
    CTwinDialog::showEvent(event);
    // Time spent before the dialog was shown does not count as standstill.
    m_sinceProgress.start();
    m_waitTimer->start();
}

void CProgressDialog::hideEvent(QHideEvent* event)
{
    CTwinDialog::hideEvent(event);
    m_waitTimer->stop();
    m_waitLabel->hide();
    unsetCursor();
}

void CProgressDialog::showWaiting()
{
    const qint64 quiet = m_sinceProgress.elapsed();
    if (quiet < m_quietMs)
        return;
    // Whole seconds, rounded down: 3999 ms reads as 3 s.
    m_waitLabel->setText(tr("Still working, no progress for %1 s").arg(quiet / 1000));
    m_waitLabel->show();
    setCursor(Qt::BusyCursor);
}

void CProgressDialog::setMaxProgress(int nMaxProgress)
{
    m_progressBar->setMaximum(nMaxProgress);
}

void CProgressDialog::setProgress(int nProgress)
{
    // Reporting the same value again is no progress; the stopwatch runs on, so a caller that
    // repeats its position cannot hide a standstill.
    if (nProgress != m_progressBar->value()) {
        m_sinceProgress.start();
        m_waitLabel->hide();
        unsetCursor();
    }
    m_progressBar->setValue(nProgress);
    update();
}

void CProgressDialog::setActionTitle(QString sActionTitle)
{
    m_textLabel->setText(sActionTitle);
    update();
}
