#pragma once

#include "ui/views/clogview.h"

class QTextEdit;

/** Shows a document content (the updater log) in a read-only text box. Main thread only. */
class CLogDocumentView : public CLogView
{
public:
    explicit CLogDocumentView(QWidget* parent);

    QTextEdit* textEdit() const { return m_textEdit; }

protected:
    void rebuildContent() override;

private:
    QTextEdit* m_textEdit;
};
