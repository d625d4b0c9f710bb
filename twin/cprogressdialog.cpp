/*
 * Lays a text label over a progress bar in one column and hands that column to the base dialog as
 * its content. The setters only pass values on to these two widgets, so the dialog itself holds no
 * progress state.
 */
#include "twin/cprogressdialog.h"

#include "app/base/appidentity.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CProgressDialog::CProgressDialog(QWidget* parent, int buttons)
    : CTwinDialog(APPLICATION_NAME, parent, true, buttons, false, false)
    , m_textLabel(new QLabel)
    , m_progressBar(new QProgressBar)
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

    setDialogWidget(content);
    setFixedWidth(350);
}

void CProgressDialog::setMaxProgress(int nMaxProgress)
{
    m_progressBar->setMaximum(nMaxProgress);
}

// Set the maximum first: QProgressBar ignores a value outside its range, so with a maximum of 50 a
// call with 60 leaves the bar where it was.
void CProgressDialog::setProgress(int nProgress)
{
    m_progressBar->setValue(nProgress);
    update();
}

void CProgressDialog::setActionTitle(QString sActionTitle)
{
    m_textLabel->setText(sActionTitle);
    update();
}
