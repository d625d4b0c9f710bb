#pragma once

#include "ui/views/clogview.h"

class QAction;
class QPoint;
class QTextEdit;

/** Shows a document content (the updater log) in a read-only text box. A search finds in its
 *  text and selects what it found; the text box's context menu can also copy the whole log.
 *  Main thread only. */
class CLogDocumentView : public CLogView
{
public:
    explicit CLogDocumentView(QWidget* parent);

    QTextEdit* textEdit() const { return m_textEdit; }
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

protected:
    void rebuildContent() override;

private:
    void showTextMenu(const QPoint& pos);

    QTextEdit* m_textEdit;
    QAction* m_copyLogAction;
};
