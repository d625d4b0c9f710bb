#include "ui/views/clogdocumentview.h"

#include "log/clogcontent.h"
#include "ui/views/logcopytext.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <memory>

namespace {

// A piece of this many characters goes into the text box in a few milliseconds; the box takes
// pieces for this long at a time, so that painting and input come in between.
constexpr qsizetype PieceSize = 64 * 1024;
constexpr qint64 LoadSliceMs = 12;

} // namespace

CLogDocumentView::CLogDocumentView(QWidget* parent)
    : CLogView(parent)
    , m_textEdit(new QPlainTextEdit)
    , m_copyLogAction(
          new QAction(QCoreApplication::translate("QObject", "Copy whole log as text"), this))
    , m_feedTimer(new QTimer(this))
{
    m_textEdit->setObjectName(QStringLiteral("logDocumentContent"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setFrameShadow(QFrame::Plain);
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A read-only box needs no undo, and keeping it would double the memory of a long text.
    m_textEdit->setUndoRedoEnabled(false);
    m_textEdit->installEventFilter(this);
    m_feedTimer->setInterval(0);
    QObject::connect(m_feedTimer, &QTimer::timeout, m_textEdit, [this] { loadSome(); });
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
    m_feedTimer->stop();
    const QString* document = logContent() ? logContent()->document() : nullptr;
    m_feeder.reset(document ? *document : QString());
    m_textEdit->setPlainText(m_feeder.next(PieceSize).toString());
    if (!m_feeder.atEnd())
        m_feedTimer->start();
}

void CLogDocumentView::appendPiece(QStringView piece)
{
    QTextCursor cursor(m_textEdit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece.toString());
}

void CLogDocumentView::loadSome()
{
    QElapsedTimer slice;
    slice.start();
    while (!m_feeder.atEnd() && slice.elapsed() < LoadSliceMs)
        appendPiece(m_feeder.next(PieceSize));
    if (m_feeder.atEnd())
        m_feedTimer->stop();
}

void CLogDocumentView::loadUntil(qsizetype position)
{
    while (!m_feeder.atEnd() && (position < 0 || m_feeder.position() < position))
        appendPiece(m_feeder.next(position < 0 ? m_feeder.text().size()
                                               : position - m_feeder.position()));
    if (m_feeder.atEnd())
        m_feedTimer->stop();
}

bool CLogDocumentView::eventFilter(QObject* watched, QEvent* event)
{
    // Keys may go to the end or select everything: the whole text is there first.
    if (watched == m_textEdit && event->type() == QEvent::KeyPress && !isFullyLoaded())
        loadUntil(-1);
    return CLogView::eventFilter(watched, event);
}

qsizetype CLogDocumentView::findEntryCount() const
{
    // As the text box counts: the text and the end of its last paragraph.
    return currentIndex() == ContentPage ? m_feeder.text().size() + 1 : 0;
}

qsizetype CLogDocumentView::findEntry(const QString& text, qsizetype from, bool forward) const
{
    if (currentIndex() != ContentPage || text.isEmpty() || from < 0)
        return -1;
    // The content's own text, whether the box holds all of it yet or not. Going back, the
    // entry at the position itself counts too.
    const QString& whole = m_feeder.text();
    return forward ? whole.indexOf(text, from, Qt::CaseInsensitive)
                   : whole.lastIndexOf(text, from, Qt::CaseInsensitive);
}

void CLogDocumentView::showFoundEntry(qsizetype index, const QString& text)
{
    loadUntil(index + text.size());
    const qsizetype end = index + text.size();
    if (index < 0 || end > m_textEdit->document()->characterCount())
        return;
    QTextCursor found(m_textEdit->document());
    found.setPosition(static_cast<int>(index));
    found.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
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
    loadUntil(-1);
    const std::unique_ptr<QMenu> menu(m_textEdit->createStandardContextMenu(pos));
    menu->addSeparator();
    menu->addAction(m_copyLogAction);
    menu->exec(m_textEdit->viewport()->mapToGlobal(pos));
}
