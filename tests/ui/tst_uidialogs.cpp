/*
 * Checks the about dialog and the text display dialog through simulated input, widget geometry and
 * a rendered screenshot. The key and button tests are data driven: a kind string from each row
 * goes through a small factory, so both dialogs face the same expectations by way of their common
 * CTwinDialog base. The remaining two tests build one concrete dialog each and check its layout.
 * All of them rely on the application-wide style and style sheet, which are installed once before
 * the first test runs.
 */
#include "base/core/appidentity.h"
#include "base/gui/appstylesheet.h"
#include "tests/support/twin/picturecheck.h"
#include "twin/style/ctwinstyle.h"
#include "twin/window/ctwintitlebar.h"
#include "twin/window/cwindowborder.h"
#include "ui/dialogs/caboutdialog.h"
#include "ui/dialogs/ctextdisplaydialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <memory>

namespace {

// Any kind other than "about" yields the text dialog. The dialogs get no parent, so the returned
// pointer is their sole owner.
std::unique_ptr<CTwinDialog> makeDialog(const QString& kind)
{
    if (kind == QLatin1String("about"))
        return std::make_unique<CAboutDialog>(nullptr);
    return std::make_unique<CTextDisplayDialog>(QStringLiteral("text"), nullptr);
}

/** Number of visible size grips of \a w. */
int visibleGrips(QWidget* w)
{
    int count = 0;
    const QList<QSizeGrip*> grips = w->findChildren<QSizeGrip*>();
    // isVisibleTo ignores whether the window itself is on screen, so a grip counts unless it, or a
    // widget between it and the window, is hidden.
    for (const QSizeGrip* grip : grips)
        if (grip->isVisibleTo(w))
            ++count;
    return count;
}

} // namespace

class TestUiDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QApplication takes ownership of the style object, so it is not deleted here.
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // Two kinds times three keys give six rows, named like "about: return".
        for (const char* kind : {"about", "text"}) {
            const QString k = QLatin1String(kind);
            QTest::addRow("%s: return", kind) << k << int(Qt::Key_Return) << true;
            QTest::addRow("%s: enter", kind) << k << int(Qt::Key_Enter) << true;
            // Escape is the close button: the dialog goes without an accept.
            QTest::addRow("%s: escape", kind) << k << int(Qt::Key_Escape) << true;
        }
    }

    void keys()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, closes);
        auto dialog = makeDialog(kind);
        QCOMPARE(dialog->buttons(), int(CTwinDialog::ButtonOk));
        dialog->show();
        // The spy must be connected before the key click, or the signal would be missed.
        QSignalSpy accepted(dialog.get(), &CTwinDialog::accepted);
        QTest::keyClick(dialog.get(), Qt::Key(key));
        // The conditional covers the whole && expression: Return and Enter expect one accepted
        // signal, while Escape expects 0 even though it closes the dialog.
        QCOMPARE(accepted.size(), closes && key != Qt::Key_Escape ? 1 : 0);
        QCOMPARE(dialog->isVisible(), !closes);
    }

    void okAndCloseButtons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("text") << QStringLiteral("text");
    }

    void okAndCloseButtons()
    {
        QFETCH(QString, kind);
        auto dialog = makeDialog(kind);
        CTwinDialog* d = dialog.get();
        QVERIFY(d->okButton());
        // exec() blocks, so the click is queued first and delivered once the dialog's own event
        // loop runs. An OK click must make exec() return true.
        QTimer::singleShot(0, d, [d] { QTest::mouseClick(d->okButton(), Qt::LeftButton); });
        QVERIFY(d->exec());

        QVERIFY(d->titleBar()->closeButton());
        // The same dialog object is run a second time, so this also checks that it can be reopened
        // after an accept. The title bar's close button must make exec() return false.
        QTimer::singleShot(
            0, d, [d] { QTest::mouseClick(d->titleBar()->closeButton(), Qt::LeftButton); });
        QVERIFY(!d->exec());
        QVERIFY(!d->isVisible());
    }

    void textDialogKeepsLinesWhole()
    {
        // 400 characters are far too wide for a 500 pixel dialog, so the line must either wrap or
        // scroll.
        const QString longLine = QString(400, QLatin1Char('x'));
        const QString text = QStringLiteral("first\n") + longLine + QStringLiteral("\nlast");
        CTextDisplayDialog dialog(text, nullptr);
        QCOMPARE(dialog.windowTitle(), APPLICATION_NAME);
        QCOMPARE(dialog.size(), QSize(500, 400));
        QTextEdit* box = dialog.textBox();
        QCOMPARE(box->objectName(), QStringLiteral("textDisplay"));
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->toPlainText(), text);
        QCOMPARE(box->frameShape(), QFrame::Box);
        QCOMPARE(box->frameShadow(), QFrame::Plain);
        QCOMPARE(box->minimumSize(), QSize(300, 200));
        QCOMPARE(dialog.dialogWidget(), box);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(box->document()->lineCount(), 3);
        // The long line stays one line: the box scrolls sideways instead.
        QTRY_VERIFY(box->horizontalScrollBar()->maximum() > 0);
        // The second block is the long line. One layout line in it proves that it was not wrapped.
        QCOMPARE(box->document()->firstBlock().next().layout()->lineCount(), 1);

        // It resizes, but never below the box's minimum plus the frame.
        QVERIFY(visibleGrips(&dialog) >= 1);
        dialog.resize(100, 100);
        // The comparison is strict because the frame adds to the box's 300 by 200 minimum, so a
        // request for 100 by 100 must end above both values.
        QVERIFY(dialog.width() > 300);
        QVERIFY(dialog.height() > 200);
        QVERIFY(box->width() >= 300);
        QVERIFY(box->height() >= 200);
    }

    void aboutDialogShape()
    {
        // Declared before the dialog so that it is destroyed after it; a parent must not be left
        // to delete a child that lives on the stack.
        QWidget window;
        window.resize(800, 600);
        CAboutDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About ") + APPLICATION_NAME);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Equal minimum and maximum widths pin the dialog at 603 pixels.
        QCOMPARE(dialog.width(), 603);
        QCOMPARE(dialog.minimumWidth(), 603);
        QCOMPARE(dialog.maximumWidth(), 603);
        QCOMPARE(visibleGrips(&dialog), 0);
        const QList<CWindowBorder*> borders = dialog.borders();
        for (const CWindowBorder* border : borders)
            QVERIFY(!border->isResizable());
        QVERIFY(!dialog.titleBar()->maximizeButton() ||
                !dialog.titleBar()->maximizeButton()->isVisible());

        // The header picture on top, the text, then the bottom picture with OK at its right end.
        const QImage shot = dialog.grab().toImage();
        QWidget* content = dialog.contentWidget();
        // The screenshot covers the whole dialog, so content positions are mapped into dialog
        // coordinates before they are compared with it.
        const QPoint contentAt = content->mapTo(&dialog, QPoint(0, 0));
        // The frame's borders take a few pixels of the 603: the header shows up to them.
        const QImage header = PictureCheck::picture(QStringLiteral("about_dlg_header"));
        QVERIFY(content->width() > 590);
        // The header is cropped to the content width, since columns beyond it cannot appear in the
        // screenshot.
        QVERIFY(PictureCheck::shows(
            shot, header.copy(0, 0, qMin(header.width(), content->width()), header.height()),
            contentAt));
        QPushButton* ok = dialog.okButton();
        QVERIFY(ok && ok->isVisible());
        const QRect okRect(ok->mapTo(&dialog, QPoint(0, 0)), ok->size());
        const QRect contentRect(contentAt, content->size());
        QVERIFY(okRect.bottom() <= contentRect.bottom());
        // OK must end less than 25 pixels from the content's right edge: with edges at 598 and 580
        // the gap of 18 passes.
        QVERIFY(contentRect.right() - okRect.right() < 25);
        QVERIFY(okRect.top() >= contentAt.y() + 160);

        const QList<QLabel*> labels = content->findChildren<QLabel*>();
        // The label texts are joined, so the checks do not depend on which label holds the name or
        // the version.
        QString text;
        for (const QLabel* label : labels)
            text += label->text();
        QVERIFY(text.contains(APPLICATION_NAME));
        QVERIFY(text.contains(QStringLiteral("Version ")));
    }
};

QTEST_MAIN(TestUiDialogs)
#include "tst_uidialogs.moc"
