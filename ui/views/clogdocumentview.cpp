#include "ui/views/clogdocumentview.h"

#include "log/clogcontent.h"
#include "ui/views/logcopytext.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

CLogDocumentView::CLogDocumentView(QWidget* parent)
    : CLogView(parent)
    , m_textEdit(new QTextEdit)
    , m_copyLogAction(
          new QAction(QCoreApplication::translate("QObject", "Copy whole log as text"), this))
{
    m_textEdit->setObjectName(QStringLiteral("logDocumentContent"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setFrameShadow(QFrame::Plain);
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_textEdit, &QWidget::customContextMenuRequested, m_textEdit,
                     [this](const QPoint& pos) { showTextMenu(pos); });
    QObject::connect(m_copyLogAction, &QAction::triggered, m_textEdit, [this] { copyWholeLog(); });
    addWidget(m_textEdit);
    // Keys given to the view (Ctrl+C after a search) go to its text.
    setFocusProxy(m_textEdit);
}

void CLogDocumentView::rebuildContent()
{
    const QString* document = logContent() ? logContent()->document() : nullptr;
    m_textEdit->setText(document ? *document : QString());
}

qsizetype CLogDocumentView::findEntryCount() const
{
    return currentIndex() == ContentPage ? m_textEdit->document()->characterCount() : 0;
}

qsizetype CLogDocumentView::findEntry(const QString& text, qsizetype from, bool forward) const
{
    if (currentIndex() != ContentPage || text.isEmpty() || from < 0)
        return -1;
    const QTextDocument* document = m_textEdit->document();
    // Going back, the document looks before the position it is given; the entry at the
    // position itself counts too.
    const QTextCursor found =
        forward ? document->find(text, static_cast<int>(from))
                : document->find(text, static_cast<int>(from) + 1, QTextDocument::FindBackward);
    return found.isNull() ? -1 : found.selectionStart();
}

void CLogDocumentView::showFoundEntry(qsizetype index, const QString& text)
{
    const QTextCursor found = m_textEdit->document()->find(text, static_cast<int>(index));
    if (found.isNull())
        return;
    m_textEdit->setTextCursor(found);
    m_textEdit->ensureCursorVisible();
}

void CLogDocumentView::clearFoundEntry()
{
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.clearSelection();
    m_textEdit->setTextCursor(cursor);
}

void CLogDocumentView::copyWholeLog()
{
    if (logContent())
        QGuiApplication::clipboard()->setText(LogCopyText::wholeLog(*logContent()));
}

void CLogDocumentView::showTextMenu(const QPoint& pos)
{
    // The text box's own entries (copy the selection, select all), then the whole log.
    const std::unique_ptr<QMenu> menu(m_textEdit->createStandardContextMenu(pos));
    menu->addSeparator();
    menu->addAction(m_copyLogAction);
    menu->exec(m_textEdit->viewport()->mapToGlobal(pos));
}
