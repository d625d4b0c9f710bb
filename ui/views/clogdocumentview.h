#pragma once

#include "ui/views/clogview.h"
#include "ui/views/ctextfeeder.h"

class QAction;
class QPoint;
class QTimer;
class QPlainTextEdit;

/** Shows a document content (the updater log) in a read-only plain text box. A long text goes
 *  into the box a little at a time, between the window's other work, so that a log of many
 *  megabytes shows at once and the window never stops; whatever needs the whole text (a found
 *  entry far down, the context menu, the keys) takes the rest first. A search finds in the
 *  content's text and selects what it found; the text box's context menu can also copy the
 *  whole log. Main thread only. */
class CLogDocumentView : public CLogView
{
public:
    explicit CLogDocumentView(QWidget* parent);

    QPlainTextEdit* textEdit() const { return m_textEdit; }
    QAction* copyLogAction() const { return m_copyLogAction; }

    /** The entries of a search are the positions in the text. */
    qsizetype findEntryCount() const override;
    qsizetype findEntry(const QString& text, qsizetype from, bool forward) const override;
    /** Selects the text found at \a index and scrolls it into view. */
    void showFoundEntry(qsizetype index, const QString& text) override;
    /** The selection goes; the cursor stays where it was. */
    void clearFoundEntry() override;

    /** Puts the whole log on the clipboard as the report writes it. */
    void copyWholeLog();

    /** Whether the text box holds all of the text yet. */
    bool isFullyLoaded() const { return m_feeder.atEnd(); }
    /** Puts the text into the box up to character \a position at least (-1: all of it). */
    void loadUntil(qsizetype position);

protected:
    void rebuildContent() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTextMenu(const QPoint& pos);
    /** Puts the next pieces into the box for a few milliseconds. */
    void loadSome();
    void appendPiece(QStringView piece);

    QPlainTextEdit* m_textEdit;
    QAction* m_copyLogAction;
    CTextFeeder m_feeder;
    QTimer* m_feedTimer;
};
