/*
 * Drives the main window by keys, clicks and direct calls and checks what the user would see, what
 * lands on disk and what the settings keep. Each test builds its own fixture, which joins a
 * window, the log graph and a connector to simulated phones inside temporary folders. Refreshing,
 * printing and installing wait in nested event loops, so the answer to a dialog is queued, or a
 * timer for it armed, before the call that opens it. Most checks then wait for a visible sign that
 * the flow has ended, since phones and selections are reported through the event loop.
 */
#include "app/shell/clogobjectgraph.h"
#include "app/shell/mainwindowwiring.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "install/cdiagnovasisinstaller.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogprinter.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "log/sources/updater/cupdexlogsource.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/ui/cdialoganswerer.h"
#include "twin/controls/ccomboboxmenu.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cprogressdialog.h"
#include "twin/style/cplatformlook.h"
#include "ui/controls/cdragexportobject.h"
#include "ui/device/cdeviceselectioncombobox.h"
#include "ui/find/cfindbar.h"
#include "ui/mainwindow/cdiagnovamainwin.h"
#include "ui/mainwindow/cstatuslabel.h"
#include "ui/mainwindow/logpages.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/csizebugstackedwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QReadWriteLock>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

/** Whether the keys are in \a view: on it or on the part it hands them to. */
bool hasKeys(const QWidget* view)
{
    // The focus widget is null while no window of the program is active, which counts as no keys.
    // isAncestorOf() does not count a widget as its own ancestor, so the view itself is compared
    // separately.
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view || view->isAncestorOf(focus));
}

// Must stay the serial of the phone in the demo folder: the tests build the expected report names
// from it, such as diagnova_log_pc_356938035643809.txt, while the window takes the serial from the
// phone.
const QString demoSerial = QStringLiteral("356938035643809");

QString demoPhone()
{
    // The source folder is joined on at compile time as an adjacent literal, so the macro has to
    // be defined as a quoted string.
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/phones/ada-t900");
}

/** The window on the real substitute middleware with the real log graph, wired as the start
 *  wires it. */
class CWindowFixture
{
public:
    /** \a config: the settings folder; the fixture's own when empty. */
    explicit CWindowFixture(bool plugDemo, const QString& config = QString())
    {
        // The environment is set before the client opens and before the graph and the window are
        // built, so that whatever they read at their start already points into the temporary
        // folders. Exports land below this home, never on the desktop of whoever runs the test.
        m_environment.set("HOME", m_home.path().toLocal8Bit());
        // The window keeps its size and choices in the settings: each fixture its own.
        m_environment.set(
            "XDG_CONFIG_HOME",
            QFile::encodeName(config.isEmpty() ? m_home.path() + "/.config" : config));
        // Faults of the substitute, written by a test when it needs them.
        m_environment.set("DIAGNOVA_SIM_FAULTS", QFile::encodeName(faultsPath()));
        // A fresh folder that nothing in these tests fills, so that files of the machine running
        // them are not picked up through this variable.
        m_environment.set("DIAGNOVA_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        // Plugged before the client opens, so the phone is there from the first look. It is a
        // copy, which lets a test rename or unplug the phone without touching the demo folder in
        // the source tree.
        if (plugDemo)
            m_phones.plugCopy(QStringLiteral("ada-t900"), demoPhone());
        // The graph and the window both keep working with this one connector, so the client has to
        // be open before it is handed to them and must outlive them.
        m_client.open();
        CSyncoraConnector* connector = m_client.connector();
        m_logs = std::make_unique<CLogObjectGraph>(connector);
        m_window =
            std::make_unique<CDiagnovaMainWin>(QStringLiteral("Trovane Diagnova"), connector);
        // Comes last because it takes the finished window and graph by reference. A test that
        // needs an installer or a printer sets its own on the window afterwards.
        wireMainWindow(*m_window, *m_logs, nullptr, connector);
    }
    // Takes things down in the reverse order of the constructor. The views show contents that
    // belong to the log sources, and both window and graph were given the client's connector, so
    // the client is closed when neither is left.
    ~CWindowFixture()
    {
        m_window.reset();
        m_logs.reset();
        m_client.close();
    }

    CDiagnovaMainWin* window() const { return m_window.get(); }
    CLogObjectGraph* logs() const { return m_logs.get(); }
    // The name is fixed when the fixture is built, but the file does not exist until setFaults()
    // writes it.
    QString faultsPath() const { return m_home.path() + QStringLiteral("/faults.conf"); }
    /** Makes the substitute play \a faults ("CONAReadFile = stall 60000") from now on. */
    bool setFaults(const QByteArray& faults) const
    {
        // QSaveFile puts the new file in place in one step at commit(), so a reader sees the old
        // faults or the new ones, never half a line. An empty array is valid: 0 bytes written
        // equals size 0, and the empty file that results ends the faults.
        QSaveFile file(faultsPath());
        return file.open(QIODevice::WriteOnly) && file.write(faults) == faults.size() &&
               file.commit();
    }
    /** Shows the window, runs its first refresh (answering the prompt) and waits for its end. */
    bool startAndRefresh(CDialogAnswerer& answerer)
    {
        // The answer is queued before start(), because the prompt may open as soon as events run
        // and nobody could answer it from here then.
        answerer.push(true);
        start();
        // Both conditions are needed: a window that has not begun its refresh is not busy either,
        // while dragging is enabled at the refresh's end. Returns false when that takes longer
        // than 20 seconds.
        return QTest::qWaitFor(
            [this] { return m_window->dragExportObject()->isDragEnabled() && !m_window->isBusy(); },
            20000);
    }
    CSyncoraConnector* connector() const { return m_client.connector(); }
    CLogContent* mcContent() const { return m_logs->mcSource()->content(); }
    QString home() const { return m_home.path(); }
    CSimulatedPhones& phones() { return m_phones; }

    // The forced refresh is requested before the connector looks for phones, because the selection
    // which that look reports is what uses the request up. With the two calls swapped, the
    // selection could pass without starting a refresh. Also sets the window to 800 x 600, so tests
    // about its size do not call it.
    void start()
    {
        m_window->resize(800, 600);
        m_window->show();
        m_window->forceRefreshLogsOnConnection();
        connector()->refresh();
    }

private:
    // The order of the members matters, as they are destroyed from the last to the first: the
    // temporary folders and the phones go after the client, the graph and the window that use
    // them.
    CSimulatedPhones m_phones;
    QTemporaryDir m_home;
    QTemporaryDir m_appData;
    CScopedEnvironment m_environment;
    CSyncoraClient m_client;
    std::unique_ptr<CLogObjectGraph> m_logs;
    std::unique_ptr<CDiagnovaMainWin> m_window;
};

/** Runs \a act on the first shown Twin dialog (or Qt dialog) of class \a T as soon as one is
 *  up, from a timer: the flows that open them wait in nested loops. */
template <typename T, typename Act>
void whenShown(QObject* context, Act act)
{
    // The timer belongs to the context, here the test object, and so outlives the test method that
    // made it. An act that captures locals by reference must therefore have run before that method
    // returns, which the callers check with a flag or with what the act changed.
    auto* timer = new QTimer(context);
    // The act is copied into the closure, since whenShown() returns long before a dialog is up.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                // The keys go to the window that has them, as on a desktop.
                if (!dialog->isActiveWindow()) {
                    // The act waits for a later tick, when the dialog is active. Run at once, it
                    // would find the focus still in the main window, and press() would send its
                    // keys there.
                    dialog->activateWindow();
                    return;
                }
                // Stopped before the act runs: an act may open a nested loop of its own, as
                // closing the window with a question does, and a timer still ticking there would
                // run it a second time.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    timer->start(20);
}

/** The key the user presses now: to the widget with the keys, as a keyboard would. */
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Looked up at the moment of the press, so the same call reaches a dialog, the find bar or a
    // view, whichever has the focus. Without a focus widget the active window gets the key, which
    // is enough for shortcuts.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

CProgressDialog* shownProgress(const CDiagnovaMainWin* window)
{
    // Searches all levels below the window and returns null for a dialog that exists but is
    // hidden, so one that has closed and still awaits its deletion counts as gone.
    auto* progress = window->findChild<CProgressDialog*>();
    return progress && progress->isVisible() ? progress : nullptr;
}

} // namespace

/** The main window's flows on the offscreen platform, against the substitute middleware. */
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLogOnItsPage()
    {
        // The object graph's list and the window's page table agree: each log on the page of
        // its name, in the same order, which is also the order of the keys.
        CWindowFixture fixture(false);
        CDiagnovaMainWin* window = fixture.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        // Shortcuts work in the active window alone, so the keys below would do nothing without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(window));
        const std::vector<CLogObjectGraph::Entry>& logs = fixture.logs()->sources();
        QCOMPARE(logs.size(), LogPages::all().size());
        for (std::size_t i = 0; i < logs.size(); ++i) {
            QCOMPARE(LogPages::indexOf(logs[i].page), int(i));
            // The stack returns null for an index past its end and the cast keeps it null, so the
            // check after it covers a missing page as well as a widget that is no log view.
            auto* view = dynamic_cast<CLogView*>(window->viewStack()->widget(int(i)));
            QVERIFY(view);
            QCOMPARE(view->logContent(), logs[i].source->content());
            // The codes of the digit keys follow one another: page 0 gets Ctrl+1 and page 2 gets
            // Ctrl+3. This holds for up to nine pages.
            QTest::keyClick(window, Qt::Key(Qt::Key_1 + int(i)), Qt::ControlModifier);
            QCOMPARE(window->viewStack()->currentIndex(), int(i));
        }
        // The named accessors have to agree with the page table too, since the other tests reach
        // the views through them.
        QCOMPARE(window->mcView(), window->viewStack()->widget(0));
        QCOMPARE(window->updexView(), window->viewStack()->widget(2));
    }

    void firstShowEndsOnThePhoneViewWithBothHandlesPlaced()
    {
        CWindowFixture fixture(false);
        CDiagnovaMainWin* window = fixture.window();
        window->resize(900, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->viewStack()->currentIndex(), 0);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("Mobile device"));
        // A third of each view's own width, cut to whole pixels: a view 800 wide has its handle at
        // 264. The PC view is checked although it is not the page shown.
        for (CLogItemView* view : {window->mcView(), window->pcView()})
            QCOMPARE(view->resizer()->offset(), static_cast<int>(view->width() * 0.33));
        // Guards the check above, which a view not yet laid out would pass as well: a width of 0
        // gives an offset of 0.
        QVERIFY(window->mcView()->width() > 300);
    }

    void viewButtonsShowTheirPage()
    {
        CWindowFixture fixture(false);
        CDiagnovaMainWin* window = fixture.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Starts with the third page and then takes the second, so that both calls have to change
        // the page and its title.
        window->activateUpdexView();
        QCOMPARE(window->viewStack()->currentIndex(), 2);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("Updex log"));
        window->activatePcView();
        QCOMPARE(window->viewStack()->currentIndex(), 1);
        QCOMPARE(window->titleLabel()->text(), QStringLiteral("PC"));
    }

    void exportBeforeTheFirstSelectionFailsNamingTheDesktop_data()
    {
        QTest::addColumn<QString>("entry");
        // The entries are written without the ampersand that marks the menu letter, because the
        // test removes it before it compares.
        QTest::newRow("Export") << "Export information";
        QTest::newRow("Export as JSON") << "Export as JSON...";
    }

    void exportBeforeTheFirstSelectionFailsNamingTheDesktop()
    {
        QFETCH(QString, entry);
        CWindowFixture fixture(false);
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        CDialogAnswerer answerer;
        answerer.push(true);
        // start() is not called, so no selection has reached the window and there is no report
        // name yet. That is the state in which the export has to fail.
        QVERIFY(fixture.window()->exportFileName().isEmpty());
        QAction* action = nullptr;
        // Goes through all actions below the window, wherever their menu is. A text that no longer
        // matches leaves the pointer null and fails at the check, not at the trigger.
        for (QAction* candidate : fixture.window()->findChildren<QAction*>())
            if (candidate->text().remove(QLatin1Char('&')) == entry)
                action = candidate;
        QVERIFY(action);
        action->trigger();
        // One message in all: the failure is reported once, and no message of success follows it.
        QCOMPARE(answerer.texts().size(), 1);
        const QString text = answerer.texts().first();
        QVERIFY2(
            text.startsWith(QLatin1String("The log information could not be saved to the file")),
            qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(
            QDir(fixture.home()).absoluteFilePath(QStringLiteral("Desktop")))));
        // A failed export leaves nothing behind, not even an empty file.
        QCOMPARE(QDir(fixture.home() + QStringLiteral("/Desktop")).entryList(QDir::Files).size(),
                 0);
    }

    void selectionWithoutDeviceNamesThePcReportAndExportsIntoAHomeWithoutDesktop()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        fixture.start();
        // The report name is the first sign that the selection without a phone has arrived. It has
        // no serial in it, unlike the names in the tests with a phone.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.window()->exportFileName(),
                                  QStringLiteral("diagnova_log_pc.txt"), 10000);
        // The forced refresh ran without a prompt and ends with exporting enabled.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.window()->dragExportObject()->isDragEnabled(), 10000);
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Mobile device not connected"));
        QVERIFY(!fixture.window()->installAction()->isEnabled());

        answerer.push(true);
        fixture.window()->exportLogs();
        QCOMPARE(answerer.texts().size(), 1);
        // With no Desktop folder in this home the file goes into the home itself, while the
        // message keeps its wording about the desktop. The check on the file below shows the real
        // place.
        QVERIFY2(answerer.texts().first().contains(
                     QLatin1String("<b>diagnova_log_pc.txt</b> which was placed on your desktop.")),
                 qPrintable(answerer.texts().first()));
        QVERIFY(QFile::exists(fixture.home() + QStringLiteral("/diagnova_log_pc.txt")));
        QVERIFY(answerer.allTextsFit());
    }

    void cancellingThePromptKeepsOnlyTheSamePhonesLog()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(true);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        QCOMPARE(fixture.window()->exportFileName(),
                 QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt");
        QVERIFY(answerer.texts().first().startsWith(
            QLatin1String("To get the most recent status from your mobile device")));
        QVERIFY(fixture.window()->installAction()->isEnabled());

        // The same phone on its other connection: cancelled, its log stays.
        answerer.push(false);
        // Same serial, different connection: the window has to compare phones by serial to know
        // that the log on screen still belongs to the selection.
        fixture.connector()->selectConnection(CSyncoraDeviceSelection(demoSerial, 4));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        QVERIFY(fixture.mcContent()->isValid());

        // Another phone: cancelled, the log on screen is not its log.
        QVERIFY(fixture.phones().plug(
            QStringLiteral("ben"),
            CSimulatedPhones::description(QStringLiteral("222"), {QStringLiteral("usb, 2001")})));
        // The selection below needs the second phone to be known, and the menu growing to three
        // entries shows that it has come through.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.window()->deviceMenu()->actions().size(), 3, 10000);
        answerer.push(false);
        fixture.connector()->selectDevice(QStringLiteral("222"));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        // Waits, because the log is dropped after the prompt has been answered, and the answerer
        // may be done a moment earlier.
        QTRY_VERIFY(!fixture.mcContent()->isValid());
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Log retrieval aborted"));
        QCOMPARE(fixture.window()->mcView()->statusTitleLabel()->text(),
                 QStringLiteral("Log retrieval aborted"));
        // The report is named after the phone now selected, even though its log was never read.
        QCOMPARE(fixture.window()->exportFileName(), QStringLiteral("diagnova_log_pc_222.txt"));
        QVERIFY(answerer.allTextsFit());
    }

    void unpluggingTheSelectedPhoneWithAnAbortedLog()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(false);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
        // Refusing the refresh does not undo the selection: the phone counts as connected, so
        // installing is possible while its log is missing.
        QTRY_VERIFY(fixture.window()->installAction()->isEnabled());
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Log retrieval aborted"));

        // The forced refresh was used up: no prompt, no refresh, just the state.
        QVERIFY(fixture.phones().unplug(QStringLiteral("ada-t900")));
        // The disabled action is the sign that the unplugging has reached the window; the checks
        // after it can then be made at once.
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->installAction()->isEnabled(), 10000);
        QCOMPARE(fixture.window()->mcView()->statusTitleLabel()->text(),
                 QStringLiteral("Mobile device not connected"));
        // Still the one prompt from the start, so the unplugging asked nothing.
        QCOMPARE(answerer.texts().size(), 1);
        // The phone that went still names the report.
        QCOMPARE(fixture.window()->exportFileName(),
                 QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt");
    }

    void ctrlFFindsInTheViewShownAndCtrlCCopiesWhatItFound()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        answerer.push(true);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.mcContent()->isValid(), 10000);
        CDiagnovaMainWin* window = fixture.window();
        QTRY_VERIFY_WITH_TIMEOUT(window->dragExportObject()->isDragEnabled(), 10000);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        CFindBar* bar = window->findBar();
        QVERIFY(bar->isHidden());
        // The bar stands in the strip below the views, left of its buttons.
        QCOMPARE(bar->parentWidget(), window->exportButton()->parentWidget());
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->field());
        // Both geometries are relative to the same parent, as checked above, so their edges can be
        // compared directly.
        QVERIFY(bar->geometry().right() < window->exportButton()->geometry().left());
        // The cast turns the view into the interface pointer that the bar keeps, so that QCOMPARE
        // gets two values of one type.
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->mcView()));

        // The phone's applications are on its third page, which opens.
        CLogItemView* view = window->mcView();
        QCOMPARE(view->toolBox()->currentIndex(), 0);
        // The search runs with each character typed, without Return, and ignores case: "maps"
        // finds the row "Maps".
        QTest::keyClicks(bar->field(), QStringLiteral("maps"));
        QCOMPARE(view->toolBox()->currentIndex(), 2);
        QCOMPARE(view->markedPage(), 2);
        QCOMPARE(view->table()->rowName(view->markedRow()), QStringLiteral("Maps"));
        // The row is the only match, so a step in either direction goes once round and ends on it
        // again. The status line tells which end was passed.
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("Continued from the start"));
        QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("Continued from the end"));

        // Escape hands the keys back to the view: Ctrl+C copies the row found.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        // The view hands its focus on to its rows.
        QCOMPARE(QApplication::focusWidget(), view->table());
        // Sent to the widget with the focus, not to the window, to show that the keys really came
        // back to the rows. The copy is the row's name, a colon and its value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Maps: 2.4"));

        // Another view is searched from its start; F3 opens the bar again.
        window->activateUpdexView();
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->updexView()));
        // The bar still holds "maps" from the phone view, so F3 searches this view for it without
        // any typing.
        QTest::keyClick(window, Qt::Key_F3);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->statusLabel()->text(), QStringLiteral("No match"));
        window->activatePcView();
        QCOMPARE(bar->target(), static_cast<CFindable*>(window->pcView()));
        // The "No match" belonged to the updater view and must not stay beside a view that has not
        // been searched.
        QCOMPARE(bar->statusLabel()->text(), QString());
    }

    void keysOfTheWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        // These texts are compared as they stand, ampersands included, so a changed menu letter
        // fails here as well as a changed key.
        QTest::newRow("refresh") << "&Refresh information" << QKeySequence(Qt::Key_F5);
        QTest::newRow("export") << "&Export information" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("export as")
            << "Export &as..." << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("print") << "&Print information" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("phone view") << "&Mobile device" << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("PC view") << "P&C" << QKeySequence(Qt::CTRL | Qt::Key_2);
        QTest::newRow("updater view") << "&Updex log" << QKeySequence(Qt::CTRL | Qt::Key_3);
        QTest::newRow("help") << "&Help topics" << QKeySequence(Qt::Key_F1);
    }

    void keysOfTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        // Neither a phone nor a shown window is needed, since the shortcuts are read from the
        // actions and not pressed.
        CWindowFixture fixture(false);
        QAction* found = nullptr;
        for (QAction* a : fixture.window()->findChildren<QAction*>())
            if (a->text() == action)
                found = a;
        QVERIFY(found);
        QCOMPARE(found->shortcut(), keys);
        // Every menu of the title bar opens with Alt and its letter.
        QStringList menus;
        for (QAction* a : fixture.window()->findChild<QMenuBar*>()->actions())
            menus.append(a->text());
        QCOMPARE(menus, QStringList({"&File", "&View", "&Help"}));
    }

    void refreshExportAndFindWithoutTheMouse()
    {
        CWindowFixture fixture(true);
        // With a Desktop folder in place the export below goes there, and not into the home as it
        // does without one.
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("Desktop")));
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The keys start in the view, not on a button.
        QVERIFY(hasKeys(window->mcView()));

        // F5: the prompt has the keys on its OK, so Return refreshes.
        bool prompted = false;
        // Armed before F5 is pressed, because the prompt waits in a nested loop and the press may
        // not return until it is closed.
        whenShown<CConfirmationDialog>(this, [&](CConfirmationDialog* prompt) {
            prompted = QApplication::focusWidget() == prompt->okButton();
            press(Qt::Key_Return);
        });
        press(Qt::Key_F5);
        QTRY_VERIFY(prompted);
        // Waits for the progress dialog as well as for the busy state, so that it cannot take the
        // keys from the steps that follow.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy() && !shownProgress(window), 20000);
        QVERIFY(window->refreshedLabel()->fullText().startsWith(QLatin1String("Last refreshed: ")));
        // Back in the window (a desktop activates it again), the keys are where they were.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(hasKeys(window->mcView()));

        // Ctrl+S exports; Return closes the message about it.
        QString saved;
        whenShown<CConfirmationDialog>(this, [&](CConfirmationDialog* message) {
            saved = message->textLabel()->text();
            press(Qt::Key_Return);
        });
        press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!saved.isEmpty());
        QVERIFY(saved.contains(QLatin1String("was saved")));
        QVERIFY(QFile::exists(fixture.home() + QStringLiteral("/Desktop/diagnova_log_pc_") +
                              demoSerial + QStringLiteral(".txt")));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Ctrl+F and a word find a row; Escape gives the keys back to the view.
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), window->findBar()->field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("maps"));
        QVERIFY(window->mcView()->markedPage() >= 0);
        press(Qt::Key_Escape);
        QVERIFY(hasKeys(window->mcView()));

        // Ctrl+2 and Ctrl+3 show the other views, Ctrl+1 the phone's again.
        press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(window->viewStack()->currentIndex(), 1);
        press(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(window->viewStack()->currentIndex(), 2);
        press(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(window->viewStack()->currentIndex(), 0);

        // Tab reaches Refresh, and Space on it refreshes.
        for (int i = 0; i < 12 && QApplication::focusWidget() != window->refreshButton(); ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->refreshButton());
        bool again = false;
        // Escape refuses the prompt, so the test ends without starting another retrieval.
        whenShown<CConfirmationDialog>(this, [&](CConfirmationDialog*) {
            again = true;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Space);
        QTRY_VERIFY(again);
        QVERIFY(answerer.done());
    }

    void doNotAskAgainUntilTheMenuSaysSo()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        QVERIFY(window->askBeforeRefreshAction()->isChecked());

        // Ticked and confirmed: the next refresh runs without the prompt.
        whenShown<CConfirmationDialog>(this, [](CConfirmationDialog* prompt) {
            QVERIFY(prompt->checkBox());
            QCOMPARE(prompt->checkBox()->text(), QStringLiteral("Do not ask again"));
            prompt->checkBox()->setChecked(true);
            prompt->accept();
        });
        window->refreshLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 20000);
        QVERIFY(!window->askBeforeRefreshAction()->isChecked());
        // These settings lie in the fixture's own folder, so the choice reaches neither the user's
        // settings nor another test.
        QCOMPARE(QSettings().value(QStringLiteral("askBeforeRefresh")).toBool(), false);

        // One watcher serves both halves. It stays armed through the second refresh, where it must
        // not fire, and then accepts the prompt of the third. Arming another one would leave two
        // timers waiting for the same dialog.
        bool prompted = false;
        whenShown<CConfirmationDialog>(this, [&](CConfirmationDialog* prompt) {
            prompted = true;
            prompt->accept();
        });
        window->refreshLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 20000);
        QVERIFY(!prompted);
        QVERIFY(fixture.mcContent()->isValid());

        // The menu entry brings the prompt back.
        window->askBeforeRefreshAction()->trigger();
        QCOMPARE(QSettings().value(QStringLiteral("askBeforeRefresh")).toBool(), true);
        window->refreshLogs();
        QTRY_VERIFY_WITH_TIMEOUT(prompted, 10000);
    }

    void aRetrievalKeepsTheWindowWaitingAndCancelKeepsTheLogs()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        QVERIFY(fixture.mcContent()->isValid());
        // Kept to compare with at the end, where a cancelled run must not have moved the time of
        // the last refresh.
        const QString refreshed = window->refreshedLabel()->fullText();

        // The phone stops answering in the middle of the next read. The refresh waits in a
        // nested loop, so what happens meanwhile comes from a timer.
        QVERIFY(fixture.setFaults("CONAReadFile = stall 60000\n"));
        bool checked = false;
        QElapsedTimer cancelled;
        whenShown<CProgressDialog>(this, [&](CProgressDialog* progress) {
            // Gives the worker 300 ms to get into the stalled read. The dialog is the timer's
            // context, so if it closes early the checks do not run, and the flag stays false and
            // fails the test.
            QTimer::singleShot(300, progress, [&, progress] {
                // The window waits: nothing to export or drag, no second refresh from a
                // selection that arrives, and no view read half-way.
                QVERIFY(window->isBusy());
                QVERIFY(!window->contentWidget()->isEnabled());
                QVERIFY(!window->exportAction()->isEnabled());
                QVERIFY(!window->dragExportObject()->isDragEnabled());
                // The rows, which point into the logs the worker rewrites, are not shown.
                QCOMPARE(window->mcView()->currentIndex(), int(CLogView::StatusPage));
                QCOMPARE(window->pcView()->currentIndex(), int(CLogView::StatusPage));
                QCOMPARE(window->updexView()->currentIndex(), int(CLogView::StatusPage));
                // The connector hands out its lock already held along with the selection. The
                // value is copied and the lock released before the window is called, which may ask
                // the connector again.
                QReadWriteLock* lock = nullptr;
                const CSyncoraDeviceSelection current =
                    fixture.connector()->currentSelection(&lock);
                lock->unlock();
                // The two ways into a second run, a selection that arrives and a direct call. Both
                // have to return without enabling the export or adding a second progress dialog.
                window->setSelectedDevice(current);
                window->refreshLogs();
                QVERIFY(!window->exportAction()->isEnabled());
                QVERIFY(!window->dragExportObject()->isDragEnabled());
                QCOMPARE(window->findChildren<CProgressDialog*>().size(), 1);
                checked = true;
                // Started right before the click, so that the time measured is that of the cancel
                // alone, without the 300 ms or the checks above.
                cancelled.start();
                progress->cancelButton()->click();
            });
        });
        answerer.push(true);
        // Returns after the run has ended, with the checks in the timer made on the way. That is
        // why the state below is compared at once, without waiting.
        window->refreshLogs();
        QVERIFY(checked);
        QVERIFY(answerer.done());

        // Cancel ended the run at once, and the good phone log stays as it was.
        QVERIFY(cancelled.elapsed() < 10000);
        QVERIFY(!window->isBusy());
        QVERIFY(fixture.mcContent()->isValid());
        QVERIFY(window->mcView()->statusTitleLabel()->isHidden());
        QCOMPARE(window->mcView()->currentIndex(), int(CLogView::ContentPage));
        QVERIFY(window->exportAction()->isEnabled());
        QVERIFY(window->dragExportObject()->isDragEnabled());
        QVERIFY(window->contentWidget()->isEnabled());
        // A cancelled run is no refresh.
        QCOMPARE(window->refreshedLabel()->fullText(), refreshed);
        // Ends the stall before the fixture closes its client.
        fixture.setFaults(QByteArray());
    }

    void closingDuringARefreshAsksThenStopsIt()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        QVERIFY(fixture.setFaults("CONAReadFile = stall 60000\n"));
        bool asked = false;
        whenShown<CProgressDialog>(this, [&](CProgressDialog* progress) {
            QTimer::singleShot(300, progress, [&] {
                // No: the refresh goes on, the window stays.
                answerer.push(false);
                // QWidget::close() returns false when the window refuses, so the return value and
                // the visibility are both checked.
                QVERIFY(!window->close());
                QVERIFY(answerer.done());
                QVERIFY(window->isVisible());
                QVERIFY(window->isBusy());
                QVERIFY(answerer.texts().last().contains(
                    QLatin1String("The logs are being refreshed.")));
                // Yes: the refresh stops, and the window closes once it has unwound.
                answerer.push(true);
                // The result is not checked here: the refresh is still on the stack below this
                // timer, and the window goes once that has returned. The wait after refreshLogs()
                // covers it.
                window->close();
                asked = true;
            });
        });
        answerer.push(true);
        QElapsedTimer stopped;
        stopped.start();
        window->refreshLogs();
        QVERIFY(asked);
        // Far less than the stall would need, so the refresh was stopped and did not merely run
        // out.
        QVERIFY(stopped.elapsed() < 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        QVERIFY(!window->isBusy());
        fixture.setFaults(QByteArray());
    }

    void installationCanBeCancelled()
    {
        CWindowFixture fixture(true);
        CDiagnovaSisInstaller installer(fixture.connector());
        fixture.window()->setSisInstaller(&installer);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        // Set after the first refresh and for the installing call alone, so the reading of the
        // logs is not touched.
        QVERIFY(fixture.setFaults("CONAInstallApplication = stall 60000\n"));
        whenShown<CProgressDialog>(this, [](CProgressDialog* progress) {
            QVERIFY(progress->cancelButton());
            // The button is both sender's context and receiver, so a click still pending when the
            // dialog goes is dropped.
            QTimer::singleShot(300, progress->cancelButton(), &QPushButton::click);
        });
        // One answer for one message, the closing one. It is queued first because
        // installSisPackage() returns after that message has been closed.
        answerer.push(true);
        window->installSisPackage();
        QVERIFY(answerer.done());
        QCOMPARE(answerer.texts().last(), QStringLiteral("The installation was cancelled."));
        QVERIFY(!window->isBusy());
        fixture.setFaults(QByteArray());
    }

    void aNewNameShowsAndTheMenuTicksThePhoneSelected()
    {
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        CDiagnovaMainWin* window = fixture.window();
        QCOMPARE(window->deviceComboBox()->text(), QStringLiteral("Ada's T-900"));
        // Reads the menu afresh at each call, so the waiting checks see entries that were rebuilt
        // in the meantime.
        const auto ticked = [window] {
            QStringList texts;
            for (QAction* action : window->deviceMenu()->actions())
                if (action->isChecked())
                    texts.append(action->text());
            return texts;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ticked().size(), 1, 5000);
        QVERIFY(ticked().first().startsWith(QLatin1String("Ada's T-900")));
        QVERIFY(ticked().first().endsWith(QLatin1String("via USB")));

        // The phone is renamed: the box, the menu and the status line follow.
        QFile conf(fixture.phones().phonePath(QStringLiteral("ada-t900")) +
                   QStringLiteral("/phone.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QByteArray text = conf.readAll();
        conf.close();
        text.replace("Ada's T-900", "Ada's phone");
        // Plugging under the same folder name replaces the description of the phone already there.
        // The serial in the text is unchanged, so it remains the selected phone under a new name.
        QVERIFY(fixture.phones().plug(QStringLiteral("ada-t900"), text));
        QTRY_COMPARE_WITH_TIMEOUT(window->deviceComboBox()->text(), QStringLiteral("Ada's phone"),
                                  10000);
        QTRY_VERIFY(ticked().size() == 1 &&
                    ticked().first().startsWith(QLatin1String("Ada's phone")));
        QCOMPARE(window->connectionLabel()->fullText(),
                 QStringLiteral("Ada's phone connected via USB"));
        // The entry ticked is also the popup's current one, so the keys start from the selected
        // phone when the menu opens.
        QVERIFY(window->deviceComboBox()->popup()->currentAction());
        QVERIFY(window->deviceComboBox()->popup()->currentAction()->text().startsWith(
            QLatin1String("Ada's phone")));
    }

    void sizePlaceAndNameColumnAreKept()
    {
        // Declared outside the block, because both windows share this folder while each fixture
        // has a home of its own.
        QTemporaryDir config;
        {
            CWindowFixture fixture(false, config.path());
            CDiagnovaMainWin* window = fixture.window();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Set by hand and without start(), which would resize the window to 800 x 600 and hide
            // whether the kept size came back.
            window->setGeometry(40, 30, 700, 500);
            QTRY_COMPARE(window->mcView()->width() > 0, true);
            window->mcView()->resizer()->setOffset(window->mcView()->width() / 2);
            // The first window is closed and its fixture gone before the second is built, so that
            // what the second shows can come from the settings alone.
            QVERIFY(window->close());
        }
        CWindowFixture later(false, config.path());
        CDiagnovaMainWin* window = later.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(700, 500));
        QCOMPARE(window->pos(), QPoint(40, 30));
        // Only the phone view's handle was moved, yet both views have to come up with it: they
        // share one kept position. Two pixels are allowed for rounding, as half of a view 601 wide
        // is 300.
        for (CLogItemView* view : {window->mcView(), window->pcView()})
            QVERIFY(qAbs(view->resizer()->offset() - view->width() / 2) <= 2);
    }

    void exportAsWritesWhereTheUserSays_data()
    {
        QTest::addColumn<int>("filter");    // the name filter chosen, in the formats' order
        QTest::addColumn<QString>("typed"); // the name typed
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        // The content is a fragment that the report has to contain, not the whole file. The
        // wording differs by format: "saved to the file" does not occur in "saved to the text
        // file", so neither message passes for the other.
        QTest::newRow("text") << 0 << "for support.txt"
                              << "for support.txt" << QByteArray("V 21.0.045")
                              << "saved to the text file";
        // The chosen filter is the format, and gives a name typed without one its extension.
        QTest::newRow("JSON") << 1 << "for support"
                              << "for support.json" << QByteArray("\"format\": \"diagnova-report\"")
                              << "saved to the file";
        // The offered name follows the chosen type.
        QTest::newRow("JSON, the offered name")
            << 1 << QString() << "diagnova_log_pc_" + demoSerial + ".json"
            << QByteArray("\"format\": \"diagnova-report\"") << "saved to the file";
    }

    void exportAsWritesWhereTheUserSays()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        const QString folder = fixture.home() + QStringLiteral("/reports");
        const QString target = folder + u'/' + written;
        QVERIFY(QDir(fixture.home()).mkdir(QStringLiteral("reports")));
        QString offered;
        QStringList filters;
        whenShown<QFileDialog>(this, [&](QFileDialog* dialog) {
            // Taken before the type is changed, so the offered name ends in .txt in the JSON rows
            // too. value(0) gives an empty string for an empty list, which then fails the check
            // below.
            offered = dialog->selectedFiles().value(0);
            filters = dialog->nameFilters();
            // The platform's colours, not the skin's white text.
            QVERIFY(CPlatformLook::isPlatformLook(dialog));
            // Chosen in its type box by keys, as a user would.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // As many steps down as the filter's index: none for text, one for JSON.
            for (int i = 0; i < filter; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(dialog->selectedNameFilter(), filters.value(filter));
            // Typed into its name field, as a user would, or the offered name in that folder.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // With no typed name, the name now in the field is kept and only its folder replaced.
            // Since the type was chosen first, that name must already end in .json.
            if (!typed.isEmpty())
                name->setText(folder + u'/' + typed);
            else
                name->setText(folder + u'/' + QFileInfo(name->text()).fileName());
            // accept() is protected in QFileDialog, so it is called by its name as a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        answerer.push(true);
        fixture.window()->exportLogsAs();
        QVERIFY(offered.endsWith(QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt"));
        QCOMPARE(filters, (QStringList{"Text files (*.txt)", "JSON files (*.json)"}));
        QVERIFY(answerer.done());
        // The message is rich text, so the path is looked for in its escaped form.
        QVERIFY2(answerer.texts().last().contains(QDir::toNativeSeparators(target).toHtmlEscaped()),
                 qPrintable(answerer.texts().last()));
        QVERIFY2(answerer.texts().last().contains(said), qPrintable(answerer.texts().last()));
        QFile report(target);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains(content));
        // The message offers the folder; the next Export as... starts there.
        QCOMPARE(QSettings().value(QStringLiteral("exportFolder")).toString(),
                 QFileInfo(target).absolutePath());
    }

    void mailOpensTheMailProgramWithTheReport_data()
    {
        QTest::addColumn<bool>("withMailProgram");
        QTest::newRow("mail program") << true;
        QTest::newRow("none") << false;
    }

    void mailOpensTheMailProgramWithTheReport()
    {
        QFETCH(bool, withMailProgram);
        // Without the real xdg-email there is nothing to hand the report over, so the test is
        // skipped and does not fail.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            QSKIP("xdg-email (xdg-utils) is not installed");
        CWindowFixture fixture(true);
        CDialogAnswerer answerer;
        QVERIFY(fixture.startAndRefresh(answerer));
        // The user's mail program, as xdg-email finds it through $MAILER.
        const QString received = fixture.home() + QStringLiteral("/received.txt");
        const QString mailer = fixture.home() + QStringLiteral("/mailer");
        QFile script(mailer);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(received) + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        CScopedEnvironment environment;
        environment.set("MAILER", QFile::encodeName(mailer));
        // A folder that is never made, so no program can be found through the path and the window
        // has to report it.
        if (!withMailProgram)
            environment.set("PATH", QFile::encodeName(fixture.home() + QStringLiteral("/none")));

        CDiagnovaMainWin* window = fixture.window();
        QVERIFY(window->mailButton()->isEnabled());
        // A message is expected in this case alone. An answer queued in the other one would never
        // be used, and the done() check at the end would fail.
        if (!withMailProgram)
            answerer.push(true);
        window->mailButton()->click();
        if (!withMailProgram) {
            QTRY_VERIFY_WITH_TIMEOUT(answerer.done(), 10000);
            QVERIFY(answerer.texts().last().startsWith(QLatin1String("No e-mail program")));
            QVERIFY(
                answerer.texts().last().contains(QStringLiteral("diagnova_log_pc_") + demoSerial));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
        QFile got(received);
        QVERIFY(got.open(QIODevice::ReadOnly));
        // The argument is a URL that names the report in its "attach" field. Both a plain path and
        // a file: URL are accepted there, and the latter is turned into a path to open the report.
        const QUrlQuery query(QUrl(QString::fromUtf8(got.readAll())));
        QString attached = query.queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded);
        if (attached.startsWith(QLatin1String("file:")))
            attached = QUrl(attached).toLocalFile();
        QVERIFY(attached.endsWith(QStringLiteral("diagnova_log_pc_") + demoSerial + ".txt"));
        QFile report(attached);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("V 21.0.045"));
        // The button comes back once the handing over has ended, which may be after the mail
        // program has written its file.
        QTRY_VERIFY(window->mailButton()->isEnabled());
        QVERIFY(answerer.done());
    }

    void cancellingTheProgressMarksTheLogsCutOff()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        fixture.start();
        // The forced refresh without a phone: its progress is cancelled while the updater
        // pauses. The refresh runs in a nested loop, so the cancel comes from a timer.
        bool cancelled = false;
        QTimer canceller;
        QElapsedTimer shownFor;
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            // Looked up at each tick, since the dialog comes and goes with the run and a kept
            // pointer could outlive it.
            auto* progress = fixture.window()->findChild<CProgressDialog*>();
            if (!progress || !progress->isVisible() || cancelled)
                return;
            // The clock starts at the first tick that sees the dialog. The click comes at a later
            // tick, more than 300 ms on, and the flag keeps it to one.
            if (!shownFor.isValid())
                shownFor.start();
            else if (shownFor.elapsed() > 300 && progress->cancelButton()) {
                progress->cancelButton()->click();
                cancelled = true;
            }
        });
        canceller.start(20);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 10000);
        // Waits until the dialog is deleted, not just hidden, so that the same test further down
        // cannot be met by this old one.
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->findChild<CProgressDialog*>(), 10000);
        canceller.stop();
        QCOMPARE(fixture.window()->updexView()->statusTitleLabel()->text(),
                 QStringLiteral("Log retrieval aborted"));

        // Once the cut-off source has let go (the updater's pause ends), a refresh runs again.
        QTest::qWait(1500);
        fixture.window()->refreshLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.window()->findChild<CProgressDialog*>(), 10000);
        QCOMPARE(fixture.window()->updexView()->statusTitleLabel()->text(),
                 QStringLiteral("Updex log not present"));
        // Without a phone neither refresh asks anything, so the answerer has seen no dialog at
        // all.
        QVERIFY(answerer.texts().isEmpty());
    }

    void printingShowsProgressAndCancels()
    {
        CWindowFixture fixture(false);
        CDialogAnswerer answerer;
        CDiagnovaMainWin* window = fixture.window();
        // A large phone log, whose printing takes a while.
        CLogContent* mc = fixture.mcContent();
        mc->clear();
        // The 20,000 items go into blocks of 500, which makes 40 top-level sections: the number
        // compared while printing. The content takes over the items.
        for (int i = 0; i < 20000; ++i)
            mc->addItem({QStringLiteral("Block %1").arg(i / 500)},
                        new CLogItem(QStringLiteral("Item %1").arg(i), QStringLiteral("value")));
        mc->setValid(true);
        CLogPrinter printer;
        printer.addSource(fixture.logs()->mcSource());
        printer.addSource(fixture.logs()->pcSource());
        printer.addSource(fixture.logs()->updexSource());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logs.pdf"));
        QFile old(path);
        // A file already at the target shows whether a cancelled job replaces or damages an
        // earlier printout.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older printout") > 0);
        old.close();
        // Printing into a PDF file needs no printer on the machine that runs the test.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        window->setLogPrinter(&printer);
        window->resize(800, 600);
        // Shown without start(), whose forced refresh would replace the log just filled in.
        window->show();

        // The print dialog is accepted as it is; once the bar has moved, a refresh is asked for
        // (as a phone plugged in meanwhile would), then Cancel is clicked.
        QList<int> values;
        bool refreshAsked = false;
        bool cancelled = false;
        bool logKeptWhilePrinting = false;
        QTimer driver;
        // Everything happens on the ticks of this timer, as printLogs() waits in nested loops:
        // first the print dialog, then the request for a refresh once the bar has moved, and
        // Cancel on a later tick, so that the job goes on for a while with the request pending.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                dialog->accept();
                return;
            }
            auto* progress = window->findChild<CProgressDialog*>();
            if (!progress || !progress->isVisible() || cancelled)
                return;
            values << progress->progressBar()->value();
            if (progress->progressBar()->value() > 0 && !refreshAsked) {
                refreshAsked = true;
                window->refreshLogs();
                // Had the refresh run now, the phone log being printed would be gone.
                logKeptWhilePrinting = fixture.mcContent()->isValid() &&
                                       fixture.mcContent()->rootItem()->childCount() == 40;
            } else if (refreshAsked && progress->cancelButton()) {
                progress->cancelButton()->click();
                cancelled = true;
            }
        });
        driver.start(10);
        window->printLogs();
        // Stopped as soon as printing has returned, before the refresh put off until then shows a
        // progress dialog of its own.
        driver.stop();

        QVERIFY(cancelled);
        QVERIFY(logKeptWhilePrinting);
        QVERIFY(!values.isEmpty());
        // The last value seen before the click: the job was cut short and had not finished by
        // itself.
        QVERIFY(values.last() < 100);
        // The older printout stands as it was, and nothing else was left beside it.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older printout"));
        // Hidden files are listed too, so that a temporary file left by the cancelled job would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("logs.pdf")});
        QVERIFY(answerer.texts().isEmpty());
        // The refresh asked for during the job runs after it: the phone log is read again.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<CProgressDialog*>(), 10000);
        QCOMPARE(fixture.mcContent()->statusTitle(), QStringLiteral("Mobile device not connected"));
        QVERIFY(!fixture.mcContent()->isValid());
    }
};

// Makes the application object and runs the private slots in the order they are declared. A slot
// ending in _data is not a test but fills the table for the one of the same name.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
