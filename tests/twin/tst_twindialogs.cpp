/*
 * Drives the CTwinDialog family through real key presses, mouse clicks and event loops, then
 * checks signals, return values, geometry and painted pixels. Tests build their dialog on their
 * own, most often with no parent, and share nothing but the application style set at the start.
 * Modal runs are steered by a zero timer queued before exec(), since exec() blocks the test.
 * Wizard tests fill the dialog with scripted pages whose answers decide which buttons work and
 * whether it may close. Step bar tests grab the widget into an image and look for white tick
 * columns.
 */
#include "base/core/appidentity.h"
#include "tests/support/twin/cfakewindowframeplatform.h"
#include "twin/controls/cstepprogressbar.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cprogressdialog.h"
#include "twin/dialogs/ctwindialog.h"
#include "twin/dialogs/cwizarddialog.h"
#include "twin/dialogs/cwizardpage.h"
#include "twin/style/ctwinstyle.h"
#include "twin/window/ctwintitlebar.h"
#include "twin/window/cwindowborder.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>

namespace {

/** A wizard page whose answers the test sets. */
class CScriptedPage : public CWizardPage
{
public:
    // The title also serves as the text of the page's content label.
    CScriptedPage(QObject* parent, const QString& title)
        : CWizardPage(parent, title, new QLabel(title))
    {
    }

    // The three answers are plain reads of the fields below, so a test can change a field
    // silently, or use answer() to have the wizard react.
    bool canGoNext() override { return next; }
    bool canGoBack() override { return back; }
    bool canClose() override { return closable; }
    // Counts the calls, so a test can tell that entering a page reports it once and that a refused
    // move does not report it again.
    void pageShown() override { ++shown; }

    /** Changes the answers and tells the wizard. */
    void answer(bool n, bool b, bool c)
    {
        // All three fields are set before the signal goes out, because a directly connected
        // receiver asks for the answers while the signal is being emitted.
        next = n;
        back = b;
        closable = c;
        Q_EMIT requestUpdateState();
    }

    // By default a page holds nothing back, so tests that do not care about answers can use it as
    // it is.
    bool next = true;
    bool back = true;
    bool closable = true;
    int shown = 0;
};

/** Columns of \a image whose pixel on row \a y is pure white. */
QList<int> whiteColumns(const QImage& image, int y)
{
    // Row y must lie inside the image. The result runs from left to right and is empty when no
    // pixel matches.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        // The mask drops the alpha byte of the ARGB value. A pixel blended even slightly, such as
        // 0xfefefe, does not count, so a tick must be painted without smoothing to be found.
        if ((image.pixel(x, y) & 0xffffff) == 0xffffff)
            columns.append(x);
    }
    return columns;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after, and initTestCase() runs once before the others.
class TestTwinDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The style is set before the first widget exists, so the sizes and colours measured later
    // come from it. QApplication takes ownership of the style object.
    void initTestCase() { QApplication::setStyle(new CTwinStyle); }

    // Rows combine a button mask, a key and the expected end of the dialog. The column names must
    // match the QFETCH names in keys().
    void keys_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("outcome"); // 0 nothing, 1 accepted, -1 rejected
        const int ok = CTwinDialog::ButtonOk;
        const int cancel = CTwinDialog::ButtonCancel;
        // Escape in a message without Cancel is its close button.
        QTest::newRow("ok: escape") << ok << int(Qt::Key_Escape) << -1;
        // Return and the keypad's Enter are different key codes, so both are tried.
        QTest::newRow("ok: return") << ok << int(Qt::Key_Return) << 1;
        QTest::newRow("ok: enter") << ok << int(Qt::Key_Enter) << 1;
        QTest::newRow("cancel: escape") << cancel << int(Qt::Key_Escape) << -1;
        // With Cancel alone, Return does nothing: confirming needs an OK button, and the key must
        // not fall through to Cancel.
        QTest::newRow("cancel: return") << cancel << int(Qt::Key_Return) << 0;
        QTest::newRow("cancel: enter") << cancel << int(Qt::Key_Enter) << 0;
        QTest::newRow("both: escape") << (ok | cancel) << int(Qt::Key_Escape) << -1;
        QTest::newRow("both: return") << (ok | cancel) << int(Qt::Key_Return) << 1;
        QTest::newRow("none: escape") << 0 << int(Qt::Key_Escape) << -1;
        QTest::newRow("none: return") << 0 << int(Qt::Key_Return) << 0;
        // Space does nothing here because keys() sends the key to the dialog itself and not to a
        // focused button. returnPressesTheFocusedButton() covers Space on a button.
        QTest::newRow("both: other key") << (ok | cancel) << int(Qt::Key_Space) << 0;
    }

    void keys()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, outcome);
        CTwinDialog dialog(QStringLiteral("Keys"), nullptr, true, buttons, false, true);
        // A button left out of the mask must be a null pointer, not a hidden widget, so callers
        // have to check before using it.
        QCOMPARE(dialog.okButton() != nullptr, bool(buttons & CTwinDialog::ButtonOk));
        QCOMPARE(dialog.cancelButton() != nullptr, bool(buttons & CTwinDialog::ButtonCancel));
        dialog.show();
        QSignalSpy accepted(&dialog, &CTwinDialog::accepted);
        QSignalSpy rejected(&dialog, &CTwinDialog::rejected);
        QTest::keyClick(&dialog, Qt::Key(key));
        // One signal at most may fire: outcome 1 expects one accepted and no rejected, -1 the
        // reverse, and 0 neither.
        QCOMPARE(accepted.size(), outcome == 1 ? 1 : 0);
        QCOMPARE(rejected.size(), outcome == -1 ? 1 : 0);
        QCOMPARE(dialog.isVisible(), outcome == 0);
        // An outcome of 0 leaves the dialog open, so there is no result to compare yet. For -1 the
        // expected result is false.
        if (outcome != 0)
            QCOMPARE(dialog.result(), outcome == 1);
    }

    // The tabs column says how often Tab is pressed before the key, so 0 stays on OK and 1 moves
    // to Cancel.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("outcome"); // 1 accepted, -1 rejected
        QTest::newRow("return on OK, focused when shown") << 0 << int(Qt::Key_Return) << 1;
        QTest::newRow("return after Tab to Cancel") << 1 << int(Qt::Key_Return) << -1;
        QTest::newRow("space after Tab to Cancel") << 1 << int(Qt::Key_Space) << -1;
        QTest::newRow("space on OK") << 0 << int(Qt::Key_Space) << 1;
    }

    void returnPressesTheFocusedButton()
    {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, outcome);
        CTwinDialog dialog(QStringLiteral("Keys"), nullptr, true,
                           CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel, false, true);
        dialog.show();
        // Focus is given to a widget only once its window is active, and focusWidget() below would
        // be null or wrong without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.okButton());
        // The focused widget is looked up again on each pass because every Tab moves it.
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QSignalSpy accepted(&dialog, &CTwinDialog::accepted);
        QSignalSpy rejected(&dialog, &CTwinDialog::rejected);
        // The key goes to the focused button, so Return on Cancel rejects even though the dialog
        // also has an OK button, which Return presses when it is sent to the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(accepted.size(), outcome == 1 ? 1 : 0);
        QCOMPARE(rejected.size(), outcome == -1 ? 1 : 0);
    }

    void cancelAloneTakesNoReturn()
    {
        // A progress dialog's Cancel must not catch a Return meant for the prompt before it.
        CProgressDialog progress(nullptr, CTwinDialog::ButtonCancel);
        progress.show();
        QVERIFY(QTest::qWaitForWindowActive(&progress));
        // Cancel must not hold the focus at first, or the Return below would press it and stop the
        // work.
        QVERIFY(QApplication::focusWidget() != progress.cancelButton());
        QSignalSpy rejected(&progress, &CTwinDialog::rejected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rejected.size(), 0);
        // One Tab still reaches Cancel, so the dialog can be cancelled from the keyboard on
        // purpose.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), progress.cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(rejected.size(), 1);
    }

    // Walks forward, back and to the end with keys alone, checking after the moves that the focus
    // sits on a useful button.
    void wizardByKeyboardAlone()
    {
        CWizardDialog wizard(nullptr);
        auto* first = new CScriptedPage(&wizard, QStringLiteral("First"));
        auto* second = new CScriptedPage(&wizard, QStringLiteral("Second"));
        auto* last = new CScriptedPage(&wizard, QStringLiteral("Last"));
        // The order of adding gives the page indexes, here 0, 1 and 2.
        for (CScriptedPage* page : {first, second, last})
            wizard.addPage(page);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QSignalSpy accepted(&wizard, &CTwinDialog::accepted);
        QSignalSpy rejected(&wizard, &CTwinDialog::rejected);
        // The target is looked up at each press, so the keys follow the focus as it passes between
        // Next, Previous and OK.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        // The keys start on Next, whose frame shows it.
        QCOMPARE(QApplication::focusWidget(), wizard.nextButton());
        press(Qt::Key_Return);
        QCOMPARE(wizard.currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), wizard.nextButton());
        // The arrow goes to Previous, Space presses it.
        press(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), wizard.previousButton());
        press(Qt::Key_Space);
        QCOMPARE(wizard.currentIndex(), 0);
        // Two confirming keys go from page 0 to 1 to 2. This works only if stepping back with
        // Previous does not leave the keys without a way forward.
        press(Qt::Key_Enter);
        press(Qt::Key_Return);
        QCOMPARE(wizard.currentIndex(), 2);
        // On the last page Next is gone and the keys are on OK.
        QCOMPARE(QApplication::focusWidget(), wizard.okButton());

        // A page that refuses to close keeps the wizard on Escape; one that may close ends it.
        last->answer(true, true, false);
        // Only the closing answer is false here, so the refusal cannot come from the answers for
        // going on or back.
        press(Qt::Key_Escape);
        QVERIFY(wizard.isVisible());
        QCOMPARE(rejected.size(), 0);
        // A page that does not let the user go on leaves Return without effect: the keys do not
        // pass to Previous with it.
        last->answer(false, true, true);
        // Going back is still allowed at this point, so a focus that slipped to Previous would
        // show as index 1 instead of 2.
        press(Qt::Key_Return);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(wizard.currentIndex(), 2);
        last->answer(true, true, true);
        // Once the page allows going on again, the same key accepts without any Tab or click, so
        // the focus must have come back to OK.
        press(Qt::Key_Return);
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!wizard.isVisible());
    }

    void execRunsUntilAcceptOrReject()
    {
        CTwinDialog dialog(QStringLiteral("Run"), nullptr, true,
                           CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel, false, true);
        // The timer is queued before exec() and fires inside its event loop. With the dialog as
        // context object, the callback is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog,
                           [&dialog] { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); });
        QVERIFY(dialog.exec());
        QVERIFY(!dialog.isVisible());

        // The same dialog runs again.
        QTimer::singleShot(0, &dialog,
                           [&dialog] { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); });
        // The first run ended accepted, so a result left over from it would make this run return
        // true.
        QVERIFY(!dialog.exec());
    }

    void closeButtonRejects()
    {
        CConfirmationDialog dialog(nullptr, CTwinDialog::ButtonOk);
        dialog.setText(QStringLiteral("Closing by the title bar."));
        QSignalSpy rejected(&dialog, &CTwinDialog::rejected);
        QSignalSpy accepted(&dialog, &CTwinDialog::accepted);
        // The callback clicks this button without checking it, so a missing one must stop the test
        // here.
        QVERIFY(dialog.titleBar()->closeButton());
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseClick(dialog.titleBar()->closeButton(), Qt::LeftButton);
        });
        QVERIFY(!dialog.exec());
        // The title bar's close button must take the same path as Cancel: one rejected signal, and
        // false from exec().
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!dialog.isVisible());
    }

    // With no buttons in the mask, the progress dialog offers no close button, and a close() from
    // code is refused as well, so the user cannot lose sight of running work.
    void dialogWithoutCloseRefusesToClose()
    {
        CProgressDialog dialog(nullptr, 0);
        dialog.show();
        QVERIFY(!dialog.titleBar()->closeButton());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
    }

    void dialogDestroyedDuringExecLetsTheCallerGo()
    {
        // Built on the heap because the timer deletes it while exec() is still running. exec() has
        // to notice this and return false without touching its members, and nothing after it may
        // use the pointer.
        auto* dialog = new CTwinDialog(QStringLiteral("Gone"), nullptr, false,
                                       CTwinDialog::ButtonOk, false, true);
        QTimer::singleShot(0, dialog, [dialog] { delete dialog; });
        QVERIFY(!dialog->exec());
    }

    void dialogShape()
    {
        // The fake platform is created before the dialog so that it sees the calls made while the
        // dialog becomes a window. Locals are destroyed in reverse order, so the dialog also goes
        // before its parent, which would otherwise try to delete a child on the stack.
        CFakeWindowFramePlatform platform;
        QWidget parent;
        parent.setGeometry(10, 10, 600, 500);
        CConfirmationDialog dialog(&parent, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
        // A QWidget with a parent is by default embedded in it, so the dialog has to make itself a
        // window.
        QVERIFY(dialog.isWindow());
        QCOMPARE(dialog.windowTitle(), APPLICATION_NAME);
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QVERIFY(dialog.windowFlags() & Qt::Dialog);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
        QCOMPARE(dialog.titleBar()->height(), 32);
        QCOMPARE(dialog.width(), 350);
        // The borders exist on a fixed-size dialog too, but none of them may offer resizing.
        const QList<CWindowBorder*> borders = dialog.borders();
        for (const CWindowBorder* border : borders)
            QVERIFY(!border->isResizable());
        QVERIFY(dialog.findChildren<QSizeGrip*>().isEmpty());
        QCOMPARE(dialog.okButton()->size(), QSize(50, 35));
        QCOMPARE(dialog.okButton()->toolTip(), QStringLiteral("Ok"));
        QCOMPARE(dialog.cancelButton()->toolTip(), QStringLiteral("Cancel"));
        dialog.setOkButtonToolTip(QStringLiteral("Yes"));
        dialog.setCancelButtonToolTip(QStringLiteral("No"));
        QCOMPARE(dialog.okButton()->toolTip(), QStringLiteral("Yes"));
        QCOMPARE(dialog.cancelButton()->toolTip(), QStringLiteral("No"));
        dialog.setOkButtonEnabled(false);
        QVERIFY(!dialog.okButton()->isEnabled());
        QCOMPARE(dialog.textLabel()->objectName(), QStringLiteral("dialogText"));

        // The dialog became a window after the frame was built; it gets its shadow then, and
        // the window menu for its close button.
        const auto handle = static_cast<Platform::WindowHandle>(dialog.winId());
        // The lists are compared in order and in full, so a repeated, missing or swapped call
        // fails. The winId() call above also makes sure that a native window exists.
        QCOMPARE(
            platform.operationsFor(handle),
            (QStringList{QStringLiteral("addDropShadow"), QStringLiteral("addWindowMenuStyle")}));

        dialog.setText(QStringLiteral("One line.<br />Another line."));
        dialog.centerWindow();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Buttons 5 apart, centred under the content, 15 above the bottom border.
        const QRect ok = dialog.okButton()->geometry();
        const QRect cancel = dialog.cancelButton()->geometry();
        // QRect::right() is the last column inside the rectangle, hence the -1. With OK on columns
        // 0 to 49 and Cancel starting at 55, the gap is 55 - 49 - 1 = 5.
        QCOMPARE(cancel.left() - ok.right() - 1, 5);
        const QWidget* body = dialog.contentWidget();
        // Half the span from OK's left edge to Cancel's right edge must land on the middle of the
        // content. Two buttons 50 wide with the gap span 105, so in a content 350 wide OK starts
        // at 175 - 52 = 123.
        QCOMPARE(ok.left() + (cancel.right() - ok.left() + 1) / 2, body->width() / 2);
        // bottom() is inclusive like right(), so the same -1 applies.
        QCOMPARE(body->height() - cancel.bottom() - 1, 15);
        // Centred on the parent.
        const QPoint centre = dialog.geometry().center();
        // The distance is the sum of the horizontal and vertical offsets, so rounding may cost one
        // pixel in each direction.
        QVERIFY((centre - parent.geometry().center()).manhattanLength() <= 2);
    }

    void dialogWithoutParentCentresOnTheScreen()
    {
        CConfirmationDialog dialog(nullptr, CTwinDialog::ButtonOk);
        dialog.setText(QStringLiteral("Trovane Syncora is missing."));
        dialog.centerWindow();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The reference is the full geometry of the primary screen, not the area left free by
        // taskbars.
        const QPoint offset =
            dialog.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(offset.x())
                                                               .arg(offset.y())
                                                               .arg(dialog.width())
                                                               .arg(dialog.height())));
    }

    // The counterpart of dialogShape(): asking for a resizable dialog brings the grip, drops the
    // fixed-size hint and makes the borders draggable.
    void resizableDialogHasASizeGrip()
    {
        CTwinDialog dialog(QStringLiteral("Big"), nullptr, false, CTwinDialog::ButtonOk, true,
                           true);
        QCOMPARE(dialog.findChildren<QSizeGrip*>().size(), 1);
        QVERIFY(!(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(dialog.borders().at(0)->isResizable());
        QCOMPARE(dialog.windowModality(), Qt::NonModal);
    }

    void dialogWidgetReplacement()
    {
        CTwinDialog dialog(QStringLiteral("Widget"), nullptr, false, CTwinDialog::ButtonOk, false,
                           true);
        // A QPointer turns null when its object is deleted, which lets the test see whether the
        // replaced label survives.
        QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
        dialog.setDialogWidget(first);
        auto* second = new QLabel(QStringLiteral("second"));
        dialog.setDialogWidget(second);
        // Replacing the widget must not delete the old one, since a caller may still hold it or
        // want to put it back.
        QVERIFY(!first.isNull());
        QCOMPARE(dialog.dialogWidget(), second);
    }

    void progressDialog()
    {
        CProgressDialog dialog(nullptr, CTwinDialog::ButtonOk);
        QCOMPARE(dialog.windowTitle(), APPLICATION_NAME);
        QCOMPARE(dialog.width(), 350);
        QCOMPARE(dialog.textLabel()->text(), QStringLiteral("Please wait..."));
        QCOMPARE(dialog.textLabel()->objectName(), QStringLiteral("dialogText"));
        // The height is taken with the short default text and serves as the reference for the long
        // and the empty text below.
        const int twoLines = dialog.textLabel()->height();
        // Equal minimum and maximum mean a fixed height, which keeps the dialog from jumping as
        // the action title changes.
        QCOMPARE(dialog.textLabel()->minimumHeight(), dialog.textLabel()->maximumHeight());

        dialog.setMaxProgress(10);
        dialog.setProgress(4);
        QCOMPARE(dialog.progressBar()->maximum(), 10);
        QCOMPARE(dialog.progressBar()->value(), 4);
        dialog.setActionTitle(
            QStringLiteral("Retrieving PC log... and a good deal more text, so much that "
                           "it needs more than two lines in this dialog"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.textLabel()->height(), twoLines);
        // An empty title must keep the space as well, not collapse the label.
        dialog.setActionTitle(QString());
        QCOMPARE(dialog.textLabel()->height(), twoLines);
    }

    void progressDialogShowsWhileItWaits()
    {
        CProgressDialog progress(nullptr, CTwinDialog::ButtonCancel);
        progress.setMaxProgress(10);
        // A short quiet time lets the waiting label appear well within the default timeout of
        // QTRY_VERIFY, which keeps polling while events run.
        progress.setQuietTime(100);
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        // Taken before the waiting label appears, so the later comparison shows that its space is
        // reserved from the start.
        const int height = progress.height();
        QVERIFY(!progress.waitLabel()->isVisible());
        // A bar that stands still says so, with a busy pointer, and the dialog keeps its size.
        QTRY_VERIFY(progress.waitLabel()->isVisible());
        QVERIFY(progress.waitLabel()->text().startsWith(QLatin1String("Still working")));
        QCOMPARE(progress.cursor().shape(), Qt::BusyCursor);
        QCOMPARE(progress.height(), height);
        // Progress takes it away again.
        progress.setProgress(3);
        // A plain check without polling: setProgress() has to remove the label and the busy
        // pointer before it returns.
        QVERIFY(!progress.waitLabel()->isVisible());
        QVERIFY(progress.cursor().shape() != Qt::BusyCursor);
        // Nothing else is called in between, so the label can return only if progress starts the
        // quiet time anew instead of ending the watch.
        QTRY_VERIFY(progress.waitLabel()->isVisible());
        progress.hide();
        QVERIFY(!progress.waitLabel()->isVisible());
    }

    void onePageWizard()
    {
        CWizardDialog wizard(nullptr);
        QCOMPARE(wizard.width(), 450);
        auto* page = new CScriptedPage(&wizard, QStringLiteral("Welcome"));
        // The field is set directly, as no wizard listens to the page yet. The wizard has to ask
        // for the answer itself when it shows the page.
        page->next = false;
        wizard.addPage(page);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QVERIFY(!wizard.previousButton()->isVisible());
        QVERIFY(!wizard.nextButton()->isVisible());
        // A single page is first and last at once, so neither Previous nor Next is offered, and OK
        // stands in for Next.
        QVERIFY(wizard.okButton()->isVisible());
        // On the last page, OK follows canGoNext(), there being no separate answer for finishing.
        QVERIFY(!wizard.okButton()->isEnabled());
        QCOMPARE(wizard.stepLabel()->text(), QStringLiteral("Step 1 / 1"));
        QCOMPARE(wizard.pageTitleLabel()->text(), QStringLiteral("Welcome"));
        QCOMPARE(page->shown, 1);

        page->answer(true, true, true);
        QVERIFY(wizard.okButton()->isEnabled());
        const QImage bar = wizard.stepBar()->grab().toImage();
        QVERIFY(whiteColumns(bar, bar.height() / 2).isEmpty()); // no ticks for one step
    }

    void fourPageWizard()
    {
        CWizardDialog wizard(nullptr);
        QList<CScriptedPage*> pages;
        // Counting from 1 makes each title match the step number shown, so index 1 holds "Page 2".
        for (int i = 1; i <= 4; ++i) {
            pages.append(new CScriptedPage(&wizard, QStringLiteral("Page %1").arg(i)));
            wizard.addPage(pages.last());
        }
        QCOMPARE(wizard.pageCount(), 4);
        QCOMPARE(wizard.currentIndex(), 0);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));

        QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
        QCOMPARE(wizard.currentIndex(), 1);
        QCOMPARE(wizard.stepLabel()->text(), QStringLiteral("Step 2 / 4"));
        QCOMPARE(wizard.pageTitleLabel()->text(), QStringLiteral("Page 2"));
        QVERIFY(wizard.previousButton()->isVisible());
        QVERIFY(wizard.previousButton()->isEnabled());
        QVERIFY(wizard.nextButton()->isVisible());
        QVERIFY(!wizard.okButton()->isVisible());
        // The bar counts steps from 1 while currentIndex() counts from 0, so index 1 gives the
        // value 2.
        QCOMPARE(wizard.stepBar()->value(), 2);
        QCOMPARE(wizard.stepBar()->maximum(), 4);

        // Three white ticks divide the bar into four steps.
        CStepProgressBar* bar = wizard.stepBar();
        const QImage image = bar->grab().toImage();
        // The width of a step is rounded once and then multiplied. A bar 450 wide gives 112.5,
        // rounded to 113, with ticks expected at columns 111, 224 and 337.
        const int step = int(double(bar->width()) / 4 + 0.5);
        // This is the top of a band 4 pixels high, centred in the bar. For a height of 10 it is 3,
        // so row y + 2 = 5 crosses the ticks and row y + 5 = 8 lies below them.
        const int y = int((bar->height() - 4) * 0.5 + 0.5);
        QCOMPARE(whiteColumns(image, y + 2), (QList<int>{step - 2, 2 * step - 2, 3 * step - 2}));
        // A white column here would mean that the ticks run beyond their band.
        QCOMPARE(whiteColumns(image, y + 5), QList<int>());

        QTest::mouseClick(wizard.previousButton(), Qt::LeftButton);
        QCOMPARE(wizard.currentIndex(), 0);
        wizard.goToPrevPage(); // nothing before the first page
        QCOMPARE(wizard.currentIndex(), 0);
        wizard.goToPage(3);
        QVERIFY(wizard.okButton()->isVisible());
        QVERIFY(!wizard.nextButton()->isVisible());
        wizard.goToNextPage(); // nothing after the last page
        QCOMPARE(wizard.currentIndex(), 3);
        // The page was entered once by goToPage(), so the refused step past the end must not have
        // called pageShown() a second time.
        QCOMPARE(pages.at(3)->shown, 1);

        // Inserting a page returns to the first one.
        wizard.insertPage(new CScriptedPage(&wizard, QStringLiteral("Inserted")), 1);
        // The wizard stood on index 3, so the return to 0 comes from the insertion. The total in
        // the step label grows to 5 with it.
        QCOMPARE(wizard.currentIndex(), 0);
        QCOMPARE(wizard.stepLabel()->text(), QStringLiteral("Step 1 / 5"));
        wizard.goToPage(1);
        QCOMPARE(wizard.pageTitleLabel()->text(), QStringLiteral("Inserted"));
    }

    void pageAnswersTakeEffectAtOnce()
    {
        CWizardDialog wizard(nullptr);
        auto* first = new CScriptedPage(&wizard, QStringLiteral("First"));
        auto* second = new CScriptedPage(&wizard, QStringLiteral("Second"));
        wizard.addPage(first);
        wizard.addPage(second);
        wizard.show();
        // The second page is also the last one, which is why its answers are checked on OK and
        // Previous below.
        wizard.goToNextPage();

        // The checks follow without running the event loop, so the wizard has to update its
        // buttons while the page's signal is being emitted.
        second->answer(false, false, false);
        QVERIFY(!wizard.okButton()->isEnabled());
        QVERIFY(!wizard.previousButton()->isEnabled());
        QVERIFY(!wizard.canCloseNow());
        // The spy covers both close() calls, so the single rejection expected at the end also
        // shows that the refused one emitted nothing.
        QSignalSpy rejected(&wizard, &CTwinDialog::rejected);
        QVERIFY(!wizard.close()); // refused while the page says so
        QVERIFY(wizard.isVisible());

        second->answer(true, true, true);
        QVERIFY(wizard.okButton()->isEnabled());
        QVERIFY(wizard.previousButton()->isEnabled());
        QVERIFY(wizard.close());
        QCOMPARE(rejected.size(), 1);
    }

    void wizardFinishes()
    {
        CWizardDialog wizard(nullptr);
        wizard.addPage(new CScriptedPage(&wizard, QStringLiteral("One")));
        wizard.addPage(new CScriptedPage(&wizard, QStringLiteral("Two")));
        // Both clicks happen in one callback, so Next must have brought up the last page and its
        // OK button before the second click.
        QTimer::singleShot(0, &wizard, [&wizard] {
            QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
            QTest::mouseClick(wizard.okButton(), Qt::LeftButton);
        });
        QVERIFY(wizard.exec());
    }

    // Ticks sit between steps, so n steps need n - 1 of them, and zero steps need none rather than
    // -1.
    void stepBarTicks_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("ticks");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("five") << 5 << 4;
    }

    void stepBarTicks()
    {
        QFETCH(int, steps);
        QFETCH(int, ticks);
        CStepProgressBar bar(nullptr);
        bar.setRange(0, steps);
        // The value stays within the range, which for zero steps holds nothing but 0.
        bar.setValue(steps > 0 ? 1 : 0);
        // The fixed size makes row 5 cross the tick band, as worked out in fourPageWizard(). Five
        // steps are 20 wide each, which by the same sums puts the ticks at columns 18, 38, 58 and
        // 78.
        bar.resize(100, 10);
        const QImage image = bar.grab().toImage();
        // Columns are counted, not groups of them, so this holds only while a tick is exactly one
        // pixel wide.
        QCOMPARE(whiteColumns(image, 5).size(), ticks);
    }
};

// Supplies main() with a QApplication. The include after it brings in the moc output, which is
// needed here because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestTwinDialogs)
#include "tst_twindialogs.moc"
