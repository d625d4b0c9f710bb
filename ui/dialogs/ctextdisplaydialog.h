#pragma once

#include "twin/dialogs/ctwindialog.h"

class QTextEdit;

/** Shows a long log value in full in a read-only, resizable box; lines break only where the
 *  text breaks them. */
class CTextDisplayDialog : public CTwinDialog
{
public:
    CTextDisplayDialog(const QString& text, QWidget* parent);

    QTextEdit* textBox() const { return m_textBox; }

private:
    QTextEdit* m_textBox;
};
