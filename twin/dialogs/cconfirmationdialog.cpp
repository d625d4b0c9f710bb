/*
 * Shows one message label as the dialog's content and, once a check box is asked for, swaps it for
 * a container holding both. The label is the same object before and after the swap, so setText()
 * works in either state.
 */
#include "twin/dialogs/cconfirmationdialog.h"

#include "base/core/appidentity.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

CConfirmationDialog::CConfirmationDialog(QWidget* parent, int buttons)
    : CTwinDialog(APPLICATION_NAME, parent, true, buttons, false, true)
    , m_textLabel(new QLabel)
{
    m_textLabel->setObjectName(QStringLiteral("dialogText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setDialogWidget(m_textLabel);
    setFixedWidth(350);
}

void CConfirmationDialog::setText(const QString& text)
{
    m_textLabel->setText(text);
}

void CConfirmationDialog::setCheckBoxText(const QString& text)
{
    if (!m_checkBox) {
        // The message and the box below it take the message's place.
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        // Adding the label to this layout makes it a child of body, so it moves along when body
        // takes its place in the dialog.
        layout->addWidget(m_textLabel);
        m_checkBox = new QCheckBox(body);
        // The body's dark text on the light body, as the message.
        m_checkBox->setObjectName(QStringLiteral("dialogText"));
        layout->addWidget(m_checkBox);
        setDialogWidget(body);
    }
    m_checkBox->setText(text);
}

bool CConfirmationDialog::isChecked() const
{
    // Without a check box the answer is false.
    return m_checkBox && m_checkBox->isChecked();
}
