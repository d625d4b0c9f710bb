/*
 * Supplies the permissive defaults of a wizard page: going on, back and closing are allowed until
 * a subclass objects.
 */
#include "twin/dialogs/cwizardpage.h"

CWizardPage::CWizardPage(QObject* parent, const QString& title, QWidget* widget)
    : QObject(parent)
    , m_widget(widget)
    , m_title(title)
{
}

bool CWizardPage::canGoNext()
{
    return true;
}

bool CWizardPage::canGoBack()
{
    return true;
}

bool CWizardPage::canClose()
{
    return true;
}

void CWizardPage::pageShown()
{
}
