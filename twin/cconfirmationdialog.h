#pragma once

#include "twin/ctwindialog.h"

class QLabel;

/** A message or question: a word-wrapped rich text above OK and/or Cancel, titled with the
 *  application name. */
class CConfirmationDialog : public CTwinDialog
{
    Q_OBJECT

public:
    CConfirmationDialog(QWidget* parent, int buttons);

    /** Sets the message (rich text; lines break at "<br />"). */
    void setText(const QString& text);
    QLabel* textLabel() const { return m_textLabel; }

private:
    QLabel* m_textLabel;
};
