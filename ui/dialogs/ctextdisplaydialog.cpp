/*
 * Puts a text into a read-only box in a resizable dialog that has OK as its only button; the text
 * is set as plain text, so markup inside a log value shows literally.
 */
#include "ui/dialogs/ctextdisplaydialog.h"

#include "base/core/appidentity.h"

#include <QTextEdit>

CTextDisplayDialog::CTextDisplayDialog(const QString& text, QWidget* parent)
    : CTwinDialog(APPLICATION_NAME, parent, true, ButtonOk, true, true)
    , m_textBox(new QTextEdit)
{
    m_textBox->setObjectName(QStringLiteral("textDisplay"));
    m_textBox->setReadOnly(true);
    m_textBox->setWordWrapMode(QTextOption::ManualWrap);
    m_textBox->setFrameShape(QFrame::Box);
    m_textBox->setFrameShadow(QFrame::Plain);
    m_textBox->setMinimumSize(300, 200);
    m_textBox->setPlainText(text);
    setDialogWidget(m_textBox);
    resize(500, 400);
}
