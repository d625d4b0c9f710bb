/*
 * Guides the user through a row of pages with Previous, Next and a final OK. m_pages and the page
 * stack hold the same pages in the same order, so one index serves both. Every page change goes
 * through goToPage(), which switches the stack and calls updateState(); that method derives
 * buttons, focus, step display and the permission to close from the current page. A page whose
 * answers change emits requestUpdateState to have this done again.
 */
#include "twin/dialogs/cwizarddialog.h"

#include "base/core/appidentity.h"
#include "twin/controls/cstepprogressbar.h"
#include "twin/controls/pixmapwidgets.h"
#include "twin/dialogs/cwizardpage.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

CWizardDialog::CWizardDialog(QWidget* parent)
    : CTwinDialog(APPLICATION_NAME, parent, true, 0, false, true)
{
    // Fetched before the next call replaces it. The base is built with no button flags, so its
    // body has no OK or Cancel; the wizard makes its own buttons in createBottomBar().
    QWidget* dialogBody = contentWidget();
    setContentWidget(createWizardBody());
    // The plain dialog body is not used; left visible it would show through the wizard's.
    if (dialogBody)
        dialogBody->hide();
    setFixedWidth(450);
    // Does nothing yet: without pages the index is -1 and page() returns null.
    updateState();
}

QWidget* CWizardDialog::createWizardBody()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 37);
    grid->setColumnMinimumWidth(2, 37);

    // Both bars span all three columns, while title and pages sit in the middle one. At a width of
    // 450 the two margins of 37 leave a page at most 376 pixels.
    grid->addWidget(createTopBar(), 0, 0, 1, 3);
    grid->setRowMinimumHeight(1, 15);
    m_pageTitle = new QLabel;
    m_pageTitle->setObjectName(QStringLiteral("wizardPageTitle"));
    grid->addWidget(m_pageTitle, 2, 1);
    grid->setRowMinimumHeight(3, 41);
    m_pageStack = new QStackedWidget;
    m_pageStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_pageStack, 4, 1);
    grid->setRowStretch(4, 1);
    grid->setRowMinimumHeight(5, 37);
    grid->addWidget(createBottomBar(), 6, 0, 1, 3);
    return body;
}

QWidget* CWizardDialog::createTopBar()
{
    const QPixmap picture(QStringLiteral(":/graphics/window_topbar.png"));
    auto* bar = new QLabel;
    bar->setPixmap(picture);
    bar->setScaledContents(true);
    bar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    bar->setFixedHeight(picture.height() + 5);

    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(2, 9);

    m_stepLabel = new QLabel;
    m_stepLabel->setObjectName(QStringLiteral("progressBuddy"));
    m_stepLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(m_stepLabel, 0, 1, Qt::AlignBottom);
    m_stepBar = new CStepProgressBar(nullptr);
    m_stepBar->setMinimum(0);
    m_stepBar->setMaximum(0);
    grid->addWidget(m_stepBar, 1, 1, Qt::AlignTop);
    return bar;
}

QWidget* CWizardDialog::createBottomBar()
{
    auto* bar = new QLabel;
    bar->setPixmap(QPixmap(QStringLiteral(":/graphics/window_bottombar.png")));
    bar->setScaledContents(true);
    bar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(2, 5);
    grid->setColumnMinimumWidth(4, 9);

    const QIcon backIcon = buttonIcon(QStringLiteral("icon_back"));
    m_prevButton = createPixmapButton(this, QStringLiteral("btn_big"), tr("Previous"), &backIcon);
    m_prevButton->setEnabled(false);
    connect(m_prevButton, &QPushButton::clicked, this, &CWizardDialog::goToPrevPage);
    const QIcon forwardIcon = buttonIcon(QStringLiteral("icon_forward"));
    m_nextButton = createPixmapButton(this, QStringLiteral("btn_big"), tr("Next"), &forwardIcon);
    connect(m_nextButton, &QPushButton::clicked, this, &CWizardDialog::goToNextPage);
    QPushButton* ok = createOkButton();
    ok->hide();
    // The base knows no OK button until this call, and updateState() uses okButton() without a
    // null check.
    setOkButton(ok);

    grid->addWidget(m_prevButton, 0, 1);
    grid->addWidget(m_nextButton, 0, 3);
    // OK shares the cell of Next; updateState() shows one of them at a time.
    grid->addWidget(ok, 0, 3);
    return bar;
}

CWizardPage* CWizardDialog::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int CWizardDialog::currentIndex() const
{
    return m_pageStack->currentIndex();
}

void CWizardDialog::addPage(CWizardPage* p)
{
    insertPage(p, m_pages.size());
}

void CWizardDialog::insertPage(CWizardPage* p, int index)
{
    if (!p)
        return;
    // An index out of range is clamped: with two pages, 9 appends and -3 puts the page first.
    index = qBound(0, index, m_pages.size());
    // The stack and the page list must stay parallel, so a page without a widget gets an
    // empty one.
    if (!p->widget())
        p->setWidget(new QWidget);
    m_pages.insert(index, p);
    m_pageStack->insertWidget(index, p->widget());
    connect(p, &CWizardPage::requestUpdateState, this, &CWizardDialog::updateState);
    m_stepBar->setMaximum(m_pages.size());
    // Each insertion goes back to the first page and calls its pageShown() again, so building a
    // wizard of three pages with addPage() calls it three times on the first.
    goToPage(0);
    updateState();
}

void CWizardDialog::goToPage(int nPage)
{
    CWizardPage* p = page(nPage);
    if (!p)
        return;
    m_pageTitle->setText(p->title());
    // The stack has to switch before updateState(), which reads the current index from it.
    // pageShown() comes last, so the page finds title, buttons and step display already set for
    // it.
    m_pageStack->setCurrentIndex(nPage);
    updateState();
    if (isVisible())
        focusDefaultButton();
    p->pageShown();
}

void CWizardDialog::goToNextPage()
{
    const int current = currentIndex();
    // Only the end of the list is checked here. canGoNext() acts through the enabled state of the
    // button, so a direct call passes it by.
    if (current < m_pages.size() - 1)
        goToPage(current + 1);
}

void CWizardDialog::goToPrevPage()
{
    const int current = currentIndex();
    if (current > 0)
        goToPage(current - 1);
}

void CWizardDialog::updateState()
{
    const int i = currentIndex();
    CWizardPage* current = page(i);
    if (!current)
        return;

    // Taken before the buttons change, so that it can be compared with the default button
    // afterwards.
    QAbstractButton* before = defaultButton();
    // Disabling a focused button hands the keys to the next one (Previous): a Return then would
    // go back. They stay with the wizard instead.
    const bool defaultFocused = before && before->hasFocus();

    // Buttons hidden or moved under the pointer must not keep their hover look.
    for (QPushButton* button : {okButton(), m_nextButton, m_prevButton}) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }

    // The first page has no way back. The hidden button is left enabled, and canGoBack() is asked
    // only from the second page on.
    if (i == 0) {
        m_prevButton->hide();
        m_prevButton->setEnabled(true);
    } else {
        m_prevButton->show();
        m_prevButton->setEnabled(current->canGoBack());
    }

    const int count = m_pages.size();
    // A single page is first and last at once: Previous and Next are hidden and only OK shows.
    if (i == count - 1) {
        m_nextButton->hide();
        okButton()->show();
        okButton()->setEnabled(current->canGoNext());
    } else {
        okButton()->hide();
        m_nextButton->show();
        m_nextButton->setEnabled(current->canGoNext());
    }

    // The keys follow the way on: to Next (or OK) when it becomes usable again, and away from a
    // button hidden or disabled above; keys on the page's own widgets stay there.
    QWidget* focus = focusWidget();
    const bool onNavigation = !focus || focus == this || focus == m_prevButton ||
                              focus == m_nextButton || focus == okButton();
    QAbstractButton* after = defaultButton();
    // If a page becomes complete, the default changes from none to Next and the focus moves there.
    // If a focused Next is disabled, there is no default left and the dialog takes the focus
    // itself. Before the dialog is visible nothing moves, as showEvent() sets the first focus.
    if (isVisible() && onNavigation &&
        ((after && after != before) || (defaultFocused && after != before) ||
         (focus && (!focus->isVisibleTo(this) || !focus->isEnabled()))))
        focusDefaultButton();

    // Steps count from 1: the first of four pages sets the bar to 1 and reads "Step 1 / 4".
    m_stepBar->setValue(i + 1);
    m_stepLabel->setText(tr("Step") + QLatin1Char(' ') + QString::number(i + 1) +
                         QStringLiteral(" / ") + QString::number(count));
    // Kept for closeEvent(), which does not ask the page itself; a page whose canClose() changes
    // must request an update for it to count.
    m_canClose = current->canClose();
}

// Previous is no candidate, so Return does not lead back unless that button has the focus. The
// base class uses this choice for its key handling and for focusDefaultButton().
QAbstractButton* CWizardDialog::defaultButton() const
{
    // Return goes on: to the next page, or on the last one finishes.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_nextButton), static_cast<QAbstractButton*>(okButton())})
        if (button && button->isVisibleTo(this) && button->isEnabled())
            return button;
    return nullptr;
}

void CWizardDialog::closeEvent(QCloseEvent* event)
{
    // Escape arrives here too: the wizard has no Cancel flag, so the base class answers that key
    // with close(). A page that forbids closing therefore blocks both ways out.
    if (hasClose() && m_canClose) {
        event->accept();
        reject();
    } else {
        event->ignore();
    }
}
