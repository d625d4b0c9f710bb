/*
 * Shows the program's frameless windows and works them as a user would, through mouse events, menu
 * entries and caption buttons, then reads back geometry, state, cursor and pixels. Mouse events
 * are sent straight to the title bar or to one of the four border strips, with local and global
 * positions chosen separately. Popup menus run their own event loop, so a helper that closes them
 * has to be created before the event that opens them. Calls that go to the window system are
 * recorded by a fake platform and compared by name and order. Each test builds its own windows, so
 * no state passes from one to the next except the application's style.
 */
#include "tests/support/twin/cfakewindowframeplatform.h"
#include "tests/support/twin/picturecheck.h"
#include "twin/controls/pixmapwidgets.h"
#include "twin/style/ctwinstyle.h"
#include "twin/window/ctwinmainwindow.h"
#include "twin/window/ctwintitlebar.h"
#include "twin/window/ctwinwindow.h"
#include "twin/window/cwindowborder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using PictureCheck::picture;
using PictureCheck::shows;

namespace {

/** Delivers one mouse event to \a target with the given local and global positions. */
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, const QPoint& global,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local position tells the widget where it was hit and the global one how far the pointer
    // has travelled. The tests move only the global one during a drag, as if the window did not
    // follow, so code that uses the local position would give wrong results.
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    // Delivered at once, not queued: when this returns, the handler has run and the geometry can
    // be read. The event can therefore live on the stack.
    QApplication::sendEvent(target, &event);
}

/** The texts of \a menu's entries, "-" for a separator. */
QStringList entryTexts(const QMenu* menu)
{
    // Separators stay in the list as "-", so the comparison also covers their place and number.
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* a : actions)
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Returns the first action whose text is exactly the given one, or null. The callers use the
// result at once, so the text must be an entry that the menu has in that configuration.
QAction* entry(const QMenu* menu, const QString& text)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

/** Closes the next popup menu that opens and records where it was. */
class CMenuCloser : public QObject
{
public:
    // The zero timer fires as soon as an event loop runs. sendMouse blocks while the popup is
    // open, and the popup's own loop is the one that lets the timer run, so the closer must exist
    // before the mouse event is sent. Without it the test would wait in the open menu.
    explicit CMenuCloser(QMenu* menu)
        : m_menu(menu)
    {
        QTimer::singleShot(0, this, [this] {
            // Visibility and position are read before close(), since the test asks for them only
            // after the menu has gone.
            m_shown = m_menu->isVisible();
            m_pos = m_menu->pos();
            m_menu->close();
        });
    }
    bool shown() const { return m_shown; }
    QPoint pos() const { return m_pos; }

private:
    QMenu* m_menu;
    // Stays false if no event loop ran during the mouse event, so a menu that was not opened in
    // this way makes the test fail.
    bool m_shown = false;
    QPoint m_pos;
};

} // namespace

// Windows are created on the stack, are shown and waited for where size or state matters, and go
// away with the test. The indexes of borders() used throughout follow the order that frameLayout
// checks: top, bottom, left, right.
class TestTwinWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new CTwinStyle); }

    // Pins down the frame of a 320 x 220 window to the pixel; the other tests rely on these
    // thicknesses when they choose their points.
    void frameLayout()
    {
        CTwinWindow window(QStringLiteral("Frame"), true, true, nullptr);
        auto* content = new QLabel(QStringLiteral("content"));
        // The minimum of 200 x 100 is less than the room in the window, so the content is
        // stretched to fill its cell and the exact geometry below holds.
        content->setMinimumSize(200, 100);
        window.setContentWidget(content);
        window.resize(320, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<CWindowBorder*> borders = window.borders();
        QCOMPARE(borders.size(), 4);
        QCOMPARE(borders.at(0)->side(), int(CWindowBorder::EdgeTop));
        QCOMPARE(borders.at(1)->side(), int(CWindowBorder::EdgeBottom));
        QCOMPARE(borders.at(2)->side(), int(CWindowBorder::EdgeLeft));
        QCOMPARE(borders.at(3)->side(), int(CWindowBorder::EdgeRight));
        // The top strip is 1 high, the others 2 thick. Top and bottom take the full width, so the
        // side strips are 220 - 1 - 2 = 217 high and start at y 1.
        QCOMPARE(borders.at(0)->geometry(), QRect(0, 0, 320, 1));
        QCOMPARE(borders.at(1)->geometry(), QRect(0, 218, 320, 2));
        QCOMPARE(borders.at(2)->geometry(), QRect(0, 1, 2, 217));
        QCOMPARE(borders.at(3)->geometry(), QRect(318, 1, 2, 217));
        // Between the side strips 320 - 4 = 316 pixels are left for the title bar, directly under
        // the top strip.
        QCOMPARE(window.titleBar()->geometry(), QRect(2, 1, 316, 37));
        // Starts below the title bar at 1 + 37 = 38 and ends above the bottom strip: 220 - 38 - 2
        // = 180. It is one narrower than the title bar, 315 instead of 316, because column 317
        // belongs to a separator.
        QCOMPARE(content->geometry(), QRect(2, 38, 315, 180));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(214, 214, 211));

        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixel(160, 0), qRgb(77, 77, 77));
        QVERIFY(shows(shot, picture(QStringLiteral("window_border_left")), QPoint(0, 100)));
        QVERIFY(shows(shot, picture(QStringLiteral("window_border_right")), QPoint(318, 100)));
        QVERIFY(shows(shot, picture(QStringLiteral("window_border_bottom")), QPoint(160, 218)));
        QCOMPARE(shot.pixel(317, 100), qRgb(25, 25, 25)); // separator strip beside the content
        // Caption buttons show their whole picture.
        const QPushButton* close = window.titleBar()->closeButton();
        // The button's corner is translated into window coordinates, since the picture is looked
        // for in the grab of the whole window.
        QVERIFY(shows(shot, picture(QStringLiteral("btn_winclose_up")),
                      close->mapTo(&window, QPoint(0, 0))));
    }

    // The mask leaves out exactly one pixel in each corner of a 200 x 150 window.
    void cornerPixelsAreCutAway()
    {
        CTwinWindow window(QStringLiteral("Mask"), false, true, nullptr);
        window.resize(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRegion mask = window.mask();
        for (const QPoint& corner :
             {QPoint(0, 0), QPoint(199, 0), QPoint(0, 149), QPoint(199, 149)})
            QVERIFY(!mask.contains(corner));
        // The direct neighbours of the corners and the middle must still belong to the window, so
        // a larger rounding fails.
        for (const QPoint& inside :
             {QPoint(1, 0), QPoint(0, 1), QPoint(198, 149), QPoint(199, 148), QPoint(100, 75)})
            QVERIFY(mask.contains(inside));
        QCOMPARE(mask.boundingRect(), QRect(0, 0, 200, 150));
        // One rectangle for the top row from x 1 to 198, one for the full rows 1 to 148, one for
        // the bottom row. Any other shape, such as a two-step corner, would need more.
        QCOMPARE(mask.rectCount(), 3);
    }

    // The two flags are the constructor's arguments. Move is there in each case, Restore, Size,
    // Minimize and Maximize come with the first flag and Close with the second. The separator
    // stays as the last entry when there is no Close.
    void windowMenuEntries_data()
    {
        QTest::addColumn<bool>("minMax");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("min/max and close")
            << true << true
            << QStringList{"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Close"};
        QTest::newRow("close only") << false << true << QStringList{"Move", "-", "Close"};
        QTest::newRow("min/max only")
            << true << false << QStringList{"Restore", "Move", "Size", "Minimize", "Maximize", "-"};
        QTest::newRow("neither") << false << false << QStringList{"Move", "-"};
    }

    // Compares menu and caption buttons for the same pair of flags, so the two cannot drift apart.
    // A button that a window does not have is a null pointer, not a hidden widget, and callers
    // must check for that.
    void windowMenuEntries()
    {
        QFETCH(bool, minMax);
        QFETCH(bool, close);
        QFETCH(QStringList, entries);
        CTwinWindow window(QStringLiteral("Menu"), minMax, close, nullptr);
        CTwinTitleBar* bar = window.titleBar();
        QCOMPARE(entryTexts(bar->windowMenu()), entries);
        QCOMPARE(bar->minimizeButton() != nullptr, minMax);
        QCOMPARE(bar->maximizeButton() != nullptr, minMax);
        QCOMPARE(bar->restoreButton() != nullptr, minMax);
        QCOMPARE(bar->closeButton() != nullptr, close);
        QVERIFY(entry(bar->windowMenu(), QStringLiteral("Move"))->isEnabled());
        if (close) {
            const QAction* closeEntry = entry(bar->windowMenu(), QStringLiteral("Close"));
            // Bold marks the default entry of a window menu.
            QVERIFY(closeEntry->font().bold());
            QCOMPARE(closeEntry->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
            QCOMPARE(bar->closeButton()->toolTip(), QStringLiteral("Close"));
            QCOMPARE(bar->closeButton()->size(), QSize(19, 20));
            // A click on a caption button must not take the keyboard focus away from the content.
            QCOMPARE(bar->closeButton()->focusPolicy(), Qt::NoFocus);
            // The picture shows what the button does, so the name appears only in the tool tip.
            QVERIFY(bar->closeButton()->text().isEmpty());
        }
        QCOMPARE(bar->titleLabel()->objectName(), QStringLiteral("twinWinTitle"));
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("Menu"));
        QCOMPARE(bar->iconLabel()->size(), QSize(16, 16));
    }

    // Goes through the states by the caption buttons first and then by the menu, always with the
    // same window, so each step starts from the state that the step before has left.
    void windowStateDrivesButtonsAndMenu()
    {
        CTwinWindow window(QStringLiteral("State"), true, true, nullptr);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CTwinTitleBar* bar = window.titleBar();
        const QMenu* menu = bar->windowMenu();
        // Checks what has to change together: exactly one of the two buttons is visible, and Move
        // and Size are off while the window is maximized. Minimize is possible in both states. A
        // failing QCOMPARE leaves only this lambda; the test is marked as failed but continues.
        const auto check = [&](bool maximized) {
            QCOMPARE(bar->maximizeButton()->isVisible(), !maximized);
            QCOMPARE(bar->restoreButton()->isVisible(), maximized);
            QCOMPARE(entry(menu, QStringLiteral("Maximize"))->isEnabled(), !maximized);
            QCOMPARE(entry(menu, QStringLiteral("Restore"))->isEnabled(), maximized);
            QCOMPARE(entry(menu, QStringLiteral("Move"))->isEnabled(), !maximized);
            QCOMPARE(entry(menu, QStringLiteral("Size"))->isEnabled(), !maximized);
            QVERIFY(entry(menu, QStringLiteral("Minimize"))->isEnabled());
        };
        check(false);
        // The button is used once in each direction; the lambda then sees whether the title bar
        // has followed the change of state.
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QVERIFY(window.isMaximized());
        check(true);
        QTest::mouseClick(bar->restoreButton(), Qt::LeftButton);
        QVERIFY(!window.isMaximized());
        check(false);
        entry(menu, QStringLiteral("Maximize"))->trigger();
        QVERIFY(window.isMaximized());
        entry(menu, QStringLiteral("Restore"))->trigger();
        // Compared with the full state and not just with isMaximized(), so that no other flag such
        // as minimized may remain.
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        entry(menu, QStringLiteral("Close"))->trigger();
        QVERIFY(!window.isVisible());
    }

    void doubleClickMaximisesAndRestores()
    {
        CTwinWindow window(QStringLiteral("Double"), true, true, nullptr);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CTwinTitleBar* bar = window.titleBar();
        // In a bar about 300 wide this point is clear of the icon at the left and the buttons at
        // the right, which react to the mouse in their own way.
        const QPoint middle(150, 15);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, middle);
        QVERIFY(window.isMaximized());
        QTest::mouseDClick(bar, Qt::LeftButton, {}, middle);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        // Only the exact normal state maximises; a minimised window comes back.
        window.showMinimized();
        // From the minimised state the double click leads to normal and not to maximized. The
        // event can be sent although the window is not on the screen, because it goes to the title
        // bar directly.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, middle);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        // The window is in its normal state, so a left double click would maximise it; the right
        // button must leave it alone.
        QTest::mouseDClick(bar, Qt::RightButton, {}, middle);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    }

    // A window made without minimise and maximise has no button for it, and the double click must
    // not offer a way around that.
    void doubleClickIgnoredWithoutMinMax()
    {
        CTwinWindow window(QStringLiteral("Fixed"), false, true, nullptr);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseDClick(window.titleBar(), Qt::LeftButton, {}, QPoint(150, 15));
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    }

    void draggingTheTitleBarMovesTheWindow()
    {
        CTwinWindow window(QStringLiteral("Drag"), true, true, nullptr);
        window.setGeometry(100, 100, 300, 200);
        CTwinTitleBar* bar = window.titleBar();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The expected positions are relative to where the window really is, so the test does not
        // depend on the window system placing it at (100,100).
        const QPoint start = window.pos();

        const QPoint local(120, 10);
        const QPoint global = bar->mapToGlobal(local);
        sendMouse(bar, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(bar->isDragging());
        // The offset is the pressed point in window coordinates. With the title bar at (2,1) it is
        // (122,11). The new position is the global pointer less this offset: pressed at (222,111)
        // and moved to (252,131), a window from (100,100) goes to (130,120).
        QCOMPARE(bar->dragOffset(), bar->pos() + local);
        // During a move, button() is NoButton and the held one is found in buttons(), which is how
        // the title bar can tell a drag from a plain move.
        sendMouse(bar, QEvent::MouseMove, local, global + QPoint(30, 20), Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(window.pos(), start + QPoint(30, 20));
        sendMouse(bar, QEvent::MouseButtonRelease, local, global + QPoint(30, 20), Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!bar->isDragging());
        // A move without the button does nothing.
        sendMouse(bar, QEvent::MouseMove, local, global + QPoint(90, 90), Qt::NoButton,
                  Qt::NoButton);
        QCOMPARE(window.pos(), start + QPoint(30, 20));

        // A maximised window does not drag.
        window.showMaximized();
        const QPoint maximizedAt = window.pos();
        // The press itself must not start a drag, so the move that follows with the button held
        // has nothing to carry on. The position is computed anew because the title bar has moved
        // with the window.
        sendMouse(bar, QEvent::MouseButtonPress, local, bar->mapToGlobal(local), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(!bar->isDragging());
        sendMouse(bar, QEvent::MouseMove, local, bar->mapToGlobal(local) + QPoint(40, 40),
                  Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.pos(), maximizedAt);
    }

    void iconPressOpensTheMenu()
    {
        CTwinWindow window(QStringLiteral("Icon"), true, true, nullptr);
        window.setGeometry(100, 100, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CTwinTitleBar* bar = window.titleBar();
        // The label's geometry is in title bar coordinates, the same ones in which the press is
        // sent to the bar.
        const QPoint onIcon = bar->iconLabel()->geometry().center();

        CMenuCloser closer(bar->windowMenu());
        sendMouse(bar, QEvent::MouseButtonPress, onIcon, bar->mapToGlobal(onIcon), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(closer.shown());
        // The press on the icon is used up by the menu. If it also began a drag, the window would
        // follow the pointer after the menu has closed.
        QVERIFY(!bar->isDragging());
        // The icon is 16 high, so 15 is its last row, and the menu is expected 2 below that. A
        // distance of up to 4 is accepted, as the window system may shift a popup a little.
        const QPoint below = bar->iconLabel()->mapToGlobal(QPoint(0, 15)) + QPoint(0, 2);
        QVERIFY2((closer.pos() - below).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(closer.pos().x()).arg(closer.pos().y())));
    }

    // The right button opens the menu when it is released, not when it is pressed, and at the
    // pointer instead of under the icon. The window here has no minimise and maximise, which makes
    // no difference to that.
    void rightReleaseOpensTheMenuAtThePointer()
    {
        CTwinWindow window(QStringLiteral("Right"), false, true, nullptr);
        window.setGeometry(100, 100, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CTwinTitleBar* bar = window.titleBar();
        const QPoint local(200, 12);
        const QPoint global = bar->mapToGlobal(local);

        CMenuCloser closer(bar->windowMenu());
        sendMouse(bar, QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton);
        QVERIFY(closer.shown());
        QVERIFY((closer.pos() - global).manhattanLength() <= 4);
    }

    // Each row names a strip, a point on it and a pointer movement, and gives the resulting window
    // rectangle. Corners are reached from either of the strips that meet there.
    void borderResizes_data()
    {
        QTest::addColumn<int>("border");   // index in borders(): top, bottom, left, right
        QTest::addColumn<QPoint>("hover"); // in the strip; negative x or y count from the end
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("expected");
        // Must be the geometry that borderResizes gives its window, since the expected rectangles
        // are derived from it.
        const QRect start(100, 100, 400, 300);
        // At y 100 the left strip is far from its ends, so just the left edge moves: the 7 pixels
        // down are ignored, and the window grows from 400 to 430 with its right edge in place.
        QTest::newRow("left") << 2 << QPoint(1, 100) << QPoint(-30, 7)
                              << start.adjusted(-30, 0, 0, 0);
        QTest::newRow("right") << 3 << QPoint(1, 100) << QPoint(30, 7)
                               << start.adjusted(0, 0, 30, 0);
        QTest::newRow("top") << 0 << QPoint(200, 0) << QPoint(9, -20)
                             << start.adjusted(0, -20, 0, 0);
        QTest::newRow("bottom") << 1 << QPoint(200, 1) << QPoint(9, 20)
                                << start.adjusted(0, 0, 0, 20);
        // Three pixels from the start of the top strip counts as the corner, so both parts of the
        // movement are used.
        QTest::newRow("top-left") << 0 << QPoint(3, 0) << QPoint(-10, -15)
                                  << start.adjusted(-10, -15, 0, 0);
        QTest::newRow("top-right")
            << 0 << QPoint(-3, 0) << QPoint(10, -15) << start.adjusted(0, -15, 10, 0);
        // Taken from the left strip, 3 before its end; it is 297 high here, so the point is at y
        // 294. The left edge and the bottom edge move together.
        QTest::newRow("bottom-left")
            << 2 << QPoint(1, -3) << QPoint(-10, 15) << start.adjusted(-10, 0, 0, 15);
        QTest::newRow("bottom-right")
            << 1 << QPoint(-3, 1) << QPoint(10, 15) << start.adjusted(0, 0, 10, 15);
        // Moving the left edge inwards by 25 shrinks the window from 400 to 375, and its x goes
        // from 100 to 125.
        QTest::newRow("left grows the other way")
            << 2 << QPoint(1, 100) << QPoint(25, 0) << start.adjusted(25, 0, 0, 0);
        QTest::newRow("top-left corner from the left strip")
            << 2 << QPoint(0, 2) << QPoint(-5, -5) << start.adjusted(-5, -5, 0, 0);
    }

    // A drag takes three steps: a move without a button, by which the strip works out its edges,
    // then the press, then a move with the button held.
    void borderResizes()
    {
        QFETCH(int, border);
        QFETCH(QPoint, hover);
        QFETCH(QPoint, drag);
        QFETCH(QRect, expected);
        CTwinWindow window(QStringLiteral("Resize"), true, true, nullptr);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CWindowBorder* strip = window.borders().at(border);
        // Turns a negative value into a distance from the far end: -3 on the bottom strip of 400
        // becomes 397. This can be done only here, where the strip has its real size.
        const QPoint at(hover.x() < 0 ? strip->width() + hover.x() : hover.x(),
                        hover.y() < 0 ? strip->height() + hover.y() : hover.y());

        const QPoint global = strip->mapToGlobal(at);
        // The hover comes first, as it does with a real pointer, which cannot press on a strip
        // without having entered it.
        sendMouse(strip, QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton);
        sendMouse(strip, QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton);
        // The local point stays where it was pressed and only the global one moves, so the new
        // size must come from the global distance.
        sendMouse(strip, QEvent::MouseMove, at, global + drag, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.geometry(), expected);
        // The drag keeps the edges it started on, wherever the pointer goes.
        sendMouse(strip, QEvent::MouseMove, QPoint(-50, -50), global + drag, Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(window.geometry(), expected);
    }

    // Each part drags one edge much further than allowed and checks two things: the size stops at
    // the limit, and the opposite edge has not moved. The geometry is set back before each drag,
    // so every limit is tested from the same start.
    void borderResizeIsBounded()
    {
        CTwinWindow window(QStringLiteral("Bounds"), true, true, nullptr);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken from the window and required to be positive; with an empty hint the comparisons
        // below would not test a limit.
        const QSize hint = window.minimumSizeHint();
        QVERIFY(hint.width() > 0 && hint.height() > 0);

        // A whole drag, including the release, so that the next one does not start while the strip
        // still believes it is being held.
        const auto dragBorder = [&window](int index, const QPoint& at, const QPoint& drag) {
            CWindowBorder* strip = window.borders().at(index);
            const QPoint global = strip->mapToGlobal(at);
            sendMouse(strip, QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton);
            sendMouse(strip, QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton);
            sendMouse(strip, QEvent::MouseMove, at, global + drag, Qt::NoButton, Qt::LeftButton);
            sendMouse(strip, QEvent::MouseButtonRelease, at, global + drag, Qt::LeftButton,
                      Qt::NoButton);
        };

        // Shrinking from the left stops at the minimum size hint; the right edge stays.
        dragBorder(2, QPoint(1, 100), QPoint(1000, 0));
        // The window covers x 100 to 499. If the position were moved by the full 1000 and only the
        // width limited, the window would be pushed to the right instead of stopping.
        QCOMPARE(window.geometry().right(), 499);
        // The larger of hint and set minimum counts, the rule that the part with the larger
        // minimum below checks from the other side.
        QCOMPARE(window.width(), qMax(hint.width(), window.minimumWidth()));

        // From the top: the bottom stays.
        window.setGeometry(100, 100, 400, 300);
        dragBorder(0, QPoint(200, 0), QPoint(0, 1000));
        // The same for the height: 100 + 300 - 1 = 399 is the last row before the drag and after
        // it.
        QCOMPARE(window.geometry().bottom(), 399);
        QCOMPARE(window.height(), qMax(hint.height(), window.minimumHeight()));

        // A minimum size larger than the hint wins.
        window.setGeometry(100, 100, 400, 300);
        window.setMinimumSize(hint.width() + 50, hint.height() + 40);
        // The bottom edge goes up by 1000, so here the top is the edge that stays, and the height
        // ends at the set minimum, 40 above the hint.
        dragBorder(1, QPoint(-0 + 200, 1), QPoint(0, -1000));
        QCOMPARE(window.geometry().top(), 100);
        QCOMPARE(window.height(), hint.height() + 40);

        // Growing stops at the maximum size.
        window.setMaximumSize(450, 350);
        window.setGeometry(100, 100, 400, 300);
        dragBorder(3, QPoint(1, 100), QPoint(1000, 0));
        // The width goes from 400 to 450 and stops there. The height remains 300, because the
        // right edge alone is dragged, though 350 would be allowed.
        QCOMPARE(window.geometry(), QRect(100, 100, 450, 300));
    }

    // The limits of the corner zones are strict at both ends. The window is 200 high, so the left
    // strip has 200 - 1 - 2 = 197 rows: rows 0 to 7 are the upper corner, row 8 is plain edge, row
    // 189 (197 - 8) still is, and rows 190 to 196 are the lower corner.
    void cornerTestIsStrict_data()
    {
        QTest::addColumn<int>("y"); // from the end of the left strip when negative
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("cursor");
        // The edges are flags, and a corner is two of them joined. The cursor follows from that:
        // the two diagonals for top-left and bottom-left, the horizontal arrow for the left edge
        // alone.
        const int left = CWindowBorder::EdgeLeft;
        QTest::newRow("first pixel")
            << 0 << (left | CWindowBorder::EdgeTop) << int(Qt::SizeFDiagCursor);
        QTest::newRow("7") << 7 << (left | CWindowBorder::EdgeTop) << int(Qt::SizeFDiagCursor);
        QTest::newRow("8") << 8 << left << int(Qt::SizeHorCursor);
        QTest::newRow("length - 8") << -8 << left << int(Qt::SizeHorCursor);
        QTest::newRow("length - 7")
            << -7 << (left | CWindowBorder::EdgeBottom) << int(Qt::SizeBDiagCursor);
        QTest::newRow("last pixel")
            << -1 << (left | CWindowBorder::EdgeBottom) << int(Qt::SizeBDiagCursor);
    }

    void cornerTestIsStrict()
    {
        QFETCH(int, y);
        QFETCH(int, edges);
        QFETCH(int, cursor);
        CTwinWindow window(QStringLiteral("Corners"), true, true, nullptr);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CWindowBorder* strip = window.borders().at(2);
        // One column into the 2 pixel wide strip; negative rows count back from its end, so -1 is
        // row 196.
        const QPoint at(1, y < 0 ? strip->height() + y : y);
        sendMouse(strip, QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton);
        // The hover alone has to settle both the edges and the cursor, without a press.
        QCOMPARE(strip->edges(), edges);
        QCOMPARE(int(strip->cursor().shape()), cursor);
    }

    void maximisedOrFixedWindowsDoNotResize()
    {
        CTwinWindow window(QStringLiteral("Still"), true, true, nullptr);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CWindowBorder* strip = window.borders().at(3);
        const QPoint at(1, 100);
        sendMouse(strip, QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton);
        // Qt sets this attribute when a widget gets a cursor of its own and clears it when that
        // cursor is taken away. It is checked first in the normal state, so that its absence later
        // is a real change.
        QVERIFY(strip->testAttribute(Qt::WA_SetCursor));

        window.showMaximized();
        const QRect maximized = window.geometry();
        sendMouse(strip, QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton);
        QVERIFY(!strip->testAttribute(Qt::WA_SetCursor)); // the default cursor again
        sendMouse(strip, QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(strip, QEvent::MouseMove, at, strip->mapToGlobal(at) + QPoint(-80, 0),
                  Qt::NoButton, Qt::LeftButton);
        // Neither the press nor the move with the button held may change a maximized window.
        QCOMPARE(window.geometry(), maximized);

        window.showNormal();
        strip->setResizable(false);
        // Mouse tracking is what brings moves without a pressed button to the strip. With resizing
        // off they are not needed, and the cursor is left as it is.
        QVERIFY(!strip->hasMouseTracking());
        const QRect normal = window.geometry();
        sendMouse(strip, QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(strip, QEvent::MouseMove, at, strip->mapToGlobal(at) + QPoint(-80, 0),
                  Qt::NoButton, Qt::LeftButton);
        // The events are sent directly and arrive despite the missing tracking, so this shows that
        // the strip itself refuses to resize.
        QCOMPARE(window.geometry(), normal);
    }

    void contentWidgetReplacement()
    {
        CTwinWindow window(QStringLiteral("Content"), false, false, nullptr);
        // A QPointer turns null when its object is deleted, which is how the test can tell below
        // that the replaced widget still exists.
        QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
        window.setContentWidget(first);
        QCOMPARE(first->parentWidget(), &window);
        auto* second = new QLabel(QStringLiteral("second"));
        window.setContentWidget(second);
        // The replaced widget is neither deleted nor released: it remains a child of the window,
        // which will delete it in the end, and is merely taken out of the layout. A caller can put
        // it back or delete it.
        QVERIFY(!first.isNull());
        QCOMPARE(first->parentWidget(), &window);
        QCOMPARE(window.contentWidget(), second);
        const auto* grid = qobject_cast<QGridLayout*>(window.layout());
        QVERIFY(grid);
        QCOMPARE(grid->indexOf(first), -1);
        QVERIFY(grid->indexOf(second) >= 0);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(second), &row, &column, &rowSpan, &columnSpan);
        // Row 2 comes after the top strip and the title bar, column 1 after the left strip. The
        // new widget has to take the same single cell as the old one.
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 1, 1, 1}));
    }

    void centring()
    {
        CTwinWindow window(QStringLiteral("Centre"), false, true, nullptr);
        // Odd sizes show how halves are rounded: 301 / 2 is 150 and 201 / 2 is 100.
        window.resize(301, 201);
        window.centerWindow();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // right() and bottom() are the last pixel, not one beyond. On a screen 800 wide the middle
        // is (0 + 799) / 2 = 399, and the window starts at 399 - 150 = 249.
        QCOMPARE(window.pos(), QPoint((screen.left() + screen.right()) / 2 - 301 / 2,
                                      (screen.top() + screen.bottom()) / 2 - 201 / 2));

        QWidget parent;
        parent.setGeometry(50, 60, 500, 400);
        CTwinWindow child(QStringLiteral("Child"), false, true, &parent);
        // Makes the child a window of its own, so that its position is in screen coordinates like
        // the parent's geometry, even though it has a parent.
        child.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        child.resize(200, 100);
        child.centerWindow();
        // The parent covers x 50 to 549 and y 60 to 459, which gives 299 - 100 = 199 and 259 - 50
        // = 209. It is never shown; its geometry is enough.
        QCOMPARE(child.pos(), QPoint((50 + 549) / 2 - 100, (60 + 459) / 2 - 50));
    }

    // The window has not been given a size when it is centred. A widget then still has Qt's
    // default size, not the one it gets from its layout on show(), and centring by the default
    // would leave it off the middle.
    void centringUsesTheSizeTheWindowWillShowWith()
    {
        CTwinWindow window(QStringLiteral("Unsized"), false, true, nullptr);
        auto* content = new QLabel(QStringLiteral("content"));
        content->setMinimumSize(220, 90);
        window.setContentWidget(content);
        window.centerWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint offset =
            window.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        // The two centres may differ by a pixel or so in each direction through halving odd sizes.
        QVERIFY(offset.manhattanLength() <= 2);
    }

    // Checks which requests reach the window system, for which window and in which order.
    void platformCalls()
    {
        // Created before the windows, so that it is in place when they make their first request.
        CFakeWindowFramePlatform platform;
        {
            // The inner block destroys this window before the record is cleared, so a request made
            // while it closes cannot be counted for the main window.
            CTwinWindow window(QStringLiteral("Plain"), true, true, nullptr);
            // Asking for the id makes Qt create the native window if there is none yet, so the
            // window need not be shown here.
            const auto handle = static_cast<Platform::WindowHandle>(window.winId());
            QCOMPARE(platform.operationsFor(handle), QStringList{QStringLiteral("addDropShadow")});

            // A frameless window cannot leave keyboard moving and sizing to a system frame, so
            // these two menu entries hand the request to the platform.
            entry(window.titleBar()->windowMenu(), QStringLiteral("Move"))->trigger();
            entry(window.titleBar()->windowMenu(), QStringLiteral("Size"))->trigger();
            QCOMPARE(
                platform.operationsFor(handle),
                (QStringList{QStringLiteral("addDropShadow"), QStringLiteral("startKeyboardMove"),
                             QStringLiteral("startKeyboardSize")}));
        }
        platform.clear();
        CTwinMainWindow main(QStringLiteral("Main"));
        const auto handle = static_cast<Platform::WindowHandle>(main.winId());
        // Exactly two requests are allowed, first the shadow that other windows get too and then
        // the main window's own style, both with the same handle.
        QCOMPARE(platform.calls().size(), 2);
        QCOMPARE(platform.calls().at(0).operation, QStringLiteral("addDropShadow"));
        QCOMPARE(platform.calls().at(1).operation, QStringLiteral("setMainWindowStyle"));
        QCOMPARE(platform.calls().at(0).window, handle);
        QCOMPARE(platform.calls().at(1).window, handle);
        // Compared as a whole, so an additional flag fails as much as a missing one.
        QCOMPARE(main.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
        QCOMPARE(main.windowTitle(), QStringLiteral("Main"));
    }

    // The menu bar of a main window sits in the title bar's row, behind the title. The window
    // keeps returning it from menuWidget(), although its parent is the title bar, which from then
    // on deletes it.
    void mainWindowMenuWidget()
    {
        CTwinMainWindow main(QStringLiteral("Main"));
        auto* menuBar = new QMenuBar;
        menuBar->addMenu(QStringLiteral("&File"));
        main.setMenuWidget(menuBar);
        QCOMPARE(main.menuWidget(), menuBar);
        QCOMPARE(menuBar->objectName(), QStringLiteral("twinMenu"));
        QCOMPARE(menuBar->parentWidget(), main.titleBar());
        // With this policy the menu bar does not grow beyond its size hint, so it takes no more of
        // the title bar's row than its entries need.
        QCOMPARE(menuBar->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        auto* row = qobject_cast<QHBoxLayout*>(main.titleBar()->layout());
        QVERIFY(row);
        // The checks use fixed places in the row: the title is item 3, a gap of 20 pixels item 4
        // and the menu bar item 5. Adding something in front of them shifts these numbers.
        QCOMPARE(row->itemAt(5)->widget(), menuBar);
        QCOMPARE(row->itemAt(4)->spacerItem()->sizeHint().width(), 20);
        QCOMPARE(row->itemAt(3)->widget(), main.titleBar()->titleLabel());

        // The filter hands moves on and lets them reach their target.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QVERIFY(!main.eventFilter(menuBar, &move));
    }

    // Tests the helpers that make widgets out of the skin's pictures: their size must follow the
    // picture, and a button's sheet must not reach its tool tip.
    void pixmapHelpers()
    {
        QWidget parent;
        QIcon icon(QStringLiteral(":/graphics/icon_ok.png"));
        QPushButton* button =
            createPixmapButton(&parent, QStringLiteral("btn_big"), QStringLiteral("Ok"), &icon);
        QCOMPARE(button->parentWidget(), &parent);
        QCOMPARE(button->size(), QSize(50, 35));
        // Equal minimum and maximum fix the button at the size of its picture, so a layout cannot
        // stretch or crop it.
        QCOMPARE(button->minimumSize(), button->maximumSize());
        QCOMPARE(button->toolTip(), QStringLiteral("Ok"));
        QVERIFY(button->text().isEmpty());
        // Reached by Tab, so Refresh, Export and the dialogs' buttons work without the mouse.
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);
        QCOMPARE(button->iconSize(), QSize(30, 30));
        QVERIFY(button->styleSheet().contains(QLatin1String("url(:/graphics/btn_big_over.png)")));
        // Scoped to buttons: the tool tip, which takes the button's sheet, keeps its own look.
        QVERIFY(button->styleSheet().startsWith(
            QLatin1String("QAbstractButton { background-image: url(:/graphics/btn_big_up.png); "
                          "border: 0px; spacing: 0; margin: 0 }")));
        QVERIFY(!button->styleSheet().contains(QLatin1String("* {")));

        // The skin's picture is what the button shows.
        button->resize(50, 35);
        // Only the corner is compared, because the icon covers the middle: 30 pixels in a width of
        // 50 start at x 10, beyond the 8 columns taken here.
        QVERIFY(shows(button->grab().toImage(),
                      picture(QStringLiteral("btn_big_up")).copy(0, 0, 8, 8), QPoint(0, 0)));

        QLabel* label =
            createPixmapLabel(&parent, QStringLiteral(":/graphics/mcpic_generic_off.png"));
        // The label takes the size of its picture, and the maximum is set with it, so a layout
        // cannot make it larger.
        QCOMPARE(label->size(), QSize(64, 96));
        QCOMPARE(label->maximumSize(), QSize(64, 96));
        setLabelPixmap(label, QPixmap(QStringLiteral(":/graphics/conn_usb.png")));
        // Setting another picture changes the size too; a label that kept 64 x 96 would leave an
        // empty area around the small picture.
        QCOMPARE(label->size(), QSize(11, 13));
        loadLabelPixmap(label, QStringLiteral(":/graphics/no_such_picture.png"));
        // A file that does not exist loads as a null pixmap of size 0 x 0. The label follows it
        // and takes up no room, instead of keeping the earlier picture's size.
        QCOMPARE(label->size(), QSize(0, 0));
    }
};

// Makes this a program of its own, separate from the style tests, with its own QApplication; that
// is why the style is installed again in this class.
QTEST_MAIN(TestTwinWindow)
#include "tst_twinwindow.moc"
