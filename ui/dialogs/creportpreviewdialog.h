#pragma once

#include "twin/dialogs/ctwindialog.h"

#include <QColor>
#include <QCoreApplication>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

/** Shows the report exactly as export would write it now, in a read-only, resizable box with
 *  a fixed-pitch font; every placeholder that stands for a hidden personal detail is marked.
 *  Export (the OK button) accepts the dialog, Close (the Cancel button) rejects it: the caller
 *  exports on acceptance. */
class CReportPreviewDialog : public CTwinDialog
{
    // Its texts carry its own name as their context, without a meta-object of its own.
    Q_DECLARE_TR_FUNCTIONS(CReportPreviewDialog)

public:
    /** \a placeholders are the texts that stand for hidden details; \a hidden tells whether
     *  the report hides personal details, which the note above the text says. */
    CReportPreviewDialog(const QString& report, const QStringList& placeholders, bool hidden,
                         QWidget* parent);

    QPlainTextEdit* textBox() const { return m_textBox; }
    QLabel* noteLabel() const { return m_note; }
    /** How many places of the text are marked. */
    int markedCount() const { return m_marked; }

    /** The background of a marked place. */
    static QColor markColour();

private:
    void markPlaceholders(const QString& report, const QStringList& placeholders);

    QLabel* m_note;
    QPlainTextEdit* m_textBox;
    int m_marked = 0;
};
