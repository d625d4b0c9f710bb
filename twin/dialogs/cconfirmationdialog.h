#pragma once

#include "twin/dialogs/ctwindialog.h"

class QCheckBox;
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

    /** Shows a check box with \a text below the message (a choice such as "Do not ask
     *  again"), unchecked; a second call only changes its text. */
    void setCheckBoxText(const QString& text);
    /** The check box, null until setCheckBoxText(). */
    QCheckBox* checkBox() const { return m_checkBox; }
    /** Whether the check box is shown and checked. */
    bool isChecked() const;

private:
    QLabel* m_textLabel;
    QCheckBox* m_checkBox = nullptr;
};
