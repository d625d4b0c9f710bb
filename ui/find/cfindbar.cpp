/*
 * Searches the view it was given and shows the result beside the text field. Typing, the buttons
 * and Return all end in a call to CFindState, whose outcome goes to showOutcome(). The search
 * position lives in m_state and belongs to one target, so a change of target resets it. Without a
 * target a search step does nothing. The bar does not notice when another view comes to the front;
 * its owner has to call setTarget() then.
 */
#include "ui/find/cfindbar.h"

#include "ui/views/cfindable.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The bar stands on the dark strip below the views: light texts, dark buttons, a white field
// that turns pink while its text is nowhere.
const char* const BarStyle =
    "QLabel { color: white; font-size: 11px }"
    "QLineEdit { color: black; background: white; border: 1px solid rgb(120, 120, 110);"
    " font-size: 11px; padding: 1px 3px }"
    "QLineEdit[notFound=\"true\"] { background: rgb(255, 204, 204) }"
    "QPushButton { color: white; background: rgb(74, 74, 68); border: 1px solid rgb(120, 120,"
    " 110); font-size: 11px; padding: 2px 8px }"
    "QPushButton:hover { background: rgb(96, 96, 88) }"
    "QPushButton:pressed { background: rgb(40, 40, 36) }"
    "QPushButton#findClose { font-size: 14px; padding: 0px 6px }";

constexpr int FieldMinimumWidth = 100;

} // namespace

CFindBar::CFindBar(QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_previous(new QPushButton(tr("Previous"), this))
    , m_next(new QPushButton(tr("Next"), this))
    , m_status(new QLabel(this))
    , m_close(new QPushButton(QStringLiteral("\u00d7"), this))
{
    setObjectName(QStringLiteral("findBar"));
    setStyleSheet(QLatin1String(BarStyle));

    auto* label = new QLabel(tr("Find:"), this);
    label->setBuddy(m_field);
    m_field->setMinimumWidth(FieldMinimumWidth);
    // The message takes what room is left and never pushes the buttons over the field.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_field->setClearButtonEnabled(false);
    m_field->installEventFilter(this);
    m_previous->setToolTip(tr("Previous match (Shift+F3)"));
    m_next->setToolTip(tr("Next match (F3)"));
    m_close->setObjectName(QStringLiteral("findClose"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setToolTip(tr("Close the find bar (Escape)"));
    // The buttons are for the mouse; the keys stay in the field.
    for (QPushButton* button : {m_previous, m_next, m_close})
        button->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 0, 16, 0);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_close);

    // textEdited reports the user's own typing only; text set by code starts no search.
    connect(m_field, &QLineEdit::textEdited, this, &CFindBar::searchText);
    connect(m_previous, &QPushButton::clicked, this, &CFindBar::findPrevious);
    connect(m_next, &QPushButton::clicked, this, &CFindBar::findNext);
    connect(m_close, &QPushButton::clicked, this, &CFindBar::closeBar);
}

void CFindBar::setTarget(CFindable* target)
{
    // The outcome is read after the reset, so the message and the field's colour no longer tell of
    // the old view. The typed text stays in the field, ready for a search in the new one.
    m_target = target;
    m_state.reset();
    showOutcome(m_state.outcome());
}

void CFindBar::openBar()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces it.
    m_field->selectAll();
}

void CFindBar::closeBar()
{
    // Hiding the bar moves the focus by itself; the signal comes after that, so a slot that sets
    // the focus has the last word.
    hide();
    Q_EMIT closed();
}

void CFindBar::findNext()
{
    // The step can be asked for while the bar is hidden. It is shown for its message, but unlike
    // openBar() this does not take the focus.
    if (isHidden())
        show();
    if (m_target)
        showOutcome(m_state.next(*m_target));
}

void CFindBar::findPrevious()
{
    if (isHidden())
        show();
    if (m_target)
        showOutcome(m_state.previous(*m_target));
}

void CFindBar::searchText(const QString& text)
{
    if (m_target)
        showOutcome(m_state.setText(text, *m_target));
}

void CFindBar::showOutcome(CFindState::Outcome outcome)
{
    // A search that went round an end still found an entry, so it gets a message but not the pink
    // field.
    switch (outcome) {
    case CFindState::NotFound:
        m_status->setText(tr("No match"));
        break;
    case CFindState::WrappedToStart:
        m_status->setText(tr("Continued from the start"));
        break;
    case CFindState::WrappedToEnd:
        m_status->setText(tr("Continued from the end"));
        break;
    case CFindState::NoText:
    case CFindState::Found:
        m_status->clear();
        break;
    }
    const bool notFound = outcome == CFindState::NotFound;
    // The style runs again only when the flag flips: ten letters in a row that all match restyle
    // nothing. A property never set reads as false.
    if (m_field->property("notFound").toBool() != notFound) {
        m_field->setProperty("notFound", notFound);
        // A changed property takes effect in the style sheet only when the style runs again.
        m_field->style()->unpolish(m_field);
        m_field->style()->polish(m_field);
    }
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the key of the main block, Key_Enter the one of the number pad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            // Returning true ends the event here, so neither the field nor the window around it
            // acts on the key as well.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
