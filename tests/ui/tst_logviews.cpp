/*
 * Checks the log views as a user meets them: contents are built in memory and given to a view, and
 * the outcome is read back from accessors, signals and the pixels of grabbed pictures. The usual
 * path is setLogContent() and then updateView(true), which builds the pages; updateView(false)
 * refreshes without replacing them. The view is given a raw pointer, so a test keeps its content
 * alive while the view updates from it. The handle bar, the text feeder and the stacked widget are
 * also tested on their own. Fonts, style and style sheet are set once for all tests, because the
 * expected sizes and colours depend on them.
 */
#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "tests/support/twin/picturecheck.h"
#include "tests/support/twin/programfonts.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/controls/ctwintoolboxheader.h"
#include "twin/style/ctwinstyle.h"
#include "ui/controls/ctextdisplaybutton.h"
#include "ui/views/cfindstate.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemmodel.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/csizebugstackedwidget.h"
#include "ui/views/ctextfeeder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <memory>
#include <set>

namespace {

/** Number of clearly dark pixels (text) in \a area of \a shot. */
int darkPixels(const QImage& shot, const QRect& area)
{
    // The area is clipped to the picture, so pixels outside it are never read; an area wholly
    // outside gives 0, as both loops then have nothing to run over. The limit of 100 leaves out
    // the backgrounds the tests expect: white is 255, the value band 200, and the marked row's
    // blue (166, 202, 240) comes to 195.
    int count = 0;
    const QRect clipped = area.intersected(shot.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++count;
    return count;
}

/** A mouse event with the buttons held as a real mouse reports them. */
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // sendEvent() delivers at once, so callers can check the result on the next line. For a press,
    // button and buttons both name the button; for a move, button is none and buttons holds what
    // is still down; for a release, it is the other way round.
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

/** A valid structured content with \a count sections, each holding one item. */
std::unique_ptr<CLogContent> sectionsContent(int count)
{
    // The caller owns the content. Section i becomes page i of the tool box, titled "Section i",
    // and each page has one row.
    auto content = std::make_unique<CLogContent>(true, QStringLiteral("PC"));
    for (int i = 0; i < count; ++i)
        content->addItem({QStringLiteral("Section %1").arg(i)},
                         new CLogItem(QStringLiteral("Item"), QStringLiteral("value")));
    if (count == 0)
        content->setStatus(RetrievalAborted); // valid without items, not empty
    content->setValid(true);
    return content;
}

/** The tool tip \a widget shows at \a pos, empty when none. */
QString toolTipAt(QWidget* widget, const QPoint& pos)
{
    // Hiding waits a moment; a tip closed at once shows what the next event asks for.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel"))
            top->close();
    // The event is sent straight to the widget, without the delay of a resting mouse. The text
    // alone would not do as an answer, so the visibility is asked first and a hidden tip counts as
    // no tip.
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

/** A valid content: page "Long" of \a rows items, then \a sections more pages of one item. */
std::unique_ptr<CLogContent> longPageContent(int rows, int sections)
{
    // The items of "Long" share one path and so land on one page, index 0; "Section i" follows as
    // page i + 1. With 200 rows and 2 sections the tool box has three pages.
    auto content = std::make_unique<CLogContent>(true, QStringLiteral("Phone"));
    for (int i = 0; i < rows; ++i)
        content->addItem({QStringLiteral("Long")},
                         new CLogItem(QStringLiteral("Row %1").arg(i), QStringLiteral("value")));
    for (int i = 0; i < sections; ++i)
        content->addItem({QStringLiteral("Section %1").arg(i)},
                         new CLogItem(QStringLiteral("Item"), QStringLiteral("value")));
    content->setValid(true);
    return content;
}

} // namespace

class TestLogViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The rows are measured and read: with the program's own faces.
        useProgramFonts();
        // The application takes ownership of the style. Both settings are global and stay in force
        // for all tests below.
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

    // Content that was neither made valid nor given a status has nothing to say: the status page
    // is up, but its labels are hidden, and not one dark pixel may show in the whole view.
    void emptyContentIsBlank()
    {
        CLogContent content(true, QStringLiteral("PC"));
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QCOMPARE(view.currentIndex(), int(CLogView::StatusPage));
        QVERIFY(view.statusTitleLabel()->isHidden());
        QVERIFY(view.statusDescriptionLabel()->isHidden());
        QCOMPARE(darkPixels(view.grab().toImage(), view.rect()), 0);
    }

    // A status without valid content is shown as a title with a description below it.
    // updateView(false) is enough here, as there are no pages to build.
    void statusOnlyContent()
    {
        CLogContent content(true, QStringLiteral("PC"));
        content.setStatus(RetrievalAborted);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(false);

        QLabel* title = view.statusTitleLabel();
        QLabel* description = view.statusDescriptionLabel();
        QCOMPARE(view.currentIndex(), int(CLogView::StatusPage));
        QCOMPARE(title->text(), QStringLiteral("Log retrieval aborted"));
        QCOMPARE(description->text(), QStringLiteral("Try to refresh the information."));
        QVERIFY(title->isVisible() && description->isVisible());
        // Touching is allowed, overlapping is not: the title's last pixel row may be at most the
        // description's first.
        QVERIFY(title->geometry().bottom() <= description->geometry().top());
        // Row 0 keeps 148 pixels free above the title; the margins are the labels' own.
        QVERIFY(title->geometry().top() >= 148);
        QCOMPARE(title->contentsMargins(), QMargins(25, 25, 25, 20));
        QCOMPARE(description->contentsMargins(), QMargins(25, 0, 25, 40));

        const QImage shot = view.grab().toImage();
        // The labels' geometry is relative to the page that holds them. One shift by that page's
        // position gives view coordinates only as long as the page is a direct child of the view.
        const QRect titleRect = title->geometry().translated(title->parentWidget()->pos());
        const QRect descRect =
            description->geometry().translated(description->parentWidget()->pos());
        QVERIFY(darkPixels(shot, titleRect) > 0);
        QVERIFY(darkPixels(shot, descRect) > 0);
        // Labels stand on white: the top-left corner of the title's margin is white.
        QCOMPARE(shot.pixel(titleRect.topLeft() + QPoint(2, 2)), qRgb(255, 255, 255));
    }

    void validContentShowsPage()
    {
        auto content = sectionsContent(2);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QCOMPARE(view.currentIndex(), int(CLogView::ContentPage));
        QCOMPARE(view.toolBox()->count(), 2);
        QCOMPARE(view.toolBox()->header(1)->title(), QStringLiteral("Section 1"));
        QCOMPARE(view.toolBox()->headerHeight(), 17);

        // A status-only update keeps the page and its tables.
        CLogItemViewTable* first = view.table();
        view.updateView(false);
        QCOMPARE(view.currentIndex(), int(CLogView::ContentPage));
        QCOMPARE(view.table(), first);
        QCOMPARE(first->page(), 0);
    }

    // One line feed anywhere makes a value multi-line, even when nothing follows it. Just the part
    // before the first feed is shown, so "\nb" shows an empty text, and the button is then the one
    // sign that there is more.
    void multiLineValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("button");
        QTest::newRow("one line") << QStringLiteral("single") << QStringLiteral("single") << false;
        QTest::newRow("two lines") << QStringLiteral("a\nb") << QStringLiteral("a") << true;
        QTest::newRow("ends with a line feed")
            << QStringLiteral("a\n") << QStringLiteral("a") << true;
        QTest::newRow("empty first line") << QStringLiteral("\nb") << QString() << true;
    }

    void multiLineValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, button);

        CLogContent content(true, QStringLiteral("PC"));
        content.addItem({QStringLiteral("S")}, new CLogItem(QStringLiteral("Name"), value));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);

        CLogItemViewTable* table = view.table();
        // The colon is added by the table; the item's own name is plain "Name".
        QCOMPARE(table->nameText(0), QStringLiteral("Name:"));
        QCOMPARE(table->valueText(0), shown);
        QCOMPARE(table->hasButton(0), button);
        if (!button)
            return;
        // The button is painted: its text, size and tool tip are those of the button widget.
        const QRect displayButton = table->buttonRect(0);
        // The viewport is grabbed, not the table, because the button's rectangle is in viewport
        // coordinates. Clicks and tool tip events go to the viewport for the same reason.
        const QImage shot = table->viewport()->grab().toImage();
        QCOMPARE(shot.pixel(displayButton.topLeft() + QPoint(2, 2)), qRgb(255, 255, 255));
        QVERIFY(darkPixels(shot, displayButton) > 0); // "..."
        QCOMPARE(displayButton.size(), QSize(30, 20));
        QCOMPARE(toolTipAt(table->viewport(), displayButton.center()),
                 QStringLiteral("Click to view log content"));

        QSignalSpy spy(&view, &CLogItemView::displayLogDetailRequested);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, displayButton.center());
        QCOMPARE(spy.count(), 1);
        // The signal carries the whole value with its line feeds, not the first line that the row
        // shows.
        QCOMPARE(spy.first().first().toString(), value);
    }

    // The first path element becomes the page and takes no row; each deeper section takes a
    // heading row. A heading stands at the indent of its surroundings and what it holds stands 15
    // further in: "Outer" at 0, its item "second" and its section "Inner" at 15, "third" at 30.
    // Three items thus give five rows.
    void nestedSectionsIndent()
    {
        CLogContent content(true, QStringLiteral("PC"));
        const QString top = QStringLiteral("Top");
        const QString outer = QStringLiteral("Outer");
        const QString inner = QStringLiteral("Inner");
        content.addItem({top}, new CLogItem(QStringLiteral("first"), QStringLiteral("1")));
        content.addItem({top, outer}, new CLogItem(QStringLiteral("second"), QStringLiteral("2")));
        content.addItem({top, outer, inner},
                        new CLogItem(QStringLiteral("third"), QStringLiteral("3")));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);

        QCOMPARE(view.toolBox()->count(), 1);
        const CLogItemViewTable* table = view.table();
        QStringList rows;
        for (int i = 0; i < table->rowCount(); ++i)
            rows << table->nameText(i) + QLatin1Char('@') + QString::number(table->rowIndent(i)) +
                        QLatin1Char('=') + table->valueText(i);
        // Each row is written as name@indent=value, so one comparison covers order, depth and
        // text. Headings have nothing after the equals sign.
        QCOMPARE(rows, QStringList({QStringLiteral("first:@0=1"), QStringLiteral("Outer:@0="),
                                    QStringLiteral("second:@15=2"), QStringLiteral("Inner:@15="),
                                    QStringLiteral("third:@30=3")}));
    }

    void itemWithValueAndChildren()
    {
        // A node may be an item and a section at once: it shows its value, then its children.
        CLogContent content(true, QStringLiteral("PC"));
        auto* both = new CLogItem(QStringLiteral("Both"), QStringLiteral("v"));
        both->appendChild(new CLogItem(QStringLiteral("child"), QStringLiteral("c")));
        content.addItem({QStringLiteral("S")}, both);
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.updateView(true);
        const CLogItemViewTable* table = view.table();
        // The node gives two rows, first as an item with "v", then as a heading without a value,
        // and the child follows at indent 15. The view is never shown here: the rows exist as soon
        // as updateView() returns.
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->valueText(0), QStringLiteral("v"));
        QCOMPARE(table->nameText(1), QStringLiteral("Both:"));
        QCOMPARE(table->valueText(1), QString());
        QCOMPARE(table->rowIndent(2), 15);
    }

    // An item added with an empty path stands where sections usually stand, so its name becomes a
    // page title. Its value gets no row, and the page stays empty.
    void topLevelItemIsEmptyPage()
    {
        CLogContent content(true, QStringLiteral("PC"));
        content.addItem({}, new CLogItem(QStringLiteral("Alone"), QStringLiteral("hidden")));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.updateView(true);
        QCOMPARE(view.toolBox()->count(), 1);
        QCOMPARE(view.toolBox()->header(0)->title(), QStringLiteral("Alone"));
        QCOMPARE(view.table()->rowCount(), 0);
    }

    // Validity decides which page is up, not the number of items: with the same status but no
    // setValid(), statusOnlyContent() gets the status page. A tool box without pages has to be
    // coped with.
    void validWithoutRootShowsEmptyToolBox()
    {
        CLogContent content(true, QStringLiteral("PC"));
        content.setStatus(RetrievalAborted); // not empty, no items
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.updateView(true);
        QCOMPARE(view.currentIndex(), int(CLogView::ContentPage));
        QCOMPARE(view.toolBox()->count(), 0);
    }

    void valuesStandOnGreyBand()
    {
        CLogContent content(true, QStringLiteral("PC"));
        content.addItem({QStringLiteral("S")},
                        new CLogItem(QStringLiteral("Name"), QStringLiteral("Value")));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 300);
        view.show();
        view.updateView(true);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents(); // the layouts settle

        CLogItemViewTable* table = view.table();
        const QImage shot = view.grab().toImage();
        // The table gives its rectangles in viewport coordinates, but the picture is of the whole
        // view, so the corner is mapped and the size kept.
        const auto inView = [&](const QRect& r) {
            return QRect(table->viewport()->mapTo(&view, r.topLeft()), r.size());
        };
        const QRect name = inView(table->rowNameRect(0));
        const QRect value = inView(table->rowValueRect(0));
        // Right of the name text the page is white; right of the value text the band is grey.
        QCOMPARE(shot.pixel(name.right() - 2, name.center().y()), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(value.right() - 2, value.center().y()), qRgb(200, 200, 200));
        QVERIFY(darkPixels(shot, name) > 0);
        QVERIFY(darkPixels(shot, value) > 0);
        QCOMPARE(name.height(), 25);
        QCOMPARE(value.height(), 25);
    }

    void initLayoutAtAThird()
    {
        auto content = sectionsContent(1);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        // The handle is moved away first, so that initLayout() has something to put back. In a
        // view 600 wide it returns to 198, and the name column ends 25 pixels before the handle:
        // 198 - 25 = 173.
        view.resizer()->setOffset(300);
        view.initLayout();
        QCOMPARE(view.resizer()->offset(), 198);
        QCOMPARE(view.table()->nameColumnWidth(), 173);
        // Very small offsets never make the column negative.
        view.setColOffset(10);
        // 10 - 25 would be -15, which is held at 0.
        QCOMPARE(view.table()->nameColumnWidth(), 0);
    }

    void draggingStopsAtTheLimits()
    {
        auto content = sectionsContent(1);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        CLogItemViewResizer* resizer = view.resizer();
        QCOMPARE(resizer->width(), 600);
        // The handle's width comes from its picture, so the right limit is computed from it
        // instead of being written as a number.
        const int handleWidth = resizer->handleRect().width();
        QVERIFY(handleWidth > 0);
        QSignalSpy spy(resizer, &CLogItemViewResizer::resized);

        // A press just left of the handle (the one-pixel margin) grabs it.
        const QPoint grab(resizer->offset() - 1, 2);
        sendMouse(resizer, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(resizer->isDragging());
        // The offset is the handle's left edge. At the right the handle itself and the minimum of
        // 100 must still fit, so 590 is cut to 600 - handleWidth - 100; at the left 3 is raised to
        // 100.
        sendMouse(resizer, QEvent::MouseMove, QPoint(590, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 600 - handleWidth - 100);
        sendMouse(resizer, QEvent::MouseMove, QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 100);
        // The press was one pixel left of the handle, yet a move to 250 gives an offset of exactly
        // 250: the handle's left edge goes to the mouse, and the distance at the press is not
        // kept.
        sendMouse(resizer, QEvent::MouseMove, QPoint(250, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 250);
        QCOMPARE(spy.last().first().toInt(), 250);
        sendMouse(resizer, QEvent::MouseButtonRelease, QPoint(250, 2), Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!resizer->isDragging());
        // After the release a move without buttons must not carry the handle along.
        sendMouse(resizer, QEvent::MouseMove, QPoint(400, 2), Qt::NoButton, Qt::NoButton);
        QCOMPARE(resizer->offset(), 250);

        // Away from the handle, or with the right button, nothing is grabbed.
        sendMouse(resizer, QEvent::MouseButtonPress, QPoint(250 - 2, 2), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(!resizer->isDragging());
        sendMouse(resizer, QEvent::MouseButtonPress, QPoint(251, 2), Qt::RightButton,
                  Qt::RightButton);
        QVERIFY(!resizer->isDragging());
    }

    // In a bar of 150 the two limits cross: the right one would be 150 - 100 less the handle's
    // width, which is below the left one of 100. While dragging the left limit wins, so the handle
    // stays at 100 wherever the mouse goes.
    void narrowBarKeepsTheMinimum()
    {
        CLogItemViewResizer resizer(nullptr, 100);
        resizer.resize(150, resizer.sizeHint().height());
        resizer.show();
        resizer.setOffset(100);
        sendMouse(&resizer, QEvent::MouseButtonPress, QPoint(101, 2), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(&resizer, QEvent::MouseMove, QPoint(140, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer.offset(), 100);
    }

    // Shrinking the bar applies the right limit alone, unlike dragging. From 800 to 500 the handle
    // goes from 500 to 400 less its width; at 120 it goes to 20 less its width, although the
    // minimum is 100.
    void resizingTheBarPullsTheHandleIn()
    {
        CLogItemViewResizer resizer(nullptr, 100);
        resizer.resize(800, resizer.sizeHint().height());
        resizer.show();
        resizer.setOffset(500);
        const int handleWidth = resizer.handleRect().width();
        resizer.resize(500, resizer.height());
        QCOMPARE(resizer.offset(), 500 - handleWidth - 100);
        // Even below the minimum when the bar is very narrow.
        resizer.resize(120, resizer.height());
        QCOMPARE(resizer.offset(), 120 - handleWidth - 100);
        // Growing never moves it.
        resizer.resize(900, resizer.height());
        QCOMPARE(resizer.offset(), 120 - handleWidth - 100);
    }

    void cursorOverTheHandle()
    {
        // Inside a window: a window itself always keeps a cursor of its own.
        QWidget window;
        window.resize(600, 50);
        CLogItemViewResizer resizer(&window, 100);
        resizer.resize(600, resizer.sizeHint().height());
        window.show();
        resizer.setOffset(200);
        // No button is held, so this is mere hovering. Pixel 199 is in the margin left of the
        // handle at 200 and already counts as the handle, as it does for a press.
        sendMouse(&resizer, QEvent::MouseMove, QPoint(199, 2), Qt::NoButton, Qt::NoButton);
        QVERIFY(resizer.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(resizer.cursor().shape(), Qt::SizeHorCursor);
        sendMouse(&resizer, QEvent::MouseMove, QPoint(100, 2), Qt::NoButton, Qt::NoButton);
        // Qt sets WA_SetCursor when a widget gets a cursor of its own and clears it when that is
        // unset. Looking at the attribute shows that the bar again uses its parent's cursor, which
        // comparing shapes would not prove.
        QVERIFY(!resizer.testAttribute(Qt::WA_SetCursor));
        sendMouse(&resizer, QEvent::MouseMove, QPoint(200, 2), Qt::NoButton, Qt::NoButton);
        QVERIFY(resizer.testAttribute(Qt::WA_SetCursor));
        // Leaving is tested from the handle, where the cursor is set, because a mouse that leaves
        // quickly sends no last move over the bare bar.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&resizer, &leave);
        QVERIFY(!resizer.testAttribute(Qt::WA_SetCursor));
    }

    void resizerPaintsBarAndHandle()
    {
        CLogItemViewResizer resizer(nullptr, 100);
        // The hint takes its width from the handle's picture and its height from the bar's. The
        // horizontal policy lets the bar grow with the view while the height stays fixed.
        QCOMPARE(resizer.sizeHint(),
                 QSize(PictureCheck::picture(QStringLiteral("logitemview_resizehandle")).width(),
                       PictureCheck::picture(QStringLiteral("logitemview_resizebar")).height()));
        QCOMPARE(resizer.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(resizer.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        resizer.resize(600, resizer.sizeHint().height());
        resizer.setOffset(200);
        const QImage shot = resizer.grab().toImage();
        const QImage handle = PictureCheck::picture(QStringLiteral("logitemview_resizehandle"));
        QVERIFY(PictureCheck::shows(shot, handle, QPoint(200, 0)));
        // The counter-check: away from the handle the same comparison has to fail, or the one
        // above would prove nothing.
        QVERIFY(!PictureCheck::shows(shot, handle, QPoint(20, 0)));
    }

    // The third page, index 2, is open before the rebuild, so "before" must be at least 3. It
    // stays open if an index 2 still exists; with two pages left the view falls back to page 0,
    // and with none to -1.
    void rebuildKeepsTheOpenPage_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("open");
        QTest::newRow("three remain") << 5 << 3 << 2;
        QTest::newRow("more remain") << 3 << 4 << 2;
        QTest::newRow("two remain") << 5 << 2 << 0;
        QTest::newRow("none remain") << 5 << 0 << -1;
    }

    void rebuildKeepsTheOpenPage()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, open);
        auto first = sectionsContent(before);
        CLogItemView view(nullptr);
        view.setLogContent(first.get());
        view.resize(600, 400);
        view.updateView(true);
        view.toolBox()->setCurrentIndex(2);
        QCOMPARE(view.toolBox()->currentIndex(), 2);

        // The first content is still alive while the second takes its place, so the view never
        // holds a pointer to a deleted one during the change.
        auto second = sectionsContent(after);
        view.setLogContent(second.get());
        view.updateView(true);
        QCOMPARE(view.toolBox()->count(), after);
        QCOMPARE(view.model()->pageCount(), after);
        QCOMPARE(view.toolBox()->currentIndex(), open);
        // Without pages the table is still there and reports page -1, so callers of table() get an
        // object in that case too.
        QCOMPARE(view.table()->page(), open);
        // The new pages got the column of the new handle position.
        QCOMPARE(view.table()->nameColumnWidth(), 198 - 25);
    }

    void closedPageShowsItsRowsWhenOpened()
    {
        // Closed pages are filled without being laid out; opening one must show its rows.
        auto content = sectionsContent(3);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QCOMPARE(view.toolBox()->currentIndex(), 0);
        // Goes through userActivate(), not setCurrentIndex(), so that the opening takes the path
        // of a user's choice.
        view.toolBox()->userActivate(2);
        QCOMPARE(view.toolBox()->currentIndex(), 2);
        // Gives pending layout requests a chance to run before positions and pixels are read.
        QCoreApplication::processEvents();

        CLogItemViewTable* table = view.table();
        QCOMPARE(table->page(), 2);
        QVERIFY(table->isVisible());
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->rowNameRect(0).height(), 25);
        QCOMPARE(table->shownValueText(0), QStringLiteral("value"));
        const QRect cell = table->rowValueRect(0);
        // The row is looked for in the picture of the whole view. If the table had kept a stale
        // geometry, the value would lie outside the view or on an area without text.
        const QRect value(table->viewport()->mapTo(&view, cell.topLeft()), cell.size());
        QVERIFY(view.rect().contains(value));
        QVERIFY(darkPixels(view.grab().toImage(), value) > 0);
    }

    void resizingTheViewReappliesTheColumn()
    {
        auto content = sectionsContent(1);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        CLogItemViewTable* table = view.table();
        // A width that does not belong to the handle's position is forced in, so the test can tell
        // whether the resize sets the column again. The check waits, as the new width may come
        // only with later events.
        table->setNameColumnWidth(7);
        view.resize(700, 400);
        QTRY_COMPARE(table->nameColumnWidth(), view.resizer()->offset() - 25);
    }

    void documentView()
    {
        CLogContent content(false, QStringLiteral("Updater"));
        content.setDocument(new QString(QStringLiteral("first line\nsecond line")));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        view.setLogContent(&content);
        view.resize(400, 300);
        view.show();
        view.updateView(true);
        QCOMPARE(view.currentIndex(), int(CLogView::ContentPage));
        QPlainTextEdit* edit = view.textEdit();
        QCOMPARE(edit->objectName(), QStringLiteral("logDocumentContent"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->frameShape(), QFrame::NoFrame);
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(edit->toPlainText(), QStringLiteral("first line\nsecond line"));
        QVERIFY(darkPixels(view.grab().toImage(), edit->viewport()->geometry()) > 0);

        // Valid without a document: an empty box.
        content.setDocument(nullptr);
        view.updateView(true);
        QCOMPARE(edit->toPlainText(), QString());
    }

    void manySectionsStayReadable()
    {
        // Ten thousand pages, the first a long one: every header keeps its height and its
        // title, the open page a usable height, and the headers scroll.
        auto content = longPageContent(200, 9999);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CTwinToolBox* box = view.toolBox();
        QCOMPARE(box->count(), 10000);
        QCOMPARE(box->currentIndex(), 0);
        const int height = box->height();
        // The view is 400 high; this makes sure the tool box gets nearly all of it, so the heights
        // derived from it below mean something.
        QVERIFY(height >= 350);
        // The open page: all but two headers' height, and its rows scroll inside it.
        QCOMPARE(box->pageRect().height(), height - 2 * 17);
        QCOMPARE(view.table()->height(), height - 2 * 17);
        QVERIFY(view.table()->verticalScrollBar()->maximum() > 0);

        QScrollBar* bar = box->headerScrollBar();
        QVERIFY(bar->isVisible());
        // The scrolled length is all headers plus the open page, and the maximum is that less the
        // visible height. As the page is height - 34, this comes to 170000 - 34 = 169966.
        QCOMPARE(bar->maximum(), 10000 * 17 + box->pageRect().height() - height);
        std::set<int> seen;
        // Walks the headers a page step at a time. The last step is cut to the maximum and still
        // examined, and the loop leaves only after that.
        for (int value = 0;; value = qMin(value + bar->pageStep(), bar->maximum())) {
            bar->setValue(value);
            for (int i = 0; i < box->count(); ++i) {
                const QRect rect = box->headerRect(i);
                QCOMPARE(rect.height(), 17);
                // Headers out of sight are skipped before header() is asked, so a header widget is
                // demanded only for those in sight.
                if (!rect.intersects(box->rect()))
                    continue;
                CTwinToolBoxHeader* header = box->header(i);
                QVERIFY2(header, qPrintable(QString::number(i)));
                QCOMPARE(header->geometry(), rect);
                QCOMPARE(header->title(),
                         i == 0 ? QStringLiteral("Long") : QStringLiteral("Section %1").arg(i - 1));
                QCOMPARE(header->isActive(), i == 0);
                // Steps may overlap, and a set counts a header once however often it shows. Ten
                // thousand entries at the end mean that no step jumped over one.
                seen.insert(i);
            }
            if (value == bar->maximum())
                break;
        }
        QCOMPARE(int(seen.size()), 10000);

        // The last headers read as text, each in its own 17 pixels.
        const QImage shot = box->grab().toImage();
        // The loop above left the bar at its maximum, so the last ten headers are in the picture.
        // The margins of the text area keep the header's ends and edges out of the count; the
        // second check wants the pixel row just above the header's last one free of dark, so no
        // text runs into the next header.
        for (int i = 9990; i < 10000; ++i) {
            const QRect text = box->headerRect(i).adjusted(22, 2, -40, -2);
            QVERIFY(darkPixels(shot, text) > 10);
            QVERIFY(darkPixels(shot, QRect(text.left(), box->headerRect(i).bottom() - 1,
                                           text.width(), 1)) == 0);
        }

        // Opening a page far down brings it and its header into sight.
        box->userActivate(7000);
        QCOMPARE(view.table()->page(), 7000);
        QVERIFY(box->rect().contains(box->headerRect(7000)));
        QVERIFY(box->rect().contains(box->pageRect()));
        QCOMPARE(view.table()->rowName(0), QStringLiteral("Item"));
    }

    void fewSectionsDoNotScroll()
    {
        // Three headers and a long page: as before, the page takes the room the headers leave.
        auto content = longPageContent(200, 2);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        CTwinToolBox* box = view.toolBox();
        QVERIFY(!box->headerScrollBar()->isVisible());
        // Three headers of 17 take 51 pixels and the open page all the rest. The last header ends
        // on the box's last pixel row, which is height - 1, so no gap is left below it.
        QCOMPARE(box->pageRect().height(), box->height() - 3 * 17);
        QCOMPARE(box->headerRect(2).bottom(), box->height() - 1);
    }

    // The page has rows 0 to 99, and moves past either end stop there. A negative value is worked
    // out in the test: -1 means one screen of rows, -60 means 60 less one screen. "several" runs
    // 10, 11, 12, 11, 99, 98.
    void keyboardMovesTheMark_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        // Rows per screen are counted at run time: -1 stands for them below.
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << 0 << QList<int>{Qt::Key_Down} << 1;
        QTest::newRow("up") << 5 << QList<int>{Qt::Key_Up} << 4;
        QTest::newRow("up at the top stays") << 0 << QList<int>{Qt::Key_Up} << 0;
        QTest::newRow("down at the end stays") << 99 << QList<int>{Qt::Key_Down} << 99;
        QTest::newRow("page down") << 0 << QList<int>{Qt::Key_PageDown} << -1;
        QTest::newRow("page up") << 60 << QList<int>{Qt::Key_PageUp} << -60;
        QTest::newRow("page down near the end") << 97 << QList<int>{Qt::Key_PageDown} << 99;
        QTest::newRow("home") << 50 << QList<int>{Qt::Key_Home} << 0;
        QTest::newRow("end") << 3 << QList<int>{Qt::Key_End} << 99;
        QTest::newRow("several") << 10
                                 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End,
                                               Qt::Key_Up}
                                 << 98;
    }

    void keyboardMovesTheMark()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        auto content = longPageContent(100, 1);
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CLogItemViewTable* table = view.table();
        // Rows are 25 high, and the division drops a row that is only partly in sight. A viewport
        // 330 high would hold 13 rows, so page up from 60 would have to end at 47.
        const int perScreen = table->viewport()->height() / 25;
        if (expected == -1)
            expected = perScreen;
        else if (expected < -1)
            expected = -expected - perScreen;
        // The start row is marked before the focus comes, so the first key counts from a known
        // row.
        view.markRow(0, start);
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        for (const int key : keys)
            QTest::keyClick(table, Qt::Key(key));
        // Three places know the marked row: the table's mark, the view's mark and the item view's
        // current row. They must agree after every move, or painting and keys would work on
        // different rows.
        QCOMPARE(table->markedRow(), expected);
        QCOMPARE(view.markedRow(), expected);
        QCOMPARE(table->currentRow(), expected);
        // The marked row is in sight and wears the focus frame: a dotted line along its top.
        const QRect row = table->rowRect(expected);
        QVERIFY(table->viewport()->rect().contains(row));
        const QImage shot = table->viewport()->grab().toImage();
        // A strip one pixel high and 150 wide along the frame's top line. The line is dotted, so
        // only some of its pixels are dark; more than 20 is proof enough. The colour is then
        // sampled 150 pixels in, beyond the short name and away from the frame.
        const QRect frameTop(row.left() + 2, row.top() + 1, 150, 1);
        QVERIFY(darkPixels(shot, frameTop) > 20);
        QCOMPARE(shot.pixel(row.left() + 150, row.center().y()), qRgb(166, 202, 240));
        // Without the focus the mark stays, the frame goes.
        table->clearFocus();
        QCoreApplication::processEvents();
        QCOMPARE(darkPixels(table->viewport()->grab().toImage(), frameTop), 0);
    }

    // The line edit is created first and therefore comes first in the tab order, so one Tab leads
    // from it into the table.
    void tabMarksTheFirstRowInSight()
    {
        auto content = longPageContent(100, 1);
        QWidget window;
        auto* field = new QLineEdit(&window);
        auto* view = new CLogItemView(&window);
        view->setGeometry(0, 30, 600, 400);
        window.resize(600, 430);
        view->setLogContent(content.get());
        window.show();
        view->updateView(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 510 puts row 20, which spans 500 to 524, at the top with its first 10 pixels cut off. A
        // partly visible row still counts as the first in sight, so row 20 is marked and not 21.
        view->table()->verticalScrollBar()->setValue(25 * 20 + 10);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(view->table()->hasFocus());
        QCOMPARE(view->markedRow(), 20);
        QTest::keyClick(view->table(), Qt::Key_Down);
        QCOMPARE(view->markedRow(), 21);
    }

    // Two things make a value long: a second line, or one line that does not fit the band. 300
    // wide letters cannot fit in a view of 600 pixels.
    void enterOpensALongValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("two lines") << QStringLiteral("first\nsecond") << true;
        QTest::newRow("one line wider than the band") << QString(300, QLatin1Char('w')) << true;
        QTest::newRow("one short line") << QStringLiteral("short") << false;
    }

    void enterOpensALongValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, opens);
        CLogContent content(true, QStringLiteral("PC"));
        content.addItem({QStringLiteral("S")}, new CLogItem(QStringLiteral("Before"), value));
        content.addItem({QStringLiteral("S")}, new CLogItem(QStringLiteral("Name"), value));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        QSignalSpy spy(&view, &CLogItemView::displayLogDetailRequested);
        // The mark starts on the row before and is moved by a key, so Return has to act on the row
        // the keyboard reached.
        view.markRow(0, 0);
        view.table()->setFocus();
        QTest::keyClick(view.table(), Qt::Key_Down);
        QTest::keyClick(view.table(), Qt::Key_Return);
        QCOMPARE(view.table()->hasButton(1), opens);
        // Return on a value that fits must stay without effect, so the signal count follows the
        // button: one if the row has it, otherwise none.
        QCOMPARE(spy.count(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(spy.first().first().toString(), value);
    }

    void cutTextsHaveToolTipsAndTheButton()
    {
        const QString longName = QStringLiteral("HOMEDRIVE drive type of the home folder");
        const QString longValue = QStringLiteral("Daylight saving adjustment ").repeated(6);
        CLogContent content(true, QStringLiteral("PC"));
        content.addItem({QStringLiteral("S")}, new CLogItem(longName, QStringLiteral("3")));
        content.addItem({QStringLiteral("S")}, new CLogItem(QStringLiteral("Zone"), longValue));
        content.addItem({QStringLiteral("S")},
                        new CLogItem(QStringLiteral("Short"), QStringLiteral("fits")));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        // The name column becomes 130 - 25 = 105 pixels wide, too narrow for the long name. The
        // value beside it, "3", fits and must have no tool tip.
        view.resizer()->setOffset(130); // a narrow name column
        CLogItemViewTable* table = view.table();
        QVERIFY(table->shownNameText(0).endsWith(QStringLiteral("...")));
        QCOMPARE(toolTipAt(table->viewport(), table->rowNameRect(0).center()),
                 Qt::convertFromPlainText(longName, Qt::WhiteSpaceNormal));
        QCOMPARE(toolTipAt(table->viewport(), table->rowValueRect(0).center()), QString());

        // The value cut at the band's end: its tool tip and the button hold it whole.
        QVERIFY(table->hasButton(1));
        QVERIFY(table->shownValueText(1).endsWith(QStringLiteral("...")));
        // The button takes its room from the value, so the value's rectangle ends before the
        // button begins and the two never overlap.
        QVERIFY(table->rowValueRect(1).right() < table->buttonRect(1).left());
        QCOMPARE(toolTipAt(table->viewport(), table->rowValueRect(1).center()),
                 Qt::convertFromPlainText(longValue, Qt::WhiteSpaceNormal));
        QSignalSpy spy(&view, &CLogItemView::displayLogDetailRequested);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->buttonRect(1).center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), longValue);

        // What fits has neither.
        QVERIFY(!table->hasButton(2));
        QCOMPARE(toolTipAt(table->viewport(), table->rowNameRect(2).center()), QString());
        QCOMPARE(toolTipAt(table->viewport(), table->rowValueRect(2).center()), QString());
        // A wider window: the value fits now, and the button goes.
        view.resize(2400, 400);
        // Whether a value is cut depends on the band's width, so the button has to be worked out
        // again after a resize; the check waits for the layout to do so.
        QTRY_VERIFY(!table->hasButton(1));
    }

    // The size is a wish, not a limit: pieces break only at line feeds. With size 8, the 50
    // letters without a feed have to come out in one piece, and "\nend" can follow as the next.
    void feederPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << QString() << 4;
        QTest::newRow("one line") << QStringLiteral("abc") << 2;
        QTest::newRow("lines") << QStringLiteral("one\ntwo\nthree\nfour") << 4;
        QTest::newRow("ends with a line feed") << QStringLiteral("one\ntwo\n") << 1;
        QTest::newRow("only line feeds") << QStringLiteral("\n\n\n") << 1;
        QTest::newRow("a line longer than a piece") << QString(50, QLatin1Char('x')) + "\nend" << 8;
    }

    void feederPieces()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        CTextFeeder feeder;
        feeder.reset(text);
        QString joined;
        int pieces = 0;
        // For an empty text the loop must not run at all, since a piece without characters fails
        // the first check.
        while (!feeder.atEnd()) {
            const QStringView piece = feeder.next(size);
            QVERIFY(!piece.isEmpty());
            // Every piece after the first begins where a line ended.
            if (pieces > 0)
                QVERIFY(piece.startsWith(QLatin1Char('\n')));
            joined += piece;
            QCOMPARE(feeder.position(), joined.size());
            // Each piece has at least one character, so there can be no more pieces than
            // characters. The bound ends the test if the feeder stops moving forward.
            QVERIFY(++pieces <= text.size() + 1);
        }
        QCOMPARE(joined, text);
        // Asking again at the end is allowed and gives an empty piece.
        QVERIFY(feeder.next(size).isEmpty());
    }

    void documentViewTakesALongTextInPieces()
    {
        QString text;
        // More than three million characters, far more than the box takes at first. The closing
        // line stands at the very end, so finding it needs the whole text.
        for (int line = 0; text.size() < 3 * 1024 * 1024; ++line)
            text += QStringLiteral("2026-12-22 flash step %1 finished\n").arg(line);
        text += QStringLiteral("the very last line");
        CLogContent content(false, QStringLiteral("Updater"));
        content.setDocument(new QString(text));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        view.setLogContent(&content);
        view.resize(400, 300);
        view.show();
        view.updateView(true);
        // It shows at once with its beginning; the rest follows as the window goes on.
        QCOMPARE(view.currentIndex(), int(CLogView::ContentPage));
        QVERIFY(!view.isFullyLoaded());
        QPlainTextEdit* edit = view.textEdit();
        // No event loop has run since updateView(), so just the first piece is in the box; less
        // than half of the text shows that the rest was put off.
        QVERIFY(edit->document()->characterCount() < text.size() / 2);
        QVERIFY(edit->toPlainText().startsWith(QStringLiteral("2026-12-22 flash step 0 ")));
        QVERIFY(darkPixels(view.grab().toImage(), edit->viewport()->geometry()) > 0);

        // A search sees the whole text at once, and the box takes it as far as the entry found.
        CFindState state;
        // The search ignores case: capitals are looked for and the selection below holds the
        // text's own small letters. "very last line" has 14 characters, so the entry starts at
        // text.size() - 14.
        QCOMPARE(state.setText(QStringLiteral("VERY LAST"), view), CFindState::Found);
        QCOMPARE(state.current(), text.size() - 14);
        QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("very last"));
        // The entry found is in the last line, so the box had to take everything up to the end
        // before it could select it.
        QVERIFY(view.isFullyLoaded());
        QCOMPARE(edit->toPlainText(), text);

        // A rebuild starts over; left alone, the box gets all of the text.
        content.setDocument(new QString(text.left(text.size() / 2)));
        view.updateView(true);
        QVERIFY(!view.isFullyLoaded());
        QTRY_VERIFY(view.isFullyLoaded());
        QCOMPARE(edit->toPlainText(), text.left(text.size() / 2));
        // The view offers one entry more than the text has characters.
        QCOMPARE(view.findEntryCount(), text.size() / 2 + 1);

        // Keys may need the whole text: it is there first.
        view.updateView(true);
        QVERIFY(!view.isFullyLoaded());
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(view.isFullyLoaded());
    }

    void documentShowsMarkupAsText()
    {
        CLogContent content(false, QStringLiteral("Updater"));
        content.setDocument(new QString(QStringLiteral("<b>bold?</b> &amp; <br>next")));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        view.setLogContent(&content);
        view.updateView(true);
        // Nothing may be read as HTML: tags and the entity come back letter for letter. The text
        // is short, so it is complete right after updateView().
        QCOMPARE(view.textEdit()->toPlainText(), QStringLiteral("<b>bold?</b> &amp; <br>next"));
    }

    // An ordinary stacked widget asks for the room of its largest page. This one answers with
    // fixed values even with a page that wants at least 2000 by 1500, so a large page cannot force
    // its size on the window.
    void sizeBugStackedWidget()
    {
        CSizeBugStackedWidget stack(nullptr);
        auto* big = new QWidget;
        big->setMinimumSize(2000, 1500);
        stack.addWidget(big);
        QCOMPARE(stack.sizeHint(), QSize(100, 100));
        QCOMPARE(stack.minimumSizeHint(), QSize(0, 0));
    }
};

// The generated main() creates a QApplication and runs the private slots in the order of their
// declaration, initTestCase() first and each _data() function before its test. As the class with
// Q_OBJECT stands in a .cpp file, its moc output has to be included below.
QTEST_MAIN(TestLogViews)
#include "tst_logviews.moc"
