/*
 * Checks what the log views put on the clipboard, from the context menu, by Ctrl+C and as a whole
 * log, and that a copied log has the same text as its block in the exported report. The views are
 * fed either a small phone log built here or the logs of the report fixture. A popup menu blocks
 * the code that opens it, so a timer is armed first; it notes the entries and clicks one while the
 * menu is open. The test then compares the notes and the clipboard.
 */
#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "tests/support/log/creportfixture.h"
#include "twin/controls/cresizablestringlabel.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/style/ctwinstyle.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/logcopytext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

/** The phone log used below: two pages, a value of two lines, a nested section. */
std::unique_ptr<CLogContent> phoneContent()
{
    // The first name in an item's path is its page: Phone becomes page 0 and Connectivity page 1.
    // Memory is a second step below Phone and shows up as a section row on the same page.
    auto content = std::make_unique<CLogContent>(true, QStringLiteral("Mobile device log"));
    const QStringList phone{QStringLiteral("Phone")};
    content->addItem(phone, new CLogItem(QStringLiteral("Model"), QStringLiteral("T-900")));
    content->addItem(phone,
                     new CLogItem(QStringLiteral("Notes"), QStringLiteral("line one\nline two")));
    content->addItem(phone + QStringList{QStringLiteral("Memory")},
                     new CLogItem(QStringLiteral("Free"), QStringLiteral("48 MB")));
    content->addItem({QStringLiteral("Connectivity")},
                     new CLogItem(QStringLiteral("USB mode"), QStringLiteral("Syncora")));
    content->setValid(true);
    return content;
}

// Each level is indented by two spaces. The second line of a value starts below the first: "
// Notes: " takes 9 characters, so "line two" follows 9 spaces. The block ends with two empty
// lines, which keep it apart from the next log in a report.
const char* const PhoneReportBlock = "********************************************************"
                                     "************************\n"
                                     "*\n"
                                     "*  Mobile device log\n"
                                     "*\n"
                                     "********************************************************"
                                     "************************\n"
                                     "\n"
                                     "Phone:\n"
                                     "  Model: T-900\n"
                                     "  Notes: line one\n"
                                     "         line two\n"
                                     "  Memory:\n"
                                     "    Free: 48 MB\n"
                                     "Connectivity:\n"
                                     "  USB mode: Syncora\n"
                                     "\n"
                                     "\n";

/** The row of \a table whose name is \a name, -1 when none is. */
int rowNamed(const CLogItemViewTable* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->rowName(row) == name)
            return row;
    return -1;
}

/** What a popup menu offered, as the test saw it while it was open. */
struct MenuSeen
{
    QStringList texts;
    QStringList enabled;
    QStringList shortcuts;
    QImage shot;
};

/** Answers the next popup menu by clicking its entry \a text, after noting what it offers. */
void clickInNextMenu(const QString& text, MenuSeen* seen)
{
    // Fires after 50 ms inside the menu's own event loop, so it must be armed before the menu is
    // opened. If no popup is up by then, seen stays empty and the caller's comparison of the
    // entries fails.
    QTimer::singleShot(50, [text, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Taken before the click, which closes the menu.
        seen->shot = menu->grab().toImage();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen->texts << action->text();
            if (action->isEnabled())
                seen->enabled << action->text();
            if (!action->shortcut().isEmpty())
                seen->shortcuts << action->shortcut().toString();
            if (action->text() == text)
                chosen = action;
        }
        // A disabled or unknown entry closes the menu instead; left open, it would keep the code
        // that opened it from returning.
        if (chosen && chosen->isEnabled())
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
}

/** Opens the context menu of \a row of \a table as the right mouse button does, on its name. */
void openRowMenu(CLogItemViewTable* table, int row)
{
    // Aims 5 pixels inside the name, in viewport coordinates, with the matching screen position
    // for the popup. sendEvent() delivers directly, so the menu has been answered by the time this
    // function returns.
    const QRect name = table->rowNameRect(row);
    const QPoint at(name.left() + 5, name.center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
}

} // namespace

/** Copying from the log views: each context menu entry, Ctrl+C, the whole log in the report's
 *  form. On the offscreen platform. */
class TestCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style and the style sheet are set for the whole application, because the views and
        // the popup menus take their look from there; contextMenuLooks() depends on it.
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

    // A known text before each test makes "nothing was copied" visible as an unchanged clipboard.
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("(before)")); }

    void contextMenuEntries_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("clipboard");

        QTest::newRow("value") << 0 << "Model"
                               << "Copy value"
                               << "T-900";
        QTest::newRow("name and value") << 0 << "Model"
                                        << "Copy name and value"
                                        << "Model: T-900";
        QTest::newRow("a value of two lines, whole") << 0 << "Notes"
                                                     << "Copy value"
                                                     << "line one\nline two";
        // Copied alone, the item loses the two spaces of its section, so the second line is
        // indented by 7, the length of "Notes: ", and not by 9 as in the whole log.
        QTest::newRow("name and a value of two lines, as the report writes it")
            << 0 << "Notes"
            << "Copy name and value"
            << "Notes: line one\n       line two";
        QTest::newRow("a nested item") << 0 << "Free"
                                       << "Copy name and value"
                                       << "Free: 48 MB";
        QTest::newRow("a section's line") << 0 << "Memory"
                                          << "Copy name and value"
                                          << "Memory:";
        // The entry is dimmed on a section row, so the helper closes the menu and the clipboard
        // keeps its text.
        QTest::newRow("a section has no value to copy") << 0 << "Memory"
                                                        << "Copy value"
                                                        << "(before)";
        QTest::newRow("whole log from the first page")
            << 0 << "Model"
            << "Copy whole log as text" << PhoneReportBlock;
        // The result is the same block as from the first page: the entry copies all pages and not
        // just the open one.
        QTest::newRow("whole log from the second page")
            << 1 << "USB mode"
            << "Copy whole log as text" << PhoneReportBlock;
    }

    void contextMenuEntries()
    {
        QFETCH(int, page);
        QFETCH(QString, row);
        QFETCH(QString, entry);
        QFETCH(QString, clipboard);

        // Created before the view, which gets only a plain pointer to it. Locals are destroyed in
        // reverse order, so the view is gone before its log.
        auto content = phoneContent();
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        view.toolBox()->setCurrentIndex(page);
        CLogItemViewTable* table = view.table();
        QCOMPARE(table->page(), page);
        // Showing the page may need a few turns of the event loop, and the row rectangles used
        // below need a table that is laid out.
        QTRY_VERIFY(table->isVisible());
        const int r = rowNamed(table, row);
        // rowNamed() gives -1 for an unknown name, so a misspelt row stops here and not at a wrong
        // place in the menu.
        QVERIFY(r >= 0);

        MenuSeen seen;
        clickInNextMenu(entry, &seen);
        openRowMenu(table, r);
        QCOMPARE(seen.texts,
                 (QStringList{QStringLiteral("Copy value"), QStringLiteral("Copy name and value"),
                              QStringLiteral("Copy whole log as text")}));
        // Only "Copy value" depends on the kind of row: a section has a name but no value.
        QCOMPARE(seen.enabled.contains(QStringLiteral("Copy value")), !table->isSectionRow(r));
        // Exactly one entry shows a shortcut, the platform's copy keys, written as text.
        QCOMPARE(seen.shortcuts, QStringList{QKeySequence(QKeySequence::Copy).toString()});
        // The row the menu was opened on is the marked one.
        QCOMPARE(view.markedPage(), page);
        QCOMPARE(view.markedRow(), r);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void contextMenuLooks()
    {
        auto content = phoneContent();
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        view.updateView(true);
        CLogItemViewTable* table = view.table();
        QTRY_VERIFY(table->isVisible());
        MenuSeen seen;
        clickInNextMenu(QString(), &seen);
        // Memory is a section, so the first entry is dimmed and the two below it are enabled; the
        // brightness comparison at the end relies on that.
        openRowMenu(table, rowNamed(table, QStringLiteral("Memory")));
        QVERIFY(!seen.shot.isNull());
        // Light texts on a dark menu: most of it is dark, and the enabled entries are clearly
        // lighter than the dimmed one above them.
        const int rowHeight = seen.shot.height() / 4;
        int dark = 0;
        for (int y = 0; y < seen.shot.height(); ++y)
            for (int x = 0; x < seen.shot.width(); ++x)
                if (qGray(seen.shot.pixel(x, y)) < 100)
                    ++dark;
        // More than six tenths must be dark: in a picture of 150 by 100 pixels, over 9000 of the
        // 15000.
        QVERIFY(dark > seen.shot.width() * seen.shot.height() * 6 / 10);
        // Counts bright pixels in a band one row high, starting at top. The second condition on y
        // keeps pixel() inside the picture when the band reaches past the lower edge.
        auto lightPixels = [&](int top) {
            int light = 0;
            for (int y = top; y < top + rowHeight && y < seen.shot.height(); ++y)
                for (int x = 0; x < seen.shot.width(); ++x)
                    if (qGray(seen.shot.pixel(x, y)) > 200)
                        ++light;
            return light;
        };
        // The band from 0 holds the dimmed "Copy value", the next one the enabled "Copy name and
        // value", which needs more than twice as many bright pixels.
        QVERIFY(lightPixels(rowHeight) > 2 * lightPixels(0));
        QVERIFY(seen.shot.width() >= 150);
    }

    void ctrlCCopiesTheMarkedRow()
    {
        auto content = phoneContent();
        CLogItemView view(nullptr);
        view.setLogContent(content.get());
        view.resize(600, 400);
        view.show();
        // Key events and focus need a window that is really on the screen, so it is waited for
        // before any key is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.updateView(true);
        CLogItemViewTable* table = view.table();
        QTRY_VERIFY(table->isVisible());

        // Nothing marked: Ctrl+C leaves the clipboard alone.
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("(before)"));

        // A click on a row marks it and gives the table the focus.
        const int notes = rowNamed(table, QStringLiteral("Notes"));
        const QRect name = table->rowNameRect(notes);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          name.topLeft() + QPoint(5, 5));
        QCOMPARE(view.markedRow(), notes);
        // The key presses that follow go to the focus widget, so the focus has to have reached the
        // table first.
        QTRY_COMPARE(QApplication::focusWidget(), table);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Notes: line one\n       line two"));

        // Another row, by a click on its value.
        const int model = rowNamed(table, QStringLiteral("Model"));
        // 20 pixels from the right edge lies in the value column, while the height is taken from
        // the name's rectangle, so the click hits the same row beside its name.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(table->width() - 20, table->rowNameRect(model).y() + 5));
        QCOMPARE(view.markedRow(), model);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Model: T-900"));

        // The menu key opens the marked row's menu.
        MenuSeen seen;
        clickInNextMenu(QStringLiteral("Copy value"), &seen);
        // A menu opened by the keyboard has no useful position, so (0, 0) is passed on purpose.
        // The marked row Model must decide, which the copied T-900 confirms.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QApplication::sendEvent(QApplication::focusWidget(), &key);
        QCOMPARE(seen.texts.size(), 3);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T-900"));

        // A rebuild forgets the mark.
        view.updateView(true);
        // Rows can change in a rebuild, so a kept mark might point at another item; -1 means that
        // nothing is marked.
        QCOMPARE(view.markedPage(), -1);
    }

    void wholeLogsMakeTheReport()
    {
        // The report is its header followed by the block of each log, as each copies it.
        CReportFixture fixture;
        const QString report = QString::fromUtf8(CReportFixture::expectedReport());
        QVERIFY(!report.isEmpty());
        // The order phone, PC, updater is that of the report; any other order would break the
        // comparison of the ending.
        const QString blocks = LogCopyText::wholeLog(*fixture.mobileLog.content()) +
                               LogCopyText::wholeLog(*fixture.pcLog.content()) +
                               LogCopyText::wholeLog(*fixture.updexLog.content());
        QVERIFY(report.endsWith(blocks));
        // What remains in front of the blocks is the header with five line ends, so no text stands
        // between header and logs that the copies would lack.
        QCOMPARE(report.left(report.size() - blocks.size()).count(QLatin1Char('\n')), 5);
        QVERIFY(report.startsWith(QStringLiteral("\nTrovane Diagnova Log\n  exported ")));
    }

    void documentViewCopiesTheWholeLog()
    {
        CReportFixture fixture;
        CLogDocumentView view(nullptr);
        view.setLogContent(fixture.updexLog.content());
        view.resize(600, 400);
        view.show();
        view.updateView(true);

        MenuSeen seen;
        // Looks the entry up by its text, since here it shares the menu with those of the text
        // box.
        clickInNextMenu(QStringLiteral("Copy whole log as text"), &seen);
        QWidget* viewport = view.textEdit()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10),
                                viewport->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(viewport, &event);
        QVERIFY(seen.texts.contains(QStringLiteral("Copy whole log as text")));
        QVERIFY(seen.texts.size() > 1); // the text box's own entries stay
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 LogCopyText::wholeLog(*fixture.updexLog.content()));
        // The two checks pin both ends of the block: the frame around the title, and the last
        // entry followed by two empty lines.
        QVERIFY(
            QGuiApplication::clipboard()->text().contains(QStringLiteral("*  Updex log\n*\n****")));
        QVERIFY(QGuiApplication::clipboard()->text().contains(
            QStringLiteral("\n2007-05-14 09:05 Flash done\n\n\n")));

        // Ctrl+C copies what is selected in the text.
        QTextCursor cursor = view.textEdit()->textCursor();
        cursor.setPosition(0);
        // Positions 0 to 13 span the 13 characters of "adl_flash.log". Only these may be copied,
        // although the menu entry copies the whole log.
        cursor.setPosition(13, QTextCursor::KeepAnchor);
        view.textEdit()->setTextCursor(cursor);
        view.setFocus();
        QTest::keyClick(view.textEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("adl_flash.log"));
    }

    void statusOnlyLogCopiesItsError()
    {
        CReportFixture fixture;
        // The fixture's phone log has a status instead of content. Its block must carry that
        // status as an error line, so that the copy tells why nothing was read.
        const QString block = LogCopyText::wholeLog(*fixture.mobileLog.content());
        QVERIFY(block.contains(QStringLiteral("\n* Error: Mobile device not connected\n")));
    }
};

// Widgets, the clipboard and popup menus need a full QApplication, which this macro creates before
// it runs the slots.
QTEST_MAIN(TestCopy)
#include "tst_copy.moc"
