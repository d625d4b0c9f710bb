#pragma once

#include "twin/dialogs/ctwindialog.h"

#include <QList>

class CStepProgressBar;
class CWizardPage;
class QLabel;
class QStackedWidget;

/** A wizard: pages shown one at a time with Previous and Next (OK on the last page), a step
 *  counter and a step bar. The current page decides what the user may do. */
class CWizardDialog : public CTwinDialog
{
    Q_OBJECT

public:
    explicit CWizardDialog(QWidget* parent);

    /** Appends \a p; the wizard goes back to its first page. */
    void addPage(CWizardPage* p);
    /** Inserts \a p at \a index; the wizard goes back to its first page. */
    void insertPage(CWizardPage* p, int index);
    int pageCount() const { return m_pages.size(); }
    CWizardPage* page(int index) const;
    /** Index of the page shown, -1 without pages. */
    int currentIndex() const;
    /** Whether closing the window is allowed now (the current page's answer). */
    bool canCloseNow() const { return m_canClose; }

    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* previousButton() const { return m_prevButton; }
    CStepProgressBar* stepBar() const { return m_stepBar; }
    QLabel* stepLabel() const { return m_stepLabel; }
    QLabel* pageTitleLabel() const { return m_pageTitle; }

public Q_SLOTS:
    void goToNextPage();
    void goToPrevPage();
    void goToPage(int nPage);
    /** Shows, hides and enables the navigation buttons for the current page. */
    void updateState();

protected:
    /** Next, or OK on the last page, when enabled. */
    QAbstractButton* defaultButton() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createWizardBody();
    QWidget* createTopBar();
    QWidget* createBottomBar();

    bool m_canClose = true;
    QList<CWizardPage*> m_pages;
    QStackedWidget* m_pageStack = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_prevButton = nullptr;
    CStepProgressBar* m_stepBar = nullptr;
    QLabel* m_stepLabel = nullptr;
    QLabel* m_pageTitle = nullptr;
};
