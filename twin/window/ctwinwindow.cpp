#include "twin/window/ctwinwindow.h"

#include "twin/window/ctwintitlebar.h"
#include "twin/window/cwindowborder.h"
#include "twin/window/windowhandle.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

CTwinWindow::CTwinWindow(const QString& title, bool bMinMax, bool bClose, QWidget* parent)
    : QWidget(parent)
    , m_minMax(bMinMax)
    , m_close(bClose)
{
    setWindowTitle(title);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_MouseTracking);

    m_frameLayout = new QGridLayout(this);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QColor(214, 214, 211));
    setPalette(pal);

    // Only a window has a native frame to shadow; asking a child widget for its handle would
    // turn it into a native child. Dialogs become windows later and add the shadow then.
    if (isWindow())
        Platform::windowFramePlatform().addDropShadow(windowHandleOf(this));

    m_titleBar = new CTwinTitleBar(windowTitle(), this, bMinMax, bClose);

    auto* separator = new QWidget(this);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette separatorPalette = separator->palette();
    separatorPalette.setBrush(QPalette::All, separator->backgroundRole(), QColor(25, 25, 25));
    separator->setPalette(separatorPalette);

    auto* top = new CWindowBorder(this, CWindowBorder::EdgeTop, true, 8);
    top->setColor(QColor(77, 77, 77));
    auto* bottom = new CWindowBorder(this, CWindowBorder::EdgeBottom, true, 8);
    bottom->setPixmap(QPixmap(QStringLiteral(":/graphics/window_border_bottom.png")));
    auto* left = new CWindowBorder(this, CWindowBorder::EdgeLeft, true, 8);
    left->setPixmap(QPixmap(QStringLiteral(":/graphics/window_border_left.png")));
    auto* right = new CWindowBorder(this, CWindowBorder::EdgeRight, true, 8);
    right->setPixmap(QPixmap(QStringLiteral(":/graphics/window_border_right.png")));
    m_borders = {top, bottom, left, right};

    m_frameLayout->addWidget(top, 0, 0, 1, 4);
    m_frameLayout->addWidget(left, 1, 0, 2, 1);
    m_frameLayout->addWidget(m_titleBar, 1, 1, 1, 2);
    m_frameLayout->addWidget(right, 1, 3, 2, 1);
    m_frameLayout->addWidget(separator, 2, 2, 1, 1);
    m_frameLayout->addWidget(bottom, 3, 0, 1, 4);
}

CTwinWindow::~CTwinWindow() = default;

void CTwinWindow::setContentWidget(QWidget* w)
{
    if (m_contentWidget)
        m_frameLayout->removeWidget(m_contentWidget);
    m_contentWidget = w;
    if (w)
        m_frameLayout->addWidget(w, 2, 1, 1, 1);
    m_frameLayout->activate();
}

void CTwinWindow::centerWindow()
{
    const QRect reference =
        parentWidget() ? parentWidget()->geometry() : QGuiApplication::primaryScreen()->geometry();
    const auto place = [this, &reference] {
        move((reference.left() + reference.right()) / 2 - width() / 2,
             (reference.top() + reference.bottom()) / 2 - height() / 2);
    };
    m_frameLayout->activate();
    // A window never sized by hand takes its size hint when shown; take it now, or the
    // centre would be computed for a size the window will not have.
    if (!isVisible() && !testAttribute(Qt::WA_Resized)) {
        adjustSize();
        // The size hint measures wrapped text at the hint's width, not at a fixed width the
        // window keeps; measure it again at the final width, or its last lines are cut off.
        ensurePolished();
        if (hasHeightForWidth())
            resize(width(), qMax(height(), heightForWidth(width())));
    }
    place();
    // Activating the layout may change the size; centre once more with the final one.
    m_frameLayout->activate();
    place();
}

bool CTwinWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && m_titleBar)
        m_titleBar->updateWindowState(windowState());
    return QWidget::event(event);
}

void CTwinWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    QRegion shape(QRect(QPoint(1, 0), QPoint(w - 2, h - 1)));
    shape += QRect(QPoint(0, 1), QPoint(w - 1, h - 2));
    setMask(shape);
}
