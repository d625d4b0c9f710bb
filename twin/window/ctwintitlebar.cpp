/*
 * Lays out the bar, builds the window menu and turns mouse input into window moves, popups and
 * state changes. Buttons and menu entries act on the parent window, and the bar does not update
 * itself on a click. It waits for updateWindowState(), which CTwinWindow calls when the window
 * state changes, so the controls also follow changes made elsewhere. A drag is held in m_dragX,
 * m_dragY and m_dragging: a press records the grip, moves reposition the window and a release ends
 * it.
 */
#include "twin/window/ctwintitlebar.h"

#include "twin/window/windowhandle.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

// The window must not be null: its icon and state are read here, and as the parent widget it is
// what frameWindow() returns later.
CTwinTitleBar::CTwinTitleBar(const QString& title, QWidget* window, bool bMinMax, bool bClose,
                             Qt::WindowFlags f)
    : QLabel(window, f)
    , m_minMax(bMinMax)
    , m_close(bClose)
{
    setPixmap(QPixmap(QStringLiteral(":/graphics/window_titlebar.png")));
    setScaledContents(true);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setCursor(Qt::ArrowCursor);
    m_iconLabel->setPixmap(window->windowIcon().pixmap(16, 16));
    m_iconLabel->setFixedSize(16, 16);

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("twinWinTitle"));

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);

    // Has to run before the m_minMax block and updateWindowState() below, since both use the
    // actions created here.
    createSystemMenu();

    m_layout->addSpacing(9);
    m_layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    m_layout->addStretch();

    if (m_minMax) {
        m_minimizeButton = createTitleBarButton(QStringLiteral("btn_winmin"), tr("Minimize"));
        connect(m_minimizeButton, &QPushButton::clicked, window, &QWidget::showMinimized);
        m_restoreButton = createTitleBarButton(QStringLiteral("btn_winrest"), tr("Restore"));
        // Restore and maximize share one place in the row. updateWindowState() shows one and hides
        // the other, and a hidden widget takes no room in the layout.
        m_restoreButton->hide();
        connect(m_restoreButton, &QPushButton::clicked, window, &QWidget::showNormal);
        m_maximizeButton = createTitleBarButton(QStringLiteral("btn_winmax"), tr("Maximize"));
        connect(m_maximizeButton, &QPushButton::clicked, window, &QWidget::showMaximized);

        m_layout->addWidget(m_minimizeButton);
        m_layout->addSpacing(2);
        m_layout->addWidget(m_maximizeButton);
        m_layout->addWidget(m_restoreButton);
        m_layout->addSpacing(2);
        m_maximizeAction->setEnabled(true);
        m_sizeAction->setEnabled(true);
    }

    // The bar picture is scaled, so its own width must not hold the window wide.
    setMinimumSize(100, minimumHeight());

    if (m_close) {
        m_closeButton = createTitleBarButton(QStringLiteral("btn_winclose"), tr("Close"));
        connect(m_closeButton, &QPushButton::clicked, window, &QWidget::close);
        m_layout->addWidget(m_closeButton);
    }
    m_layout->addSpacing(10);

    // The bar stretches with the window's width, while its height stays at the label's size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Corrects the initial button and action states in case the window is already maximized when
    // the bar is built.
    updateWindowState(window->windowState());
}

CTwinTitleBar::~CTwinTitleBar()
{
    // The menu has no parent object, so nothing else would delete it along with the bar.
    delete m_menu;
}

// The name is a prefix for three pictures: "btn_winmin" gives ":/graphics/btn_winmin_up.png",
// "_over.png" and "_down.png". The pressed rule comes last because a pressed button is usually
// hovered too, and of equally specific style sheet rules the later one wins.
QPushButton* CTwinTitleBar::createTitleBarButton(const QString& name, const QString& toolTip)
{
    const QString base = QStringLiteral(":/graphics/") + name;
    auto* button = new QPushButton(this);
    button->setToolTip(toolTip);
    // Scoped to the button, so that its tool tip keeps the tool tips' own look.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-image: url(") + base +
        QStringLiteral("_up.png); border: 0px }QPushButton:hover { background-image: url(") + base +
        QStringLiteral("_over.png) }QPushButton:pressed { background-image: url(") + base +
        QStringLiteral("_down.png) }"));
    button->setFixedSize(19, 20);
    // Clicking a caption button must not take keyboard focus away from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void CTwinTitleBar::createSystemMenu()
{
    QWidget* window = frameWindow();
    // Without a parent the menu opens as a popup of its own, above any window.
    m_menu = new QMenu;

    QBitmap blankBitmap(10, 10);
    blankBitmap.fill(Qt::color0);
    QIcon blank;
    blank.addPixmap(blankBitmap, QIcon::Normal, QIcon::Off);
    const auto standard = [this](QStyle::StandardPixmap which) {
        return QIcon(style()->standardPixmap(which, nullptr, this));
    };

    // The restore, size, minimize and maximize actions exist only with m_minMax and stay null
    // otherwise. Code that uses them has to test m_minMax first, as updateWindowState() does. The
    // move action is created in either case.
    if (m_minMax) {
        m_restoreAction =
            m_menu->addAction(standard(QStyle::SP_TitleBarNormalButton), tr("Restore"));
        connect(m_restoreAction, &QAction::triggered, window, &QWidget::showNormal);
        m_restoreAction->setEnabled(false);
    }
    m_moveAction = m_menu->addAction(blank, tr("Move"));
    connect(m_moveAction, &QAction::triggered, this, &CTwinTitleBar::sysMenuMoveWindow);
    if (m_minMax) {
        m_sizeAction = m_menu->addAction(blank, tr("Size"));
        connect(m_sizeAction, &QAction::triggered, this, &CTwinTitleBar::sysMenuResizeWindow);
        m_minimizeAction =
            m_menu->addAction(standard(QStyle::SP_TitleBarMinButton), tr("Minimize"));
        connect(m_minimizeAction, &QAction::triggered, window, &QWidget::showMinimized);
        m_maximizeAction =
            m_menu->addAction(standard(QStyle::SP_TitleBarMaxButton), tr("Maximize"));
        connect(m_maximizeAction, &QAction::triggered, window, &QWidget::showMaximized);
        m_maximizeAction->setEnabled(false);
    }
    m_menu->addSeparator();
    if (m_close) {
        QAction* close = m_menu->addAction(standard(QStyle::SP_TitleBarCloseButton), tr("Close"));
        connect(close, &QAction::triggered, window, &QWidget::close);
        QFont bold = close->font();
        bold.setWeight(QFont::Bold);
        close->setFont(bold);
        close->setShortcut(QKeySequence(tr("ALT+F4")));
    }
}

void CTwinTitleBar::insertMenuWidget(QWidget* w)
{
    w->setObjectName(QStringLiteral("twinMenu"));
    w->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    w->setAutoFillBackground(false);
    // The constructor fills the layout as spacing 0, icon 1, spacing 2, title 3, stretch 4. The
    // gap goes in at 4 and the menu at 5, which pushes the stretch to 6 and keeps the caption
    // buttons at the right edge. Adding items before the title means adjusting both indices. A
    // second call would insert ahead of the earlier menu without removing it.
    m_layout->insertSpacing(4, 20);
    m_layout->insertWidget(5, w, 0, Qt::AlignVCenter);
}

void CTwinTitleBar::updateWindowState(Qt::WindowStates s)
{
    // Without m_minMax the buttons and most of the actions below are null.
    if (!m_minMax)
        return;
    const bool maximized = s & Qt::WindowMaximized;
    m_maximizeButton->setVisible(!maximized);
    m_maximizeAction->setEnabled(!maximized);
    m_restoreButton->setVisible(maximized);
    m_restoreAction->setEnabled(maximized);
    // A maximized window can be neither moved nor resized from the menu, matching
    // mousePressEvent(), which starts no drag then.
    m_moveAction->setEnabled(!maximized);
    m_sizeAction->setEnabled(!maximized);
}

void CTwinTitleBar::sysMenuMoveWindow()
{
    Platform::windowFramePlatform().startKeyboardMove(windowHandleOf(frameWindow()));
}

void CTwinTitleBar::sysMenuResizeWindow()
{
    Platform::windowFramePlatform().startKeyboardSize(windowHandleOf(frameWindow()));
}

void CTwinTitleBar::mousePressEvent(QMouseEvent* event)
{
    QWidget* window = frameWindow();
    const QPoint pos = event->position().toPoint();
    // The icon is tested before the drag, so a left press on it opens the menu even when the
    // window is maximized.
    if (event->button() == Qt::LeftButton && m_iconLabel->geometry().contains(pos)) {
        m_menu->exec(m_iconLabel->mapToGlobal(m_iconLabel->rect().bottomLeft()) + QPoint(0, 2));
        return;
    }
    if (event->button() == Qt::LeftButton && !window->isMaximized()) {
        // Adds the bar's position in the window, the press position in the bar and the width of a
        // native frame, if there is one, because move() places the outer frame. With the bar at
        // (4, 1), a press at (50, 10) and no native frame, the offset is (54, 11).
        const QPoint offset =
            this->pos() + pos + (window->geometry().topLeft() - window->frameGeometry().topLeft());
        m_dragX = offset.x();
        m_dragY = offset.y();
        m_dragging = true;
        return;
    }
    m_dragging = false;
    // Presses not handled here go on to the parent window.
    event->ignore();
}

void CTwinTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_dragging) {
        // Works from the absolute pointer position, so no error builds up while the bar itself
        // moves. With an offset of (54, 11), a pointer at (400, 300) puts the window at (346,
        // 289).
        frameWindow()->move(event->globalPosition().toPoint() - dragOffset());
        return;
    }
    event->ignore();
}

void CTwinTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    // In a release event buttons() holds the buttons still down, so releasing another button
    // during a left drag does not end it.
    if (m_dragging && !(event->buttons() & Qt::LeftButton))
        m_dragging = false;
    if (event->button() == Qt::RightButton)
        m_menu->exec(event->globalPosition().toPoint());
}

void CTwinTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // This override does not call mousePressEvent(), as the base implementation would, so the
    // second press of a double click starts no drag.
    if (!m_minMax || event->button() != Qt::LeftButton)
        return;
    QWidget* window = frameWindow();
    // Only a window in the plain normal state maximises; minimised or maximised ones restore.
    if ((window->windowState() & ~Qt::WindowActive) == Qt::WindowNoState)
        window->showMaximized();
    else
        window->showNormal();
}
