/*
 * Builds a framed dialog around a five-column grid and runs it modally through a local event loop.
 * Buttons, keys and the close request end in accept() or reject(); both go through finish(), which
 * stores the result, hides the dialog and quits the loop, so that exec() returns the stored
 * result. m_eventLoop is set only while exec() runs and doubles as the mark for that. Focus and
 * Return handling both ask the virtual defaultButton(), so a subclass changes them in one place.
 */
#include "twin/dialogs/ctwindialog.h"

#include "twin/controls/pixmapwidgets.h"
#include "twin/window/ctwintitlebar.h"
#include "twin/window/cwindowborder.h"
#include "twin/window/windowhandle.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSizeGrip>

QIcon CTwinDialog::buttonIcon(const QString& name)
{
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/graphics/") + name + QStringLiteral(".png")),
                   QIcon::Normal);
    icon.addPixmap(QPixmap(QStringLiteral(":/graphics/") + name + QStringLiteral("_dimmed") +
                           QStringLiteral(".png")),
                   QIcon::Disabled);
    return icon;
}

CTwinDialog::CTwinDialog(const QString& title, QWidget* parent, bool modal, int buttons,
                         bool bMinMax, bool bClose)
    : CTwinWindow(title, bMinMax, bClose, parent)
    , m_buttons(buttons)
{
    // Read before setWindowFlags(), which turns the dialog into a window in any case; asked
    // afterwards, isWindow() would be true every time and the shadow below would never be added.
    const bool shadowed = isWindow();
    titleBar()->setFixedHeight(32);
    if (modal)
        setWindowModality(Qt::WindowModal);
    setFocus(Qt::OtherFocusReason);

    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (!bMinMax)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    // Changing the flags can replace the native window, so the handle is fetched only after this.
    setWindowFlags(flags);
    if (!shadowed)
        Platform::windowFramePlatform().addDropShadow(windowHandleOf(this));
    if (bClose)
        Platform::windowFramePlatform().addWindowMenuStyle(windowHandleOf(this));
    if (!bMinMax) {
        const QList<CWindowBorder*> frame = borders();
        for (CWindowBorder* border : frame)
            border->setResizable(false);
    }

    setContentWidget(createBody());
}

CTwinDialog::~CTwinDialog()
{
    // A dialog destroyed during its own exec() lets the waiting caller go.
    if (m_eventLoop)
        m_eventLoop->quit();
}

QWidget* CTwinDialog::createBody()
{
    auto* body = new QWidget;
    m_dialogGrid = new QGridLayout(body);
    m_dialogGrid->setSpacing(0);
    m_dialogGrid->setContentsMargins(0, 0, 0, 0);

    auto* background = new QLabel;
    background->setAutoFillBackground(true);
    QPalette pal = background->palette();
    pal.setBrush(QPalette::All, background->backgroundRole(), QColor(200, 200, 200));
    background->setPalette(pal);
    background->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Spans the whole grid from the first cell to the last edge. It is added first, so the widgets
    // added later lie on top of it.
    m_dialogGrid->addWidget(background, 0, 0, -1, -1);

    // Columns 0 and 4 are side margins, and columns 1 and 3 stretch alike to keep the buttons in
    // column 2 centred. The caller's widget goes in row 1 across columns 1 to 3, the buttons in
    // row 3; the minimum heights of rows 0, 2 and 4 keep the space around them.
    m_dialogGrid->setColumnMinimumWidth(0, 45);
    m_dialogGrid->setColumnStretch(1, 1);
    m_dialogGrid->setColumnStretch(3, 1);
    m_dialogGrid->setColumnMinimumWidth(4, 45);
    m_dialogGrid->setRowMinimumHeight(0, 20);
    m_dialogGrid->setRowMinimumHeight(2, 35);
    m_dialogGrid->setRowMinimumHeight(4, 15);

    auto* buttonRow = new QHBoxLayout;
    m_buttonRow = buttonRow;
    if (m_buttons & ButtonOk) {
        m_okButton = createOkButton();
        buttonRow->addWidget(m_okButton);
    }
    if ((m_buttons & ButtonOk) && (m_buttons & ButtonCancel))
        buttonRow->addSpacing(5);
    if (m_buttons & ButtonCancel) {
        m_cancelButton = createCancelButton();
        buttonRow->addWidget(m_cancelButton);
    }
    m_dialogGrid->addLayout(buttonRow, 3, 2);

    if (hasMinMax())
        m_dialogGrid->addWidget(new QSizeGrip(this), 4, 4, Qt::AlignRight | Qt::AlignBottom);
    return body;
}

bool CTwinDialog::exec()
{
    if (m_eventLoop)
        return false; // already running
    // Events handled by the loop may delete the dialog. The guard then turns null, and exec() must
    // return without touching a member.
    QPointer<CTwinDialog> alive(this);
    QEventLoop loop;
    // The loop lives on the stack, so the pointer has to be cleared before a normal return.
    m_eventLoop = &loop;
    show();
    loop.exec();
    if (!alive)
        return false;
    m_eventLoop = nullptr;
    return m_result;
}

void CTwinDialog::accept()
{
    // The result is stored and the dialog hidden before the signal goes out, so slots see the
    // final state. quit() only marks the loop to end: directly connected slots still run before
    // exec() returns.
    finish(true);
    Q_EMIT accepted();
}

void CTwinDialog::reject()
{
    finish(false);
    Q_EMIT rejected();
}

void CTwinDialog::finish(bool result)
{
    m_result = result;
    hide();
    if (m_eventLoop)
        m_eventLoop->quit();
}

void CTwinDialog::centerWindow()
{
    // Brings the layout up to date first, so the base class centres the dialog by its current
    // size.
    m_dialogGrid->activate();
    CTwinWindow::centerWindow();
}

void CTwinDialog::setDialogWidget(QWidget* w)
{
    if (m_dialogWidget)
        m_dialogGrid->removeWidget(m_dialogWidget);
    // The earlier widget is not deleted and keeps its parent; a caller that drops it for good has
    // to hide or delete it. Null leaves the place empty.
    m_dialogWidget = w;
    if (w)
        m_dialogGrid->addWidget(w, 1, 1, 1, 3);
    m_dialogGrid->activate();
}

void CTwinDialog::setOkButtonEnabled(bool enabled)
{
    if (m_okButton)
        m_okButton->setEnabled(enabled);
}

void CTwinDialog::setOkButtonToolTip(const QString& toolTip)
{
    if (m_okButton)
        m_okButton->setToolTip(toolTip);
}

void CTwinDialog::setCancelButtonToolTip(const QString& toolTip)
{
    if (m_cancelButton)
        m_cancelButton->setToolTip(toolTip);
}

QPushButton* CTwinDialog::addButton(const QString& icon, const QString& caption)
{
    const QIcon picture = buttonIcon(icon);
    QPushButton* button = createPixmapButton(this, QStringLiteral("btn_big"), caption, &picture);
    // Each new button goes to the far left, in front of those added earlier. A row of OK, gap,
    // Cancel becomes new, gap, OK, gap, Cancel; in an empty row the count is 1 and no gap is
    // added.
    m_buttonRow->insertWidget(0, button);
    if (m_buttonRow->count() > 1)
        m_buttonRow->insertSpacing(1, 5);
    m_dialogGrid->activate();
    return button;
}

QPushButton* CTwinDialog::createOkButton()
{
    const QIcon icon = buttonIcon(QStringLiteral("icon_ok"));
    QPushButton* button = createPixmapButton(this, QStringLiteral("btn_big"), tr("Ok"), &icon);
    connect(button, &QPushButton::clicked, this, &CTwinDialog::accept);
    return button;
}

QPushButton* CTwinDialog::createCancelButton()
{
    const QIcon icon = buttonIcon(QStringLiteral("icon_cancel"));
    QPushButton* button = createPixmapButton(this, QStringLiteral("btn_big"), tr("Cancel"), &icon);
    connect(button, &QPushButton::clicked, this, &CTwinDialog::reject);
    return button;
}

namespace {

bool isUsable(const QAbstractButton* button)
{
    // isVisibleTo() tells whether the button would show along with its window, so the answer also
    // holds while the dialog itself is still hidden.
    return button && button->isVisibleTo(button->window()) && button->isEnabled();
}

} // namespace

QAbstractButton* CTwinDialog::defaultButton() const
{
    // Cancel is never the default, even when OK is disabled or absent.
    return isUsable(m_okButton) ? m_okButton : nullptr;
}

void CTwinDialog::focusDefaultButton()
{
    // Without a default button the keys stay with the dialog: a Cancel that took them would
    // be pressed by a Return meant for the window before (a refresh's prompt).
    if (QAbstractButton* button = defaultButton())
        button->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// A spontaneous show, such as restoring a minimised window, leaves the focus where the user had
// it.
void CTwinDialog::showEvent(QShowEvent* event)
{
    CTwinWindow::showEvent(event);
    // The keys start on the button Return presses, and its frame shows where they are.
    if (!event->spontaneous())
        focusDefaultButton();
}

// Focus already on a child, such as a text field, is left alone, so switching back to the dialog
// does not lose the user's place.
void CTwinDialog::changeEvent(QEvent* event)
{
    CTwinWindow::changeEvent(event);
    // A window system that activates the dialog after it was shown hands the keys to the
    // dialog itself; they belong on the default button.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (!focusWidget() || focusWidget() == this))
        focusDefaultButton();
}

void CTwinDialog::keyPressEvent(QKeyEvent* event)
{
    // The arrows on a button already walk along the buttons (QAbstractButton); Space presses
    // the focused one.
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    switch (event->key()) {
    case Qt::Key_Escape:
        // A dialog with neither Cancel nor permission to close stays open, and the key is still
        // consumed.
        if (m_buttons & ButtonCancel)
            reject();
        else if (hasClose())
            close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The focused button is the one meant; otherwise the default one, when it can be used.
        if (isUsable(focused) && isAncestorOf(focused))
            focused->click();
        else if (QAbstractButton* button = defaultButton())
            button->click();
        break;
    default:
        event->ignore();
        break;
    }
}

void CTwinDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as Cancel, so exec() returns false. When closing is not permitted,
    // the request is refused and the dialog stays up.
    if (hasClose()) {
        event->accept();
        reject();
    } else {
        event->ignore();
    }
}
