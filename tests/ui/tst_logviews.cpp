#include "app/base/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "tests/support/twin/picturecheck.h"
#include "twin/cresizablestringlabel.h"
#include "twin/ctwinstyle.h"
#include "twin/ctwintoolbox.h"
#include "twin/ctwintoolboxheader.h"
#include "ui/controls/ctextdisplaybutton.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemmodel.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/csizebugstackedwidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <memory>

namespace {

/** Number of clearly dark pixels (text) in \a area of \a shot. */
int darkPixels(const QImage& shot, const QRect& area)
{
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
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

/** A valid structured content with \a count sections, each holding one item. */
std::unique_ptr<CLogContent> sectionsContent(int count)
{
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
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestLogViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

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
        QVERIFY(title->geometry().bottom() <= description->geometry().top());
        // Row 0 keeps 148 pixels free above the title; the margins are the labels' own.
        QVERIFY(title->geometry().top() >= 148);
        QCOMPARE(title->contentsMargins(), QMargins(25, 25, 25, 20));
        QCOMPARE(description->contentsMargins(), QMargins(25, 0, 25, 40));

        const QImage shot = view.grab().toImage();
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
        QCOMPARE(table->nameText(0), QStringLiteral("Name:"));
        QCOMPARE(table->valueText(0), shown);
        QCOMPARE(table->hasButton(0), button);
        if (!button)
            return;
        // The button is painted: its text, size and tool tip are those of the button widget.
        const QRect displayButton = table->buttonRect(0);
        const QImage shot = table->viewport()->grab().toImage();
        QCOMPARE(shot.pixel(displayButton.topLeft() + QPoint(2, 2)), qRgb(255, 255, 255));
        QVERIFY(darkPixels(shot, displayButton) > 0); // "..."
        QCOMPARE(displayButton.size(), QSize(30, 20));
        QCOMPARE(toolTipAt(table->viewport(), displayButton.center()),
                 QStringLiteral("Click to view log content"));

        QSignalSpy spy(&view, &CLogItemView::displayLogDetailRequested);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, displayButton.center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), value);
    }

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
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->valueText(0), QStringLiteral("v"));
        QCOMPARE(table->nameText(1), QStringLiteral("Both:"));
        QCOMPARE(table->valueText(1), QString());
        QCOMPARE(table->rowIndent(2), 15);
    }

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
        view.resizer()->setOffset(300);
        view.initLayout();
        QCOMPARE(view.resizer()->offset(), 198);
        QCOMPARE(view.table()->nameColumnWidth(), 173);
        // Very small offsets never make the column negative.
        view.setColOffset(10);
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
        const int handleWidth = resizer->handleRect().width();
        QVERIFY(handleWidth > 0);
        QSignalSpy spy(resizer, &CLogItemViewResizer::resized);

        // A press just left of the handle (the one-pixel margin) grabs it.
        const QPoint grab(resizer->offset() - 1, 2);
        sendMouse(resizer, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(resizer->isDragging());
        sendMouse(resizer, QEvent::MouseMove, QPoint(590, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 600 - handleWidth - 100);
        sendMouse(resizer, QEvent::MouseMove, QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 100);
        sendMouse(resizer, QEvent::MouseMove, QPoint(250, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(resizer->offset(), 250);
        QCOMPARE(spy.last().first().toInt(), 250);
        sendMouse(resizer, QEvent::MouseButtonRelease, QPoint(250, 2), Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!resizer->isDragging());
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
        sendMouse(&resizer, QEvent::MouseMove, QPoint(199, 2), Qt::NoButton, Qt::NoButton);
        QVERIFY(resizer.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(resizer.cursor().shape(), Qt::SizeHorCursor);
        sendMouse(&resizer, QEvent::MouseMove, QPoint(100, 2), Qt::NoButton, Qt::NoButton);
        QVERIFY(!resizer.testAttribute(Qt::WA_SetCursor));
        sendMouse(&resizer, QEvent::MouseMove, QPoint(200, 2), Qt::NoButton, Qt::NoButton);
        QVERIFY(resizer.testAttribute(Qt::WA_SetCursor));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&resizer, &leave);
        QVERIFY(!resizer.testAttribute(Qt::WA_SetCursor));
    }

    void resizerPaintsBarAndHandle()
    {
        CLogItemViewResizer resizer(nullptr, 100);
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
        QVERIFY(!PictureCheck::shows(shot, handle, QPoint(20, 0)));
    }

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

        auto second = sectionsContent(after);
        view.setLogContent(second.get());
        view.updateView(true);
        QCOMPARE(view.toolBox()->count(), after);
        QCOMPARE(view.model()->pageCount(), after);
        QCOMPARE(view.toolBox()->currentIndex(), open);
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
        view.toolBox()->userActivate(2);
        QCOMPARE(view.toolBox()->currentIndex(), 2);
        QCoreApplication::processEvents();

        CLogItemViewTable* table = view.table();
        QCOMPARE(table->page(), 2);
        QVERIFY(table->isVisible());
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->rowNameRect(0).height(), 25);
        QCOMPARE(table->shownValueText(0), QStringLiteral("value"));
        const QRect cell = table->rowValueRect(0);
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
        QTextEdit* edit = view.textEdit();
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

QTEST_MAIN(TestLogViews)
#include "tst_logviews.moc"
