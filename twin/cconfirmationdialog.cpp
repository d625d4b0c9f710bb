/*
 * Builds a dialog around one word-wrapped label, which the constructor hands to setDialogWidget()
 * and setText() fills.
 */
#include "twin/cconfirmationdialog.h"

#include "app/base/appidentity.h"

#include <QLabel>

CConfirmationDialog::CConfirmationDialog(QWidget* parent, int buttons)
    : CTwinDialog(APPLICATION_NAME, parent, true, buttons, false, true)
    , m_textLabel(new QLabel)
{
    m_textLabel->setObjectName(QStringLiteral("dialogText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setDialogWidget(m_textLabel);
    // The fixed width makes a longer text wrap and grow downwards instead of sideways.
    setFixedWidth(350);
}

void CConfirmationDialog::setText(const QString& text)
{
    m_textLabel->setText(text);
}
