/*
 * Paints with CTwinStyle into images and compares the result with the skin's pictures and with
 * exact colours, and asks the style for sizes, metrics and sub-rectangles. The style is installed
 * once for the application; tests that concern the style alone create a CTwinStyle of their own
 * and hand it a filled option, while the others grab a real widget. Several tests run once without
 * and once with the program's style sheet, because Qt then paints through its own style sheet
 * style. That sheet is application-wide state, so it is taken away again after each test and each
 * data row.
 */
#include "base/gui/appstylesheet.h"
#include "tests/support/twin/picturecheck.h"
#include "tests/support/twin/programfonts.h"
#include "twin/controls/ccomboboxmenu.h"
#include "twin/controls/pixmapwidgets.h"
#include "twin/style/cplatformlook.h"
#include "twin/style/ctwinstyle.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using PictureCheck::countColour;
using PictureCheck::picture;
using PictureCheck::shows;

namespace {

// Returns the highest qGray value inside the area, so a test can set an upper limit on text and
// background together. Both loops include right() and bottom(), so the area has to lie within the
// image. An empty rectangle runs no loop and gives 0. White counts as 255, and a neutral grey such
// as (132,132,132) counts as 132.
int brightest(const QImage& image, const QRect& area)
{
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, qGray(image.pixel(x, y)));
    }
    return best;
}

// A new QImage holds undefined memory, so it is filled before anything paints on it. The default
// (10,20,30) also serves as a marker: menuBarItem checks that a pixel still has it, which shows
// that nothing was painted there.
QImage blankImage(const QSize& size, const QColor& colour = QColor(10, 20, 30))
{
    // This format keeps plain 32-bit pixels, so the values read back by pixel() can be compared
    // exactly with qRgb().
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills a table first, and the
// slot with the same name without that ending then runs once for each row, reading its values with
// QFETCH by column name. A column name and its type must therefore be the same in both slots.
class TestTwinStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. Widgets created later without a style of their own get the
    // style set here, so they need no setup in the single tests.
    void initTestCase()
    {
        useProgramFonts();
        // The application takes ownership of the style, so nothing in this class deletes it.
        QApplication::setStyle(new CTwinStyle);
    }

    // Qt Test calls this after each test and each data row, also when a QVERIFY has left the test
    // early. Without it a sheet set by one test would change the colours and sizes measured by the
    // next.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void toolTipOfAPixmapButtonIsPlainAndReadable()
    {
        qApp->setStyleSheet(applicationStyleSheet());
        QWidget window;
        // The button hangs on the window, which deletes it. No icon is passed, so the picture and
        // the tool tip text are what this test depends on.
        QPushButton* button = createPixmapButton(&window, QStringLiteral("btn_small"),
                                                 QStringLiteral("Refresh"), nullptr);
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Passing the button as the widget matters: the tip then takes over the button's style
        // sheet, and that is how the button's picture could get behind the text.
        QToolTip::showText(button->mapToGlobal(QPoint(5, 5)), button->toolTip(), button);
        QLabel* tip = nullptr;
        // The tip's class is private to Qt, so it is found by its class name among the top-level
        // windows and used through its base class QLabel. A tip that is hidden does not count.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = qobject_cast<QLabel*>(w);
        QVERIFY(tip);
        const QImage shot = tip->grab().toImage();
        // The tip's own light background, not the button's picture tiled behind it, and text
        // that stands out from it.
        const QRgb background = qRgb(214, 214, 211);
        // More than half of the pixels must have exactly this colour; the rest is left for the
        // outline and the letters.
        QVERIFY2(countColour(shot, background) > shot.width() * shot.height() / 2,
                 "the tip is not on its own background");
        // If the picture were tiled from the tip's corner, its piece from (8,8) to (15,15) would
        // appear at the same place in the tip. Comparing that piece catches the tiling without
        // relying on the corner or the outline.
        QVERIFY(
            !shows(shot, picture(QStringLiteral("btn_small_up")).copy(8, 8, 8, 8), QPoint(8, 8)));
        // The background has a grey value of 213, so a pixel below 90 belongs to dark text or to
        // the outline. More than 20 of them are asked for, so a caption in a light colour fails.
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 90)
                    ++dark;
        QVERIFY2(dark > 20, "the caption does not stand out");
        QToolTip::hideText();
    }

    // Builds the same dialog twice under the program's sheet, once as it is and once after
    // CPlatformLook::apply, and compares text colours and panel area. The skinned dialog is the
    // counter-check: it proves that the sheet does reach such a dialog, so a pass for the other
    // one means something.
    void platformDialogsKeepThePlatformLook()
    {
        qApp->setStyleSheet(applicationStyleSheet());
        // Puts a label in a group box and a button below it. The layouts reparent the widgets to
        // the dialog, which deletes them, so the returned box is valid only as long as its dialog.
        const auto build = [](QDialog& dialog) {
            auto* layout = new QVBoxLayout(&dialog);
            auto* box = new QGroupBox(QStringLiteral("Printer"));
            auto* inner = new QVBoxLayout(box);
            inner->addWidget(new QLabel(QStringLiteral("Output file:")));
            layout->addWidget(box);
            layout->addWidget(new QPushButton(QStringLiteral("Print")));
            dialog.resize(200, 120);
            return box;
        };
        const QColor panel(61, 61, 61);
        // Without it the skin's white text and dark panels reach a dialog Qt builds.
        QDialog skinned;
        QGroupBox* skinnedBox = build(skinned);
        skinned.show();
        QVERIFY(QTest::qWaitForWindowExposed(&skinned));
        // White text shows that the skin is in force here.
        QCOMPARE(skinnedBox->findChild<QLabel*>()->palette().color(QPalette::WindowText),
                 QColor(Qt::white));

        QDialog platform;
        // Applied while the dialog is still empty, so the checks below also cover children that
        // are added afterwards.
        CPlatformLook::apply(&platform);
        QGroupBox* box = build(platform);
        platform.show();
        QVERIFY(QTest::qWaitForWindowExposed(&platform));
        // Asked of the label, two levels below the dialog, to show that the mark holds for
        // descendants and not just for the widget it was set on. The next check shows that the
        // other dialog is unaffected.
        QVERIFY(CPlatformLook::isPlatformLook(box->findChild<QLabel*>()));
        QVERIFY(!CPlatformLook::isPlatformLook(skinnedBox));
        const QPalette palette = QApplication::palette();
        // The search is recursive, so the label inside the group box is included. A style sheet
        // changes a widget's palette when the widget is polished, so polishing is forced before
        // the colour is read.
        for (QWidget* w : platform.findChildren<QWidget*>()) {
            w->ensurePolished();
            QCOMPARE(w->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
        }
        // The group box is not filled with the skin's panel colour (a stray pixel of a glyph's
        // edge may have it).
        const int platformPanel = countColour(platform.grab().toImage(), panel.rgb());
        const int skinnedPanel = countColour(skinned.grab().toImage(), panel.rgb());
        // The dialog is 200 x 120, about 24000 pixels. The skinned one has to show over 1000 in
        // the panel colour and the platform one fewer than 10. Both counts go into the message,
        // since either of them can be the cause of a failure.
        QVERIFY2(platformPanel < 10 && skinnedPanel > 1000,
                 qPrintable(QStringLiteral("%1 %2").arg(platformPanel).arg(skinnedPanel)));
    }

    void disabledSkinTextIsNotEtched()
    {
        // A caption on a dark panel, disabled while the window waits: dimmed, without the
        // white shadow a disabled text gets in the Windows style.
        QWidget panel;
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(61, 61, 61));
        // The dimmed text is 128, while the etching colour is set to pure white. A shadow would
        // thus raise the brightest pixel from about 128 to 255, far beyond the limit of 160 below.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
        palette.setColor(QPalette::Disabled, QPalette::Light, Qt::white);
        panel.setPalette(palette);
        panel.setAutoFillBackground(true);
        auto* label = new QLabel(QStringLiteral("Mobile device"), &panel);
        label->setGeometry(0, 0, 120, 24);
        panel.resize(120, 24);
        // Disabling the parent disables the label too, so the label is painted from the Disabled
        // colours set above.
        panel.setEnabled(false);
        const QImage image = panel.grab().toImage();
        QVERIFY2(brightest(image, image.rect()) < 160,
                 qPrintable(QString::number(brightest(image, image.rect()))));
        // The pixels show the result for one label; the hint is what Qt asks before it draws the
        // shadow. It is queried with the label because the answer depends on the widget, as the
        // platform dialog below shows.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText, nullptr, label), 0);

        QDialog platform;
        CPlatformLook::apply(&platform);
        auto* inner = new QLabel(QStringLiteral("Output file:"), &platform);
        // In a platform dialog the hint is passed through. The expected value is taken from the
        // Windows style itself rather than written as a number, so the test follows whatever that
        // style answers.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText, nullptr, inner),
                 std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Windows")))
                     ->styleHint(QStyle::SH_EtchDisabledText));
    }

    // The metric travels through the table as an int, and pixelMetrics casts it back to the enum.
    // Each row gives the exact value the style must return.
    void pixelMetrics_data()
    {
        QTest::addColumn<int>("metric");
        QTest::addColumn<int>("value");
        QTest::newRow("scroll bar extent") << int(QStyle::PM_ScrollBarExtent) << 11;
        QTest::newRow("slider min") << int(QStyle::PM_ScrollBarSliderMin) << 26;
        QTest::newRow("menu h margin") << int(QStyle::PM_MenuHMargin) << 1;
        QTest::newRow("menu v margin") << int(QStyle::PM_MenuVMargin) << 1;
        QTest::newRow("menu panel") << int(QStyle::PM_MenuPanelWidth) << 0;
        QTest::newRow("menu bar panel") << int(QStyle::PM_MenuBarPanelWidth) << 0;
        QTest::newRow("menu bar v margin") << int(QStyle::PM_MenuBarVMargin) << 0;
        QTest::newRow("menu bar h margin") << int(QStyle::PM_MenuBarHMargin) << 0;
        QTest::newRow("menu bar spacing") << int(QStyle::PM_MenuBarItemSpacing) << 2;
        QTest::newRow("layout h spacing") << int(QStyle::PM_LayoutHorizontalSpacing) << 0;
        QTest::newRow("layout v spacing") << int(QStyle::PM_LayoutVerticalSpacing) << 0;
        QTest::newRow("focus frame") << int(QStyle::PM_FocusFrameHMargin) << 0;
    }

    void pixelMetrics()
    {
        QFETCH(int, metric);
        QFETCH(int, value);
        // The style is asked without an option or widget, so these values may not depend on either
        // of them being there.
        CTwinStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PixelMetric(metric)), value);
    }

    // The counterpart of pixelMetrics: a few metrics outside that table must come out as the
    // Windows style gives them. This notices an override that returns its own number for more
    // metrics than intended.
    void otherMetricsAreTheWindowsStyles()
    {
        CTwinStyle style;
        // The factory hands over ownership, hence the unique_ptr. It returns null for a name it
        // does not know, so the pointer is checked before it is used.
        std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(windows);
        for (const auto m :
             {QStyle::PM_ButtonMargin, QStyle::PM_DefaultFrameWidth, QStyle::PM_SmallIconSize})
            QCOMPARE(style.pixelMetric(m), windows->pixelMetric(m));
    }

    void sizesFromContents()
    {
        CTwinStyle style;
        QStyleOptionProgressBar bar;
        // The width is kept and the height replaced: contents of 123 x 40 become 123 x 10.
        QCOMPARE(style.sizeFromContents(QStyle::CT_ProgressBar, &bar, QSize(123, 40)),
                 QSize(123, 10));

        QStyleOptionMenuItem item;
        item.text = QStringLiteral("File");
        item.fontMetrics = QFontMetrics(QFont());
        std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        // The width of a menu bar item depends on the text and font, so the expected one is asked
        // of the Windows style with the same option. Only the height is fixed, at 18, whatever the
        // 12 of the contents would have given.
        const QSize base = windows->sizeFromContents(QStyle::CT_MenuBarItem, &item, QSize(30, 12));
        QCOMPARE(style.sizeFromContents(QStyle::CT_MenuBarItem, &item, QSize(30, 12)),
                 QSize(base.width(), 18));

        QStyleOption plain;
        // A menu keeps the size of its contents exactly, here 77 x 55, without an added frame.
        QCOMPARE(style.sizeFromContents(QStyle::CT_Menu, &plain, QSize(77, 55)), QSize(77, 55));
        // The size grip ignores the 20 x 20 asked for and takes a constant 9 x 8, the size that
        // the two size grip tests paint at.
        QCOMPARE(style.sizeFromContents(QStyle::CT_SizeGrip, &plain, QSize(20, 20)), QSize(9, 8));

        // Widgets ask the same: a progress bar is as high as its pictures, a scroll bar 11 thick.
        QProgressBar progress;
        QCOMPARE(progress.sizeHint().height(), 10);
        QScrollBar scroll(Qt::Vertical);
        QCOMPARE(scroll.sizeHint().width(), 11);
    }

    // With a range of 100000 and a page step of 1, a slider in proportion would be less than one
    // pixel long in a bar of 300. The minimum length therefore decides, and the result has to be
    // exactly 26.
    void sliderIsAtLeast26Long()
    {
        QScrollBar scroll(Qt::Vertical);
        scroll.resize(11, 300);
        scroll.setRange(0, 100000);
        scroll.setPageStep(1);
        // The option is filled by hand, since the method with which a scroll bar fills its own is
        // protected. Range, page step and rectangle have to match the bar, or another slider would
        // be measured.
        QStyleOptionSlider option;
        option.initFrom(&scroll);
        option.orientation = Qt::Vertical;
        option.minimum = scroll.minimum();
        option.maximum = scroll.maximum();
        option.pageStep = scroll.pageStep();
        option.rect = scroll.rect();
        const QRect slider = scroll.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                            QStyle::SC_ScrollBarSlider, &scroll);
        QCOMPARE(slider.height(), 26);
    }

    void subRects()
    {
        CTwinStyle style;
        QStyleOptionButton button;
        button.rect = QRect(0, 0, 80, 30);
        // Inside the button pictures' rounded corners.
        QCOMPARE(style.subElementRect(QStyle::SE_PushButtonFocusRect, &button),
                 QRect(3, 3, 74, 24));

        QStyleOptionToolBox tab;
        tab.rect = QRect(0, 40, 200, 17);
        // Given as two corners, both inclusive. The tab covers x 0 to 199 and y 40 to 56; the
        // contents start 22 to the right, clear of the arrow, and one row below the top, and reach
        // to the last column and row. The tab starts at y 40 so that a result that forgets the
        // offset fails.
        QCOMPARE(style.subElementRect(QStyle::SE_ToolBoxTabContents, &tab),
                 QRect(QPoint(22, 41), QPoint(199, 56)));

        QStyleOptionTitleBar title;
        title.rect = QRect(0, 0, 300, 30);
        title.subControls = QStyle::SC_All;
        title.titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
        const QRect close =
            style.subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton);
        // The bar is 30 high, but the button must be 10. Only the height is compared; position and
        // width are left open.
        QCOMPARE(close.height(), 10);
    }

    void pushButtonsDrawOneFocusFrame_data()
    {
        QTest::addColumn<bool>("underSheet");
        QTest::newRow("style alone") << false;
        QTest::newRow("under the program's style sheet") << true;
    }

    // Paints the same button with and without focus and looks at the pixels that differ, so the
    // button's pictures and the rest of its look drop out of the comparison.
    void pushButtonsDrawOneFocusFrame()
    {
        QFETCH(bool, underSheet);
        QPushButton button;
        // Everything but the focus flag is the same in both calls. The option's rectangle is set
        // by hand because the button is never shown or resized.
        const auto paint = [&button](QStyle* style, bool focus) {
            QStyleOptionButton option;
            option.initFrom(&button);
            option.rect = QRect(0, 0, 80, 30);
            option.state = QStyle::State_Enabled | QStyle::State_Raised;
            if (focus)
                option.state |= QStyle::State_HasFocus;
            QImage image = blankImage(QSize(80, 30));
            QPainter painter(&image);
            style->drawControl(QStyle::CE_PushButton, &option, &painter, &button);
            return image;
        };
        CTwinStyle twin;
        // Without the sheet the local style paints directly. With it the pointer is replaced by
        // the button's own style.
        QStyle* style = &twin;
        if (underSheet) {
            qApp->setStyleSheet(applicationStyleSheet());
            button.ensurePolished();
            // With an application sheet set, the button's style() is Qt's style sheet style, which
            // sits on top of the application's style. Painting through it takes the route used in
            // the program, where a frame of the sheet's own could be added.
            style = button.style();
        }
        const QImage focused = paint(style, true);
        const QImage plain = paint(style, false);
        // Focus shows, and only as the one dotted frame inside the focus rectangle: every
        // changed pixel lies on its edge, none elsewhere (no second frame of the base style).
        int changed = 0;
        // With inclusive edges the frame runs from x 3 to 76 and from y 3 to 26. Its outline has 2
        // x 74 + 2 x 22 = 192 pixels.
        const QRect frame(3, 3, 74, 24);
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x) {
                // Pixels that are equal in both images say nothing about focus and are skipped.
                if (focused.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++changed;
                const bool onEdge =
                    frame.contains(x, y) && (x == frame.left() || x == frame.right() ||
                                             y == frame.top() || y == frame.bottom());
                QVERIFY2(onEdge, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        // If nothing changed, the loop above would pass without checking a thing. A dotted line
        // covers about half of the 192 outline pixels, so more than 50 shows that the frame is
        // there on a good part of it.
        QVERIFY(changed > 50);
        qApp->setStyleSheet(QString());
    }

    // The bar is 200 wide and each cap 9. The fill between the caps is the completed width less
    // both caps, and the right cap starts at 9 plus that fill.
    void progressBarPainting_data()
    {
        QTest::addColumn<bool>("underSheet");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rightCapAt"); // -1: no fill at all
        for (const bool sheet : {false, true}) {
            const char* tag = sheet ? " under the style sheet" : "";
            // At 0 nothing of the fill is drawn, not even the caps; -1 sends the test into its own
            // branch for that.
            QTest::newRow(qPrintable(QStringLiteral("0%1").arg(QLatin1String(tag))))
                << sheet << 0 << -1;
            // The computed fill is negative: both caps still show, side by side.
            QTest::newRow(qPrintable(QStringLiteral("1%1").arg(QLatin1String(tag))))
                << sheet << 1 << 9;
            // Half of 200 is 100, less 18 for the caps leaves 82. The right cap starts at 91 and
            // ends at 99, the last pixel of the completed half.
            QTest::newRow(qPrintable(QStringLiteral("50%1").arg(QLatin1String(tag))))
                << sheet << 50 << 9 + 82;
            // The full 200 less 18 leaves 182, so the right cap starts at 191 and ends on the last
            // pixel of the bar.
            QTest::newRow(qPrintable(QStringLiteral("100%1").arg(QLatin1String(tag))))
                << sheet << 100 << 9 + 182;
        }
    }

    void progressBarPainting()
    {
        QFETCH(bool, underSheet);
        QFETCH(int, value);
        QFETCH(int, rightCapAt);
        if (underSheet)
            qApp->setStyleSheet(applicationStyleSheet());

        QProgressBar bar;
        bar.setRange(0, 100);
        bar.setValue(value);
        // Twice as high as the band, so the test also sees whether the band is centred and not
        // stretched.
        bar.resize(200, 20);
        const QImage shot = bar.grab().toImage();
        const int top = 5; // (20 - 10) / 2, the band is centred

        // The right end of the background starts 6 pixels before the end, at 194. At 100 percent
        // the right cap covers 191 to 199 and hides it, so the check is waived for that row.
        QVERIFY(shows(shot, picture(QStringLiteral("progress_bg_right")), QPoint(194, top)) ||
                rightCapAt > 180);
        // With value 0 the background must show at the left end and in the middle, the left cap
        // must be missing, and the fill's light blue-green may not occur in a single pixel.
        if (rightCapAt < 0) {
            QVERIFY(shows(shot, picture(QStringLiteral("progress_bg_left")), QPoint(0, top)));
            QVERIFY(shows(shot, picture(QStringLiteral("progress_bg_mid")), QPoint(100, top)));
            QVERIFY(!shows(shot, picture(QStringLiteral("progressbar_left")), QPoint(0, top)));
            QCOMPARE(countColour(shot, qRgb(89, 214, 214)), 0);
            return;
        }
        QVERIFY(shows(shot, picture(QStringLiteral("progressbar_left")), QPoint(0, top)));
        QVERIFY(shows(shot, picture(QStringLiteral("progressbar_right")), QPoint(rightCapAt, top)));
        // Looks at the fill two pixels before the right cap: x 89 for 50 percent. With value 1 the
        // caps touch at x 9, there is no fill between them, and the check is skipped.
        if (rightCapAt > 9)
            QVERIFY(shows(shot, picture(QStringLiteral("progressbar_mid")),
                          QPoint(rightCapAt - 2, top)));
        // Beyond the cap the empty background has to go on. For 50 percent the cap ends before
        // 100, and the picture is looked for at 103; for 100 percent there is no room left, since
        // 191 + 9 is already past 194.
        if (rightCapAt + 9 < 194)
            QVERIFY(shows(shot, picture(QStringLiteral("progress_bg_mid")),
                          QPoint(rightCapAt + 12, top)));
    }

    // Minimum and maximum are equal, so the share of progress would be a division by zero if the
    // style did not treat this case on its own.
    void progressBarWithEmptyRangeIsHarmless()
    {
        CTwinStyle style;
        QStyleOptionProgressBar option;
        option.rect = QRect(0, 0, 100, 10);
        option.minimum = 5;
        option.maximum = 5;
        option.progress = 5;
        QImage image = blankImage(QSize(100, 10));
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ProgressBar, &option, &painter);
        // Painting is ended before the image is read. The same is done in the other tests that
        // paint and compare in one function.
        painter.end();
        // Counted as complete: the right cap sits at the far end.
        QVERIFY(shows(image, picture(QStringLiteral("progressbar_right")), QPoint(100 - 9, 0)));
    }

    // Four rows: a QMenu and the combo box list, each with and without the program's sheet. All
    // must give the same colours, though they are different widgets.
    void popupItemColours_data()
    {
        QTest::addColumn<bool>("underSheet");
        QTest::addColumn<bool>("comboList");
        QTest::newRow("menu") << false << false;
        QTest::newRow("menu under the style sheet") << true << false;
        QTest::newRow("combo list") << false << true;
        QTest::newRow("combo list under the style sheet") << true << true;
    }

    // Grabs a popup with one enabled and one disabled item of the same text and compares text
    // colour, missing etching and background gradient within each item's rectangle.
    void popupItemColours()
    {
        QFETCH(bool, underSheet);
        QFETCH(bool, comboList);
        if (underSheet)
            qApp->setStyleSheet(applicationStyleSheet());

        QAction enabled(QStringLiteral("HIH"));
        QAction disabled(QStringLiteral("HIH"));
        disabled.setEnabled(false);

        // Big bold letters give fully covered pixels in the pen colour.
        const QString bigText = QStringLiteral("* { font-size: 30px; font-weight: bold }");
        QImage shot;
        QRect enabledRect;
        QRect disabledRect;
        if (comboList) {
            CComboBoxMenu list(nullptr);
            list.setStyleSheet(bigText);
            // Polishing applies the sheet's big font before the items are added and measured.
            list.ensurePolished();
            list.addActions({&enabled, &disabled});
            shot = list.grab().toImage();
            enabledRect = list.itemRects().at(0);
            disabledRect = list.itemRects().at(1);
        } else {
            QMenu menu;
            menu.setStyleSheet(bigText);
            menu.addAction(&enabled);
            menu.addAction(&disabled);
            // The menu is never shown, so it is given its size by hand; the item rectangles and
            // the picture then belong to the same layout.
            menu.resize(menu.sizeHint());
            shot = menu.grab().toImage();
            enabledRect = menu.actionGeometry(&enabled);
            disabledRect = menu.actionGeometry(&disabled);
        }
        const QRgb grey = qRgb(132, 132, 132);
        const QRgb white = qRgb(255, 255, 255);
        // More than 10 pixels in exactly the disabled grey, which proves the text is there. The
        // next check would not be enough to tell the text colour from some other pixel.
        QVERIFY(countColour(shot, grey, disabledRect) > 10);
        // The background is 102 at most, so the text is the lightest thing allowed. A white shadow
        // beside the letters would give 255.
        QCOMPARE(brightest(shot, disabledRect), 132); // nothing lighter than the text
        QVERIFY(countColour(shot, white, enabledRect) > 10);
        // The menu gradient runs from RGB (102,102,102) at the top to (48,48,48) at the bottom.
        const QColor first = shot.pixelColor(enabledRect.right() - 1, enabledRect.top());
        const QColor last = shot.pixelColor(disabledRect.right() - 1, disabledRect.bottom());
        QVERIFY2(first.red() > 90 && last.red() < 60,
                 qPrintable(QStringLiteral("%1 %2").arg(first.red()).arg(last.red())));
    }

    // Text after a tab is not drawn; a shortcut shows only if the action has one. The tests
    // compare the column that holds the caption and then look at what lies to the right of it.
    void popupItemTextStopsAtTab()
    {
        // Returns the picture of a menu with a single action and stores that action's rectangle in
        // item. The menu gets wider or narrower with its entry, so the rectangle is written anew
        // by each call.
        const auto paint = [](const QString& text, const QKeySequence& shortcut, QRect* item) {
            QMenu menu;
            QAction* action = menu.addAction(text);
            action->setShortcut(shortcut);
            menu.resize(menu.sizeHint());
            *item = menu.actionGeometry(action);
            return menu.grab().toImage();
        };
        QRect item;
        const QImage plain = paint(QStringLiteral("Open"), QKeySequence(), &item);
        // The first 40 pixels of the item, taken from the plain menu and kept for the later
        // pictures. With the item at the same place and height, the caption and the gradient
        // behind it must be equal pixel by pixel.
        const QRect textColumn(item.left(), item.top(), 40, item.height());
        const QImage withTab = paint(QStringLiteral("Open\tCtrl+O"), QKeySequence(), &item);
        QCOMPARE(withTab.copy(textColumn), plain.copy(textColumn));
        // The gradient starts at 102 and gets darker, so nothing lighter than 102 means that no
        // white letter of "Ctrl+O" was drawn to the right of the caption.
        QVERIFY(brightest(withTab, QRect(QPoint(textColumn.right() + 1, item.top()),
                                         item.bottomRight())) <= 102);

        // The shortcut column comes from the shortcut.
        const QImage withShortcut =
            paint(QStringLiteral("Open"), QKeySequence(QStringLiteral("Ctrl+O")), &item);
        QCOMPARE(withShortcut.copy(textColumn), plain.copy(textColumn));
        // The same area now has to contain pure white, so the shortcut text is there.
        QVERIFY(countColour(withShortcut, qRgb(255, 255, 255),
                            QRect(QPoint(textColumn.right() + 1, item.top()), item.bottomRight())) >
                0);
    }

    // Paints one selected item straight through the style, at the place it has in the menu, and
    // checks both ends of the highlight gradient.
    void selectedPopupItemIsHighlighted()
    {
        CTwinStyle style;
        QMenu menu;
        QAction* action = menu.addAction(QStringLiteral("Item"));
        menu.resize(menu.sizeHint());
        QStyleOptionMenuItem option;
        // The option carries no text, so letters cannot cover the pixels that are read. The menu's
        // whole rectangle goes along with the item's own.
        option.initFrom(&menu);
        option.rect = menu.actionGeometry(action);
        option.menuRect = menu.rect();
        option.state = QStyle::State_Selected | QStyle::State_Enabled;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        QImage image = blankImage(menu.size());
        QPainter painter(&image);
        style.drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
        painter.end();
        // Read in the last column of the item, in its first and last row.
        const QColor top = image.pixelColor(option.rect.right(), option.rect.top());
        const QColor bottom = image.pixelColor(option.rect.right(), option.rect.bottom());
        // A small tolerance is left, since the first and last rows need not hit the end colours of
        // a gradient exactly. The highlight runs from (89,214,214) at the top to a darker tone
        // with red 56 and green 143.
        QVERIFY(qAbs(top.red() - 89) <= 2 && qAbs(top.green() - 214) <= 2 &&
                qAbs(top.blue() - 214) <= 2);
        QVERIFY(qAbs(bottom.red() - 56) <= 3 && qAbs(bottom.green() - 143) <= 3);
    }

    void menuBarItem()
    {
        CTwinStyle style;
        // Paints an item of 60 x 18 on the marker colour of blankImage. The state alone decides on
        // the background: none, the hover pictures or the pressed pictures.
        const auto paint = [&style](const QString& text, QStyle::State state) {
            QStyleOptionMenuItem option;
            option.rect = QRect(0, 0, 60, 18);
            option.text = text;
            option.state = state;
            option.fontMetrics = QFontMetrics(QFont());
            QImage image = blankImage(QSize(60, 18));
            QPainter painter(&image);
            style.drawControl(QStyle::CE_MenuBarItem, &option, &painter);
            return image;
        };
        // The mnemonic is underlined (Alt+F opens the menu), the '&' itself not drawn.
        const QImage normal = paint(QStringLiteral("&File"), QStyle::State_Enabled);
        // The same caption without a mnemonic. The pictures have to differ, which they would not
        // if the underline were missing and the '&' simply dropped.
        const QImage bare = paint(QStringLiteral("File"), QStyle::State_Enabled);
        QVERIFY(normal != bare);
        // No background: the corners keep the colour below.
        QCOMPARE(normal.pixel(0, 9), qRgb(10, 20, 30));
        QVERIFY(countColour(normal, qRgb(255, 255, 255)) > 0);

        const QImage hover = paint(QStringLiteral("File"), QStyle::State_Selected);
        QVERIFY(shows(hover, picture(QStringLiteral("menubar_item_over_left")), QPoint(0, 0)));
        // The right end is 3 wide and sits at 60 - 3 = 57.
        QVERIFY(shows(hover, picture(QStringLiteral("menubar_item_over_right")), QPoint(57, 0)));
        // A pressed item is usually also the selected one, so both flags are set. The pressed
        // pictures must win over the hover ones.
        const QImage down =
            paint(QStringLiteral("File"), QStyle::State_Sunken | QStyle::State_Selected);
        QVERIFY(shows(down, picture(QStringLiteral("menubar_item_down_left")), QPoint(0, 0)));
        QVERIFY(shows(down, picture(QStringLiteral("menubar_item_down_mid")), QPoint(4, 0)));
    }

    void toolBoxTab_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("closed") << false;
        QTest::newRow("open") << true;
    }

    // Paints a tab of 150 x 17 and checks the line, the arrow and the header picture. The Selected
    // state stands for the open tab and turns the arrow from right to down.
    void toolBoxTab()
    {
        QFETCH(bool, open);
        CTwinStyle style;
        QStyleOptionToolBox option;
        option.rect = QRect(0, 0, 150, 17);
        option.state = open ? QStyle::State_Selected : QStyle::State_None;
        QImage image = blankImage(QSize(150, 17));
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ToolBoxTab, &option, &painter);
        painter.end();

        // The bottom row, index 16 of the 17, belongs to the line, which leaves 16 rows for the
        // header.
        QCOMPARE(image.pixel(70, 16), qRgb(198, 198, 198)); // the line under the tab
        const QImage arrow =
            picture(open ? QStringLiteral("arrow_down_dark") : QStringLiteral("arrow_right_dark"));
        // Centres the arrow in a field 11 wide and 16 high that begins at x 10; adding 0.5 before
        // the cast rounds to the nearest pixel. An arrow 6 wide and 9 high would sit at x 2.5 +
        // 0.5 + 10 = 13 and y 3.5 + 0.5 = 4.
        const QPoint at(int((11 - arrow.width()) * 0.5 + 0.5 + 10),
                        int((16 - arrow.height()) * 0.5 + 0.5));
        QVERIFY(shows(image, arrow, at));
        // Looked for at x 100, well to the right of the arrow, where the header is not covered.
        QVERIFY(shows(image, picture(QStringLiteral("toolbox_header")), QPoint(100, 0)));
    }

    // The same grip as in sizeGrip, but through a real widget, to see that size and picture
    // survive when Qt's style sheet style stands in between.
    void sizeGripUnderTheStyleSheet()
    {
        qApp->setStyleSheet(applicationStyleSheet());
        QWidget window;
        QSizeGrip grip(&window);
        QCOMPARE(grip.sizeHint(), QSize(9, 8));
        grip.resize(grip.sizeHint());
        QVERIFY(
            shows(grip.grab().toImage(), picture(QStringLiteral("window_sizegrip")), QPoint(0, 0)));
    }

    void sizeGrip()
    {
        CTwinStyle style;
        QStyleOption option;
        option.rect = QRect(0, 0, 9, 8);
        // The image is as large as the grip, so the picture has to start in the corner and cannot
        // be shifted.
        QImage image = blankImage(QSize(9, 8));
        QPainter painter(&image);
        style.drawControl(QStyle::CE_SizeGrip, &option, &painter);
        painter.end();
        QVERIFY(shows(image, picture(QStringLiteral("window_sizegrip")), QPoint(0, 0)));
    }

    // A frame of 40 x 30 is painted: dark inside and one pixel of light grey around it.
    void toolTipPanel()
    {
        CTwinStyle style;
        QStyleOptionFrame option;
        option.rect = QRect(0, 0, 40, 30);
        QImage image = blankImage(QSize(40, 30));
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter);
        painter.end();
        // The second outline fills the inside again and covers the white pen's inner half;
        // its outer half lies outside the widget.
        QCOMPARE(image.pixel(20, 15), qRgb(61, 61, 61));
        // One point in the middle of each side. Columns 39 and 29 for the row are the last ones,
        // so an outline that runs one pixel too far right or down is missing here.
        for (const QPoint& edge : {QPoint(0, 15), QPoint(39, 15), QPoint(20, 0), QPoint(20, 29)})
            QCOMPARE(image.pixel(edge), qRgb(192, 192, 192)); // Qt::lightGray
    }

    void scrollBarFromPictures_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("vertical") << false;
        QTest::newRow("horizontal") << true;
    }

    // Runs the same checks for both directions. Positions are counted along the bar, and only the
    // lambda turns them into points.
    void scrollBarFromPictures()
    {
        QFETCH(bool, horizontal);
        const QString prefix =
            horizontal ? QStringLiteral("scroll_h_") : QStringLiteral("scroll_v_");
        // Maps a distance from the start of the bar to a point: 190 becomes (190,0) in the
        // horizontal and (0,190) in the vertical bar.
        const auto along = [horizontal](int a) { return horizontal ? QPoint(a, 0) : QPoint(0, a); };

        QScrollBar bar(horizontal ? Qt::Horizontal : Qt::Vertical);
        bar.resize(horizontal ? QSize(200, 11) : QSize(11, 200));
        bar.setRange(0, 100);
        bar.setPageStep(20);
        // At 0 the slider lies right behind the first arrow button, which leaves the groove beyond
        // it free for the last check.
        bar.setValue(0);
        const QImage shot = bar.grab().toImage();

        // Repeats the bar's values by hand, so the slider rectangle asked for here is the one the
        // grabbed picture was painted with.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 20;
        option.sliderPosition = 0;
        option.sliderValue = 0;
        const QRect slider = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, &bar);
        QVERIFY(slider.isValid());

        // The start button uses the picture named "uparrow" in the horizontal bar too, where it is
        // the left one.
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("btn_uparrow_up")), QPoint(0, 0)));
        // The end button is 10 long, so it starts at 190 of 200.
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("btn_downarrow_up")), along(200 - 10)));
        const int start = horizontal ? slider.left() : slider.top();
        const int end = horizontal ? slider.right() : slider.bottom();
        // Both ends are inclusive, hence the added 1.
        const int length = end - start + 1;
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("elevator_top")), along(start)));
        // The end piece is 3 long: it starts 2 before the last pixel and closes with it.
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("elevator_bottom")), along(end - 2)));
        // The grip marks sit in the middle of the slider. For a length of 26 they start 26 / 2 - 3
        // = 10 pixels after its beginning.
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("elevator_handler")),
                      along(start + length / 2 - 3)));
        // The stretchable part follows straight after the 3 pixels of the first piece.
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("elevator_expand")), along(start + 3)));
        QVERIFY(shows(shot, picture(prefix + QStringLiteral("barbg_expand")), along(end + 20)));
    }
};

// Supplies main() with a QApplication and runs the class. The generated moc code is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTwinStyle)
#include "tst_twinstyle.moc"
