#include "ui/views/clogdocumentview.h"

#include "log/clogcontent.h"

#include <QTextEdit>

CLogDocumentView::CLogDocumentView(QWidget* parent)
    : CLogView(parent)
    , m_textEdit(new QTextEdit)
{
    m_textEdit->setObjectName(QStringLiteral("logDocumentContent"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setFrameShadow(QFrame::Plain);
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addWidget(m_textEdit);
}

void CLogDocumentView::rebuildContent()
{
    const QString* document = logContent() ? logContent()->document() : nullptr;
    m_textEdit->setText(document ? *document : QString());
}
