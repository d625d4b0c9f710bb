#pragma once

#include "ui/views/cfindstate.h"

#include <QWidget>

class CFindable;
class QLabel;
class QLineEdit;
class QPushButton;

/** The find bar: a text field, Previous and Next, what the last step found, and Close. Typing
 *  finds the first entry that holds the text; Return or Next goes on, Shift+Return or
 *  Previous goes back, both round the ends; Escape closes the bar. It searches the view it
 *  was last given. Main thread only; the view is not owned and outlives the bar's use of it. */
class CFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit CFindBar(QWidget* parent);

    /** Searches \a target from now on (null: nothing); the entry found last is forgotten. */
    void setTarget(CFindable* target);
    CFindable* target() const { return m_target; }

    const CFindState& state() const { return m_state; }
    QLineEdit* field() const { return m_field; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* closeButton() const { return m_close; }

public Q_SLOTS:
    /** Shows the bar and puts the focus into its field, the text selected. */
    void openBar();
    /** Hides the bar; closed() follows. */
    void closeBar();
    void findNext();
    void findPrevious();

Q_SIGNALS:
    /** The bar was closed: the focus may go back to the view. */
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchText(const QString& text);
    void showOutcome(CFindState::Outcome outcome);

    CFindable* m_target = nullptr;
    CFindState m_state;
    QLineEdit* m_field;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_status;
    QPushButton* m_close;
};
