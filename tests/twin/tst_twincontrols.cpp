/*
 * Tests the twin controls by sending them mouse and key events and comparing geometry, signals and
 * grabbed pictures. A list's popup() returns only once the list has closed, so tests queue a
 * zero-delay timer beforehand; it fires in the popup's event loop and acts on the open list. Text
 * positions are found by colour in the grabbed image, and expected widths come from the font
 * metrics at run time, so no particular font is assumed. Style and style sheet belong to the
 * application and are shared by the tests.
 */
#include "base/gui/appstylesheet.h"
#include "tests/support/twin/picturecheck.h"
#include "twin/controls/ccomboboxbutton.h"
#include "twin/controls/ccomboboxmenu.h"
#include "twin/controls/cresizablestringlabel.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/controls/ctwintoolboxheader.h"
#include "twin/controls/elidetext.h"
#include "twin/style/ctwinstyle.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using PictureCheck::countColour;
using PictureCheck::picture;
using PictureCheck::shows;

namespace {

/** A combo box button with a popup list, as the device selector builds one. */
class CListComboBox : public CComboBoxButton
{
public:
    // Gives the button its list at construction, so that tests reach it through popup() straight
    // away.
    CListComboBox()
        : CComboBoxButton(nullptr)
    {
        setPopup(new CComboBoxMenu(this));
    }
};

/** Leftmost column of \a image holding a clearly red pixel, or -1. */
int firstRedColumn(const QImage& image)
{
    // Columns form the outer loop, so the first hit is the leftmost one whatever its row. With red
    // button text this is the left edge of the text.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The limits let slightly blended edge pixels count: (200, 60, 60) is red enough, the
            // paler (255, 128, 128) is not.
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return x;
        }
    }
    return -1;
}

/** The offscreen platform gives popups a frame margin of 2 pixels. */
bool nearlyAt(const QPoint& actual, const QPoint& wanted)
{
    const QPoint d = actual - wanted;
    // Only a shift to the right and down is allowed: for a wanted (30, 40), (32, 42) passes and
    // (29, 40) fails.
    return d.x() >= 0 && d.x() <= 2 && d.y() >= 0 && d.y() <= 2;
}

// Plain blue holds no red, so firstRedColumn() passes over the icon and still finds the text.
QIcon blueIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

} // namespace

// Qt Test runs each private slot as a test. initTestCase() runs before the others, and a slot
// ending in _data supplies the rows for the slot of the same name.
class TestTwinControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application takes ownership of the style, so it is not deleted here.
    void initTestCase() { QApplication::setStyle(new CTwinStyle); }

    void elidedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("extra"); // available = width of the text + extra
        QTest::newRow("fits exactly") << QStringLiteral("Serial number") << 0;
        QTest::newRow("fits with room") << QStringLiteral("Serial number") << 40;
        QTest::newRow("one pixel short") << QStringLiteral("Serial number") << -1;
        QTest::newRow("half") << QStringLiteral("Serial number") << -40;
        // Makes the available width negative for this short text, where no character can remain
        // before the ellipsis.
        QTest::newRow("nothing") << QStringLiteral("Serial number") << -1000;
        // The text is 0 pixels wide, so the available width is -10 and the result is the bare
        // ellipsis.
        QTest::newRow("empty") << QString() << -10;
    }

    // Checks properties of the result instead of fixed strings, because the place of the cut
    // depends on the font: the text is whole if it fits, and otherwise the longest prefix that
    // fits with the ellipsis.
    void elidedText()
    {
        QFETCH(QString, text);
        QFETCH(int, extra);
        const QFontMetrics fm(QApplication::font());
        // If the text is 80 pixels wide, the row "one pixel short" leaves 79.
        const int available = fm.horizontalAdvance(text) + extra;
        const QString shown = elideText(TextPair(text, QStringLiteral("...")), fm, available);
        if (extra >= 0) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY(shown.endsWith(QLatin1String("...")));
        // The ellipsis is shown even where it is wider than the space, so the width is checked
        // only when some text stands before it.
        const QString prefix = shown.chopped(3);
        QVERIFY(prefix.isEmpty() || text.startsWith(prefix));
        // As long as fits: the prefix with one more character would not.
        if (!prefix.isEmpty())
            QVERIFY(fm.horizontalAdvance(shown) <= available);
        // One more character must overflow, or the text was cut too early. The empty text has no
        // next character and skips this.
        if (prefix.size() < text.size()) {
            const QString longer = text.left(prefix.size() + 1) + QStringLiteral("...");
            QVERIFY(fm.horizontalAdvance(longer) > available);
        }
    }

    void resizableLabel()
    {
        const QString text = QStringLiteral("Bluetooth stack: a rather long value");
        CResizableStringLabel label(text, nullptr);
        // This indent is the 4 that is added to the widths below.
        label.setIndent(4);
        const QFontMetrics fm = label.fontMetrics();
        QCOMPARE(label.minimumSizeHint().width(), fm.horizontalAdvance(QStringLiteral("...")));
        QCOMPARE(label.sizeHint().width(), label.minimumSizeHint().width() + 4);
        QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        // Room for the text and its indent with no pixel to spare; the label must still show all
        // of it.
        label.resize(fm.horizontalAdvance(text) + 4, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.text(), text);

        label.resize(fm.horizontalAdvance(text) / 2, 20);
        QVERIFY(label.text().endsWith(QLatin1String("...")));
        QVERIFY(text.startsWith(label.text().chopped(3)));
        // More than the three dots: at half the width some of the text has to remain.
        QVERIFY(label.text().size() > 3);

        // Never less than the ellipsis.
        label.resize(1, 20);
        // text() gives what is shown, while fullText() keeps the original that a wider label needs
        // again.
        QCOMPARE(label.text(), QStringLiteral("..."));
        QCOMPARE(label.fullText(), text);
    }

    void comboButtonTextAndIcon()
    {
        CComboBoxButton button(nullptr);
        QCOMPARE(button.height(), 18);
        QPalette pal = button.palette();
        // Red text is what firstRedColumn() looks for in the grabbed images.
        pal.setColor(QPalette::ButtonText, Qt::red);
        button.setPalette(pal);
        button.setText(QStringLiteral("T100"));
        button.resize(120, 18);
        // The qualified call reads the base class's own text and not the one
        // CComboBoxButton::text() gives.
        const QString own = button.QPushButton::text();
        QVERIFY(own.isEmpty()); // only the pair holds the text

        const int plain = firstRedColumn(button.grab().toImage());
        QVERIFY(plain >= 4);
        const QIcon icon = blueIcon();
        button.setIcon(&icon);
        const QImage withIcon = button.grab().toImage();
        // The icon moves the text right by 21 pixels: its own 16 and 5 more.
        QCOMPARE(firstRedColumn(withIcon), plain + 21);
        // The middle of the icon: x is 4 + 8 = 12 and y is 1 - 1 + 8 = 8, so the icon's top-left
        // corner lies at (4, 0).
        QCOMPARE(withIcon.pixelColor(4 + 8, (18 - 16) / 2 - 1 + 8), QColor(Qt::blue));

        // A narrow button shortens the text.
        button.setText(QStringLiteral("A very long phone name that cannot fit"));
        button.resize(60, 18);
        QVERIFY(button.grab().toImage() != withIcon);
        // Shortening concerns the painting only; text() still returns the whole name.
        QCOMPARE(button.text(), QStringLiteral("A very long phone name that cannot fit"));
    }

    void comboButtonPiecesFollowTheState()
    {
        CComboBoxButton button(nullptr);
        button.resize(100, 18);
        const QImage up = button.grab().toImage();
        // The event is sent straight to the button, so the hover state does not depend on where
        // the mouse pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        const QImage over = button.grab().toImage();
        QVERIFY(over != up);
        // Compares one pixel at the left edge, half-way down the 18 pixel height, with the same
        // pixel of the hover picture.
        QCOMPARE(over.pixel(1, 9),
                 QImage(QStringLiteral(":/graphics/combo_left_over.png")).pixel(1, 9));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        // Leaving must bring back the first picture exactly, with nothing of the hover state left.
        QCOMPARE(button.grab().toImage(), up);
    }

    void comboListLayout()
    {
        // The actions are declared before the list and so outlive it, because locals are destroyed
        // in reverse order.
        QAction a(QStringLiteral("Phone A (USB)"));
        QAction b(QStringLiteral("Phone B"));
        CComboBoxMenu list(nullptr);
        list.setMinimumWidth(150);
        list.addActions({&a, &b});
        const QList<QRect> rects = list.itemRects();
        QCOMPARE(rects.size(), 2);
        // Margin 1 and panel 0 of the style.
        QCOMPARE(rects.at(0).topLeft(), QPoint(1, 1));
        // bottom() and right() of a QRect are the last row and column inside it, so the next entry
        // starts at bottom() + 1. In a list 150 wide the columns run from 0 to 149; the margin
        // takes 149 and the entry ends at 148, which is width - 2.
        QCOMPARE(rects.at(1).top(), rects.at(0).bottom() + 1);
        QCOMPARE(rects.at(0).right(), list.width() - 2);
        // One for the inclusive bottom row and one for the lower margin.
        QCOMPARE(list.height(), rects.at(1).bottom() + 2);
        QVERIFY(list.width() >= 150);
        QCOMPARE(list.actionAt(rects.at(1).center()), &b);
        // This point lies in the margin, which belongs to no entry.
        QCOMPARE(list.actionAt(QPoint(0, 0)), nullptr);

        list.clearActions();
        QVERIFY(list.actions().isEmpty());
        // Only the upper and lower margins of 1 pixel each remain.
        QCOMPARE(list.height(), 2);
    }

    void comboListDisabledEntryKeepsItOpen()
    {
        QAction none(QStringLiteral("No devices connected"));
        none.setEnabled(false);
        QAction phone(QStringLiteral("Phone"));
        CComboBoxMenu list(nullptr);
        list.addActions({&none, &phone});
        QSignalSpy triggered(&list, &CComboBoxMenu::triggered);

        bool stillOpen = false;
        // Must be queued before popup(), which does not return while the list is open. The click
        // on the disabled entry has to leave the list open; the click on the enabled one ends
        // popup().
        QTimer::singleShot(0, &list, [&] {
            QTest::mouseClick(&list, Qt::LeftButton, {}, list.itemRects().at(0).center());
            // Kept in a variable and checked after popup(): a QVERIFY here would leave only the
            // lambda, before the second click, and the list would stay open.
            stillOpen = list.isVisible();
            QTest::mouseClick(&list, Qt::LeftButton, {}, list.itemRects().at(1).center());
        });
        QAction* chosen = list.popup(QPoint(30, 40));
        QVERIFY(stillOpen);
        QCOMPARE(chosen, &phone);
        QVERIFY(!list.isVisible());
        QVERIFY(nearlyAt(list.pos(), QPoint(30, 40)));
        // Two clicks but one signal: the disabled entry emits none.
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.at(0).at(0).value<QAction*>(), &phone);
    }

    void comboListClosedWithoutChoice_data()
    {
        QTest::addColumn<bool>("clickOutside");
        QTest::newRow("click outside") << true;
        QTest::newRow("hidden by the system") << false;
    }

    // Both rows must end alike: popup() returns null, the list is hidden and no signal is sent.
    void comboListClosedWithoutChoice()
    {
        QFETCH(bool, clickOutside);
        QAction phone(QStringLiteral("Phone"));
        CComboBoxMenu list(nullptr);
        list.addActions({&phone});
        QSignalSpy triggered(&list, &CComboBoxMenu::triggered);

        QTimer::singleShot(0, &list, [&] {
            // Hover first, so a stale hovered entry could not be taken for a choice.
            QTest::mouseMove(&list, list.itemRects().at(0).center());
            if (clickOutside)
                QTest::mouseClick(&list, Qt::LeftButton, {},
                                  QPoint(list.width() + 20, list.height() + 20));
            else
                list.hide();
        });
        // The null result is how the caller learns that nothing was chosen.
        QCOMPARE(list.popup(QPoint(10, 10)), nullptr);
        QVERIFY(!list.isVisible());
        QCOMPARE(triggered.size(), 0);
    }

    void comboButtonOpensItsList()
    {
        CListComboBox combo;
        combo.resize(120, 18);
        combo.move(200, 100);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QAction phone(QStringLiteral("Phone"));
        combo.popup()->addActions({&phone});
        // The button is 120 wide, and its list must be at least 3 pixels wider.
        QCOMPARE(combo.popup()->minimumWidth(), 123);
        QSignalSpy clicked(&combo, &QPushButton::clicked);

        QPoint shownAt;
        QTimer::singleShot(0, &combo, [&] {
            // Read while the list is open, as the timer runs inside the button's press handling.
            shownAt = combo.popup()->pos();
            QTest::mouseClick(combo.popup(), Qt::LeftButton, {},
                              combo.popup()->itemRects().at(0).center());
        });
        // The spy has to exist before the press: mousePress() opens the list and returns only
        // after the queued click has closed it.
        QSignalSpy triggered(combo.popup(), &CComboBoxMenu::triggered);
        QTest::mousePress(&combo, Qt::LeftButton, {}, QPoint(10, 9));
        QCOMPARE(triggered.size(), 1);
        // The list belongs 1 pixel left of the button and 17 + 2 = 19 pixels below its top edge,
        // with the tolerance of nearlyAt().
        QVERIFY(nearlyAt(shownAt, combo.mapToGlobal(QPoint(0, 17)) + QPoint(-1, 2)));
        QTest::mouseRelease(&combo, Qt::LeftButton, {}, QPoint(10, 9));
        // The release that follows the closed list must not count as a click on the button.
        QCOMPARE(clicked.size(), 0);
    }

    void comboListIsAsWideAsItsWidestEntry_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("text") << false;
        QTest::newRow("icon and text") << true;
    }

    // The widest entry must get room for its whole text, with and without an icon, while the
    // application's style sheet is set.
    void comboListIsAsWideAsItsWidestEntry()
    {
        QFETCH(bool, withIcon);
        qApp->setStyleSheet(applicationStyleSheet());
        QAction narrow(QStringLiteral("Ada"));
        QAction wide(QStringLiteral("Ada's T-900 (Trovane T-900 smartphone) via Bluetooth"));
        if (withIcon)
            wide.setIcon(blueIcon());
        // A checked entry also needs room for its mark, which makes it the widest case.
        wide.setCheckable(true);
        wide.setChecked(true);
        CComboBoxMenu list(nullptr);
        list.setMinimumWidth(123);
        list.addActions({&narrow, &wide});
        // The text as the style draws it, its icon column and margins, and the check mark.
        const int text = QFontMetrics(list.font()).horizontalAdvance(wide.text());
        // For a text 300 pixels wide the entry needs at least 300 + 21 + 5 = 326 pixels, or 340
        // with an icon.
        QVERIFY2(
            list.itemRects().at(1).width() >= text + 21 + 5 + (withIcon ? 14 : 0),
            qPrintable(QStringLiteral("%1 for %2").arg(list.itemRects().at(1).width()).arg(text)));
        // The sheet is set on the application and would otherwise carry over into the tests that
        // follow.
        qApp->setStyleSheet(QString());
    }

    void comboBoxByKeyboard()
    {
        CListComboBox combo;
        combo.resize(120, 18);
        combo.show();
        // Waits for activation, not just exposure, because only the active window has the keyboard
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(&combo));
        QAction a(QStringLiteral("Phone A"));
        QAction none(QStringLiteral("Phone B (gone)"));
        none.setEnabled(false);
        QAction c(QStringLiteral("Phone C"));
        combo.popup()->addActions({&a, &none, &c});
        combo.popup()->setCurrentAction(&a);
        QSignalSpy triggered(combo.popup(), &CComboBoxMenu::triggered);
        combo.setFocus();

        // Down chooses the next enabled entry at once, as a combo box does; Up at the top stays.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(triggered.size(), 1);
        // Down from Phone A passes over the disabled Phone B and lands on Phone C.
        QCOMPARE(triggered.at(0).at(0).value<QAction*>(), &c);
        // The test makes the chosen entry current itself, so the next Down starts from the last
        // one.
        combo.popup()->setCurrentAction(&c);
        QTest::keyClick(&combo, Qt::Key_Down);
        // No enabled entry follows Phone C, so the count stays at 1.
        QCOMPARE(triggered.size(), 1);

        // Space opens the list on the current entry; Up, Up and Return choose the first one
        // over the disabled one.
        QTimer::singleShot(0, &combo, [&] {
            QVERIFY(combo.popup()->isVisible());
            QTest::keyClick(combo.popup(), Qt::Key_Up);
            QTest::keyClick(combo.popup(), Qt::Key_Up);
            QTest::keyClick(combo.popup(), Qt::Key_Return);
        });
        // Returns only when the list has closed again, so the choice can be checked right after
        // it.
        QTest::keyClick(&combo, Qt::Key_Space);
        QCOMPARE(triggered.size(), 2);
        QCOMPARE(triggered.at(1).at(0).value<QAction*>(), &a);
        QVERIFY(!combo.popup()->isVisible());

        // Alt+Down opens it too; Escape closes it without a choice.
        QTimer::singleShot(0, &combo, [&] { QTest::keyClick(combo.popup(), Qt::Key_Escape); });
        QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(triggered.size(), 2);
        QVERIFY(!combo.popup()->isVisible());
        // The keyboard focus must be on the button after Escape, so that the next key reaches it.
        QVERIFY(combo.hasFocus());
    }

    void toolBoxOpensAndCloses()
    {
        CTwinToolBox box(nullptr);
        for (const char* title : {"Operating system", "Hardware", "Installed software"})
            box.addItem(new QLabel(QStringLiteral("page")), QString::fromLatin1(title));
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.currentIndex(), 0); // the first page opens by itself
        // Three headers of 17 pixels give the 51 used in the size checks below.
        box.setHeaderHeight(17);
        box.resize(200, 400);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        QVERIFY(box.header(0)->scrollArea()->isVisible());
        QTest::mouseClick(box.header(0), Qt::LeftButton);
        // A click on the header of the open page closes it, and -1 stands for no open page.
        QCOMPARE(box.currentIndex(), -1);
        QVERIFY(!box.header(0)->isActive());
        QVERIFY(!box.header(0)->scrollArea()->isVisible());
        QTest::mouseClick(box.header(0), Qt::LeftButton);
        QCOMPARE(box.currentIndex(), 0);
        // The second click opens the same page again, so the header works as a toggle.
        QVERIFY(box.header(0)->scrollArea()->isVisible());

        // Another header opens its page and closes the previous one.
        QTest::mouseClick(box.header(2), Qt::LeftButton);
        QCOMPARE(box.currentIndex(), 2);
        QVERIFY(!box.header(0)->isActive());
        QVERIFY(box.header(2)->scrollArea()->isVisible());
        // Only the left button counts.
        QTest::mouseClick(box.header(1), Qt::RightButton);
        QCOMPARE(box.currentIndex(), 2);

        // The three headers take 3 * 17 = 51 pixels, and only the open page adds its own height.
        QCOMPARE(box.sizeHint().height(), 51 + box.widget(2)->sizeHint().height());
        box.setCurrentIndex(-1);
        // With no page open, the minimum and the preferred height are both just the headers.
        QCOMPARE(box.minimumSizeHint().height(), 51);
        QCOMPARE(box.sizeHint().height(), 51);
        QCOMPARE(box.header(1)->height(), 17);
    }

    void toolBoxRemovesPages()
    {
        CTwinToolBox box(nullptr);
        // QPointer becomes null when the label is deleted, which shows whether removeItem()
        // deletes the page.
        QPointer<QWidget> first = new QLabel(QStringLiteral("1"));
        box.addItem(first, QStringLiteral("One"));
        box.addItem(new QLabel(QStringLiteral("2")), QStringLiteral("Two"));
        box.addItem(new QLabel(QStringLiteral("3")), QStringLiteral("Three"));
        box.setCurrentIndex(2);

        // Removing a page above the open one keeps the same page open.
        box.removeItem(0);
        QVERIFY(first.isNull()); // the page goes with its header
        QCOMPARE(box.count(), 2);
        // The page "Three" was open at index 2 and moves to 1 when the one above it goes.
        QCOMPARE(box.currentIndex(), 1);
        QVERIFY(box.header(1)->isActive());
        QCOMPARE(box.header(1)->title(), QStringLiteral("Three"));
        // The remaining headers are renumbered: "Two" goes from 1 to 0 and "Three" from 2 to 1.
        QCOMPARE(box.header(0)->index(), 0);
        QCOMPARE(box.header(1)->index(), 1);
        QSignalSpy activated(box.header(1), &CTwinToolBoxHeader::userActivated);
        QTest::mouseClick(box.header(1), Qt::LeftButton);
        // The signal must carry the new index 1; the old 2 would no longer name a page.
        QCOMPARE(activated.at(0).at(0).toInt(), 1);
        QCOMPARE(box.currentIndex(), -1);

        box.setCurrentIndex(1);
        box.removeItem(1);
        // Removing the open page leaves none open; the page "Two" is not opened in its place.
        QCOMPARE(box.currentIndex(), -1);
        box.setCurrentIndex(5); // out of range: nothing happens
        QCOMPARE(box.currentIndex(), -1);
    }

    void toolBoxHeaderPainting_data()
    {
        QTest::addColumn<bool>("underSheet");
        QTest::newRow("plain") << false;
        QTest::newRow("under the style sheet") << true;
    }

    // Paints the same header closed and open, first in the plain style and then under the style
    // sheet, and holds both to the same positions.
    void toolBoxHeaderPainting()
    {
        QFETCH(bool, underSheet);
        if (underSheet)
            qApp->setStyleSheet(applicationStyleSheet());
        CTwinToolBoxHeader header(0, QStringLiteral("Hardware"), new QLabel, nullptr);
        header.resize(150, 17);
        const QImage closed = header.grab().toImage();
        header.setActive(true);
        const QImage open = header.grab().toImage();
        QVERIFY(open != closed);
        // The title starts at x = 22, in black.
        int firstDark = -1;
        for (int x = 0; x < open.width() && firstDark < 0; ++x) {
            for (int y = 1; y < 16; ++y) {
                // Columns up to 16 are left out because the dark arrow is there and would be taken
                // for the title.
                if (qGray(open.pixel(x, y)) < 60 && x > 16) {
                    firstDark = x;
                    break;
                }
            }
        }
        // The first dark pixel may lie up to 2 pixels after x = 22, as a letter need not begin at
        // the very edge of its cell.
        QVERIFY2(firstDark >= 22 && firstDark <= 24, qPrintable(QString::number(firstDark)));
        // The tab's own picture and arrow, and no other text than the black title.
        QVERIFY(shows(open, picture(QStringLiteral("toolbox_header")), QPoint(145, 0)));
        // The arrow tells the state: it points down at (13, 7) when open and right at (14, 6) when
        // closed.
        QVERIFY(shows(open, picture(QStringLiteral("arrow_down_dark")), QPoint(13, 7)));
        QVERIFY(shows(closed, picture(QStringLiteral("arrow_right_dark")), QPoint(14, 6)));
        // A single pure white pixel fails this, so the title must not be painted in white as well.
        QCOMPARE(countColour(open, qRgb(255, 255, 255)), 0);
        qApp->setStyleSheet(QString());
    }
};

// Supplies main() with a QApplication. The include after it brings in the moc code, which a
// Q_OBJECT class declared in a .cpp needs.
QTEST_MAIN(TestTwinControls)
#include "tst_twincontrols.moc"
