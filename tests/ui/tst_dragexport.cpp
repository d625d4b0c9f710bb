/*
 * Checks the widget from which a log report is dragged into another program: which press and move
 * start a drag, what URL and file it offers, how its caption looks when disabled, and what appears
 * when the export fails. init() joins report data, processor and exporter and points the temporary
 * folder at a directory of the test's own. Mouse events go straight to the widget, whose subclass
 * notes the URLs instead of running a drag. The tests then read the written report back from disk
 * or check that none was made.
 */
#include "base/core/filesafety.h"
#include "base/gui/appstylesheet.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/processor/clogprocessor.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/log/creportfixture.h"
#include "tests/support/twin/picturecheck.h"
#include "tests/support/twin/programfonts.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "ui/controls/cdragexportobject.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

/** The drag export object with the drag itself noted instead of run. */
class CRecordingDragObject : public CDragExportObject
{
public:
    using CDragExportObject::CDragExportObject;

    // One inner list for each drag started, so the outer size counts the drags.
    QList<QList<QUrl>> drags;

protected:
    // Whoever implements this takes over the mime data. The URLs are copied out before it is
    // deleted.
    void startDrag(QMimeData* mimeData) override
    {
        drags.append(mimeData->urls());
        delete mimeData;
    }
};

// A mouse event names both the button that caused it and the buttons held down, and for a move the
// first is NoButton. sendEvent() returns after the widget has handled the event, so the effects
// can be checked at once.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

/** Presses \a button at (20, 20) and moves by \a delta with it held. */
void dragBy(QWidget* w, const QPoint& delta, Qt::MouseButton button = Qt::LeftButton)
{
    // No release follows, so the button counts as held when the drag decision is made. With a
    // delta of (5, 0) the move ends at (25, 20).
    const QPoint start(20, 20);
    sendMouse(w, QEvent::MouseButtonPress, start, button, button);
    sendMouse(w, QEvent::MouseMove, start + delta, Qt::NoButton, button);
}

/** Pixels of \a shot inside \a area close to \a colour. */
int nearColour(const QImage& shot, const QColor& colour, const QRect& area)
{
    // A pixel counts when each channel is at most 5 away: for dark grey, 128 in all three
    // channels, that means 123 to 133. bottom() and right() are the last row and column inside the
    // area, hence the "<=" in both loops.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 6 && qAbs(c.green() - colour.green()) < 6 &&
                qAbs(c.blue() - colour.blue()) < 6)
                ++count;
        }
    return count;
}

} // namespace

class TestDragExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useProgramFonts(); }

    void init()
    {
        // The folder comes first because the environment set below points into it.
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        // The private folder is made below this test's own temporary folder.
        m_environment = std::make_unique<CScopedEnvironment>();
        // Qt takes its temporary path from TMPDIR on Unix. Setting it before anything is exported
        // puts the reports below m_temp, where the tests look for them or for their absence.
        m_environment->set("TMPDIR", QFile::encodeName(m_temp->path()));
        m_fixture = std::make_unique<CReportFixture>();
        m_exporter = std::make_unique<CLogExporter>();
        // The links are plain pointers, from processor to exporter to handler and from processor
        // to the fixture's logs. Each object pointed to has to outlive the one that uses it.
        m_exporter->setHandler(&m_handler);
        m_processor = std::make_unique<CLogProcessor>();
        m_processor->addSource(&m_fixture->mobileLog);
        m_processor->addSource(&m_fixture->pcLog);
        m_processor->addSource(&m_fixture->updexLog);
        m_processor->setExporter(m_exporter.get());
        m_processor->setExportFileName(QStringLiteral("diagnova_log_pc_A1.txt"));
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the processor before the exporter and logs it
        // points to, and the environment before the folder it names.
        m_processor.reset();
        m_exporter.reset();
        m_fixture.reset();
        m_environment.reset();
        m_temp.reset();
    }

    void construction()
    {
        CDragExportObject object(nullptr);
        const QImage picture = PictureCheck::picture(QStringLiteral("window_dragobj"));
        // The widget takes its size from its background picture, not from the caption.
        QCOMPARE(object.size(), picture.size());
        QCOMPARE(object.captionLabel()->text(),
                 QStringLiteral("Drag this to an email to attach Diagnova data"));
        QVERIFY(object.captionLabel()->wordWrap());
        QVERIFY(object.isDragEnabled());
    }

    void distance_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("starts");
        // The distance is the sum of both axes, and a drag needs at least 5. (2, -2) gives 4 and
        // stays put. (-3, 2) gives 5 and starts, although its straight-line length of about 3.6 is
        // shorter than that of (4, 0).
        QTest::newRow("4 across") << QPoint(4, 0) << false;
        QTest::newRow("2 + 2") << QPoint(2, -2) << false;
        QTest::newRow("5 across") << QPoint(5, 0) << true;
        QTest::newRow("3 + 2") << QPoint(-3, 2) << true;
    }

    void distance()
    {
        QFETCH(QPoint, delta);
        QFETCH(bool, starts);
        CRecordingDragObject object(nullptr);
        object.setLogProcessor(m_processor.get());
        dragBy(&object, delta);
        // The export and the drag both happen inside the move event, so the result is there as
        // soon as dragBy() returns.
        QCOMPARE(object.drags.size(), starts ? 1 : 0);
        if (!starts)
            return;

        // The report lies in the user's private folder and is dragged as a proper file URL.
        const QString folder = FileSafety::privateTempFolder();
        QVERIFY(folder.startsWith(m_temp->path()));
        const QString path =
            QDir(folder).absoluteFilePath(QStringLiteral("diagnova_log_pc_A1.txt"));
        QCOMPARE(object.drags.first(), QList<QUrl>({QUrl::fromLocalFile(path)}));
        const QUrl url = object.drags.first().first();
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toLocalFile(), path);
        QVERIFY(url.toString().startsWith(QLatin1String("file:///")));
        QVERIFY(!url.toString().startsWith(QLatin1String("file:////")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report carries the time of its making, so the stamp is evened out on both sides
        // before comparing.
        QCOMPARE(withFixedTimeStamp(file.readAll()),
                 withFixedTimeStamp(CReportFixture::expectedReport()));
        // The masked result has to be empty: neither the group nor others may read the folder that
        // holds the report.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
    }

    void otherButtonsAndStatesDoNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("processor");
        // Each row breaks exactly one of the conditions for a drag and leaves the other two
        // fulfilled.
        QTest::newRow("right button") << Qt::RightButton << true << true;
        QTest::newRow("disabled") << Qt::LeftButton << false << true;
        QTest::newRow("no processor") << Qt::LeftButton << true << false;
    }

    void otherButtonsAndStatesDoNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, enabled);
        QFETCH(bool, processor);
        CRecordingDragObject object(nullptr);
        object.setDragEnabled(enabled);
        if (processor)
            object.setLogProcessor(m_processor.get());
        // (30, 30) gives a distance of 60, far beyond the needed 5, so the distance cannot be what
        // prevents the drag.
        dragBy(&object, QPoint(30, 30), button);
        QVERIFY(object.drags.isEmpty());
        QVERIFY(QDir(m_temp->path()).isEmpty()); // no report written
    }

    void disabledPressIsForgotten()
    {
        // A press while disabled does not count once dragging is enabled.
        CRecordingDragObject object(nullptr);
        object.setLogProcessor(m_processor.get());
        object.setDragEnabled(false);
        // The press at (60, 60) is 116 away from the later move to (2, 2), which would start a
        // drag if it were remembered. Measured from (0, 0) the move covers only 4, too little for
        // a drag.
        sendMouse(&object, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton,
                  Qt::LeftButton);
        object.setDragEnabled(true);
        sendMouse(&object, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::LeftButton);
        QVERIFY(object.drags.isEmpty());
    }

    void captionColour()
    {
        // Under the program's style sheet, which colours every text white.
        qApp->setStyleSheet(applicationStyleSheet());
        CDragExportObject object(nullptr);
        // Style sheet rules can select a widget by its object name, so the name is set before the
        // widget is first shown.
        object.setObjectName(QStringLiteral("dragObj"));
        object.show();
        QVERIFY(QTest::qWaitForWindowExposed(&object));
        const QRect caption = object.captionLabel()->geometry();

        object.setDragEnabled(false);
        QCOMPARE(object.captionLabel()->palette().color(QPalette::Inactive, QPalette::WindowText),
                 QColor(Qt::darkGray));
        QImage shot = object.grab().toImage();
        // More than 20 pixels are asked for, not an exact number, since smoothed letter edges
        // blend with the picture behind them.
        QVERIFY(nearColour(shot, QColor(Qt::darkGray), caption) > 20);
        QCOMPARE(nearColour(shot, QColor(Qt::white), caption), 0);

        object.setDragEnabled(true);
        shot = object.grab().toImage();
        // White strokes now; the edges of white text on the dark picture may pass through grey.
        QVERIFY(nearColour(shot, QColor(Qt::white), caption) > 20);
        // The style sheet belongs to the whole application, so it is taken off again for the tests
        // that follow.
        qApp->setStyleSheet(QString());
    }

    void failureShowsTheDialog()
    {
        m_processor->setExportFileName(QString()); // before the first device selection
        QWidget window;
        CRecordingDragObject object(&window);
        object.setLogProcessor(m_processor.get());
        window.show();

        // Both keep these values if no dialog appears, and the comparisons below then fail.
        QString shown;
        QWidget* dialogParent = nullptr;
        // The dialog runs its own event loop inside dragBy(), which returns only once it is
        // closed. The timer is therefore started beforehand and fires within that loop, where it
        // notes the text and parent and accepts the dialog. Without accept() the test would wait
        // forever.
        QTimer::singleShot(0, this, [&] {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            for (QWidget* w : windows) {
                auto* dialog = qobject_cast<CConfirmationDialog*>(w);
                if (dialog && dialog->isVisible()) {
                    shown = dialog->textLabel()->text();
                    dialogParent = dialog->parentWidget();
                    QCOMPARE(dialog->buttons(), int(CTwinDialog::ButtonOk));
                    dialog->accept();
                }
            }
        });
        dragBy(&object, QPoint(10, 0));
        QCOMPARE(shown, QStringLiteral("The log information could not be exported.<br /><br />"
                                       "Please check that there is enough space on the disk."));
        // The dialog belongs to the window around the drag object, not to the drag object itself.
        QCOMPARE(dialogParent, &window);
        QVERIFY(object.drags.isEmpty());
    }

    void relativePathBecomesAbsolute()
    {
        // The path is completed from the current directory, and no such file is made here: the URL
        // depends on the name alone.
        const QUrl url = CDragExportObject::dragUrl(QStringLiteral("report.txt"));
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toLocalFile(), QDir::current().absoluteFilePath(QStringLiteral("report.txt")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<CScopedEnvironment> m_environment;
    std::unique_ptr<CReportFixture> m_fixture;
    // A plain member shared by all tests, since the exporter only points to it. Declared before
    // the exporter, it is destroyed after it.
    CPlainTextLogExportHandler m_handler;
    std::unique_ptr<CLogExporter> m_exporter;
    std::unique_ptr<CLogProcessor> m_processor;
};

QTEST_MAIN(TestDragExport)
#include "tst_dragexport.moc"
