/*
 * Passes a stored text on at each click: the button's own clicked signal runs
 * requestDisplayText(), which emits the whole text unchanged.
 */
#include "ui/controls/ctextdisplaybutton.h"

CTextDisplayButton::CTextDisplayButton(const QString& text, QWidget* parent)
    : QPushButton(tr("..."), parent)
    , m_text(text)
{
    setFixedSize(30, 20);
    setToolTip(tr("Click to view log content"));
    setObjectName(QStringLiteral("textDisplayButton"));
    connect(this, &QPushButton::clicked, this, &CTextDisplayButton::requestDisplayText);
}

void CTextDisplayButton::requestDisplayText()
{
    emit displayTextRequested(m_text);
}
