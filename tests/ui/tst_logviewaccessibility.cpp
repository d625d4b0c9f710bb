// The rows of the log item view as assistive technology sees them: through Qt's real bridge to
// AT-SPI, on a virtual X server and a session bus of the test's own (the bridge stays off
// without them).

#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "tests/support/csessionbus.h"
#include "tests/support/cvirtualdisplay.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/style/ctwinstyle.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewaccessible.h"
#include "ui/views/clogitemviewtable.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

/** The accessibility events sent while it lives. */
class CAccessibleEvents
{
public:
    // The list is shared by all instances, so it is emptied here, or events from an earlier
    // recorder would be found again. installUpdateHandler() returns the handler it replaces; the
    // destructor puts that one back. While record() is installed, Qt hands the events to it
    // instead of to the bridge.
    CAccessibleEvents()
    {
        s_events.clear();
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~CAccessibleEvents() { QAccessible::installUpdateHandler(m_previous); }
    /** The children named in events of \a type about \a object. */
    static QList<int> children(QObject* object, QAccessible::Event type)
    {
        QList<int> children;
        for (const auto& [source, kind, child] : std::as_const(s_events))
            if (source == object && kind == type)
                children << child;
        return children;
    }

private:
    // Static because Qt takes a plain function pointer as the handler. The three fields are
    // copied, since the event itself lives only for the length of the call.
    static void record(QAccessibleEvent* event)
    {
        s_events.append({event->object(), event->type(), event->child()});
    }
    struct Seen
    {
        QObject* object;
        QAccessible::Event type;
        int child;
    };
    // Static so that record(), which has no object, can reach it. It follows that only one
    // recorder may live at a time: a second one would empty the list of the first.
    static inline QList<Seen> s_events;
    QAccessible::UpdateHandler m_previous;
};

} // namespace

class TestLogViewAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running while it waits, which the bridge needs
    // to come up. If the wait fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
        // The bridge comes up as the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    }

    void rowsForAssistiveTechnology()
    {
        CLogContent content(true, QStringLiteral("Phone"));
        content.addItem({QStringLiteral("Phone")},
                        new CLogItem(QStringLiteral("Manufacturer"), QStringLiteral("Trovane")));
        content.addItem({QStringLiteral("Phone"), QStringLiteral("Memory")},
                        new CLogItem(QStringLiteral("Free"), QStringLiteral("48 MB")));
        content.addItem({QStringLiteral("Phone")},
                        new CLogItem(QStringLiteral("Events"), QStringLiteral("one\ntwo")));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        CLogItemViewTable* table = view.table();

        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(table);
        QVERIFY(rows);
        QCOMPARE(rows->role(), QAccessible::Table);
        QAccessibleTableInterface* grid = rows->tableInterface();
        QVERIFY(grid);
        // Three items make four rows, because the section "Memory" inside the page takes a row of
        // its own, with a name and an empty value.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(rows->childCount(), 8);
        QCOMPARE(grid->columnDescription(0), QStringLiteral("Name"));
        QCOMPARE(grid->columnDescription(1), QStringLiteral("Value"));
        const QStringList names{QStringLiteral("Manufacturer"), QStringLiteral("Memory"),
                                QStringLiteral("Free"), QStringLiteral("Events")};
        const QStringList values{QStringLiteral("Trovane"), QString(), QStringLiteral("48 MB"),
                                 QStringLiteral("one\ntwo")};
        for (int row = 0; row < 4; ++row) {
            QAccessibleInterface* name = grid->cellAt(row, 0);
            QAccessibleInterface* value = grid->cellAt(row, 1);
            QVERIFY(name && value);
            QCOMPARE(name->role(), QAccessible::Cell);
            QCOMPARE(name->text(QAccessible::Name), names.at(row));
            QCOMPARE(value->text(QAccessible::Name), values.at(row));
            QCOMPARE(name->parent(), rows);
            // Children are numbered row by row with two cells to a row, so the index is row * 2 +
            // column: the value of row 2 is child 5.
            QCOMPARE(rows->indexOfChild(value), row * 2 + 1);
            QCOMPARE(rows->child(row * 2), name);
            // Accessible rectangles are in screen coordinates while the table's are in those of
            // its viewport, hence the mapping before comparing.
            QCOMPARE(name->rect(),
                     QRect(table->viewport()->mapToGlobal(table->rowNameRect(row).topLeft()),
                           table->rowNameRect(row).size()));
            QCOMPARE(rows->childAt(name->rect().center().x(), name->rect().center().y()), name);
        }
        QCOMPARE(grid->cellAt(1, 0)->text(QAccessible::Description), QStringLiteral("Section"));
        QVERIFY(!grid->cellAt(3, 1)->text(QAccessible::Description).isEmpty());

        // The marked row is the selected one; a move by the keyboard tells where the focus is.
        CAccessibleEvents events;
        // The mark is set before the table gets the focus, so the Down key below has a known
        // start: from row 0 it must lead to row 1.
        view.markRow(0, 0);
        QVERIFY(grid->isRowSelected(0));
        QVERIFY(grid->cellAt(0, 0)->state().selected);
        QCOMPARE(grid->selectedRows(), QList<int>{0});
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(table, Qt::Key_Down);
        QVERIFY(CAccessibleEvents::children(table, QAccessible::Focus)
                    .contains(CLogItemViewAccessible::childIndex(1, 0)));
        QVERIFY(grid->cellAt(1, 0)->state().focused);
        // Selecting through the accessible interface has to reach the view's own mark, not just
        // the state of the cells.
        QVERIFY(grid->selectRow(3));
        QCOMPARE(view.markedRow(), 3);

        // Another page: the cells stand for its rows.
        content.addItem({QStringLiteral("Second")},
                        new CLogItem(QStringLiteral("Only"), QStringLiteral("row")));
        view.updateView(true);
        view.toolBox()->setCurrentIndex(1);
        // The grid pointer was fetched before the rebuild, so this also checks that the interface
        // outlives a change of pages and reads its rows afresh. Row 1 no longer exists, and a cell
        // outside the page is null.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Only"));
        QCOMPARE(grid->cellAt(1, 0), nullptr);
    }
};

int main(int argc, char** argv)
{
    // Declared before the application, so both are destroyed after it and the application never
    // outlives its display or its bus.
    CVirtualDisplay display;
    CSessionBus bus;
    if (!display.isValid() || !bus.isValid()) {
        std::fprintf(stderr, "tst_logviewaccessibility: no virtual X server or session bus\n");
        return 1;
    }
    // The environment has to be complete before QApplication is constructed, because the platform
    // plugin is chosen and connected there.
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    // The bridge starts only when the desktop says a screen reader runs; there is none here.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    if (!bus.activate(QStringLiteral("org.a11y.Bus"))) {
        std::fprintf(stderr, "tst_logviewaccessibility: the accessibility bus did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    TestLogViewAccessibility test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logviewaccessibility.moc"
