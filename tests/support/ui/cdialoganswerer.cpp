/*
 * Looks every 20 milliseconds for a visible confirmation dialog and closes it with the next queued
 * answer. The timer also fires inside a modal dialog's own event loop, which lets the waiting flow
 * go on.
 */
#include "tests/support/ui/cdialoganswerer.h"

#include "twin/dialogs/cconfirmationdialog.h"

#include <QApplication>
#include <QLabel>

CDialogAnswerer::CDialogAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
    m_timer.start(20);
}

void CDialogAnswerer::answer()
{
    // Without a queued answer a dialog stays open and unrecorded.
    if (m_answers.isEmpty())
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<CConfirmationDialog*>(w);
        if (!dialog || !dialog->isVisible())
            continue;
        const QLabel* label = dialog->textLabel();
        m_texts.append(label->text());
        // The whole wrapped text must be on screen, the last line too.
        m_allFit = m_allFit && label->height() >= label->heightForWidth(label->width());
        if (m_answers.takeFirst())
            dialog->accept();
        else
            dialog->reject();
        return;
    }
}
