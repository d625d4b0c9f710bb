// Speed of rebuilding a log item view: this machine's PC log and synthetic trees of 1,000,
// 5,000 and 10,000 items; of a resize that shortens 1,000 long values; of one keystroke in
// the find bar that looks through all rows of the 10,000 items without a match; and of F3
// going once round half a million items to the only match; and how a document view takes a
// 20 MiB updater log. Not a test:
// run it by hand on the offscreen platform, for example
// "bench_logitemview -platform offscreen -minimumtotal 2000".

#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "twin/style/ctwinstyle.h"
#include "ui/views/cfindstate.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

namespace {

/** \a items items in three sections, each split into groups of 25 with every fifth group one
 *  level deeper and every tenth item of two lines: the shape of a large PC log. */
void fillTree(CLogContent* content, int items)
{
    const QStringList sections{QStringLiteral("Operating system"), QStringLiteral("Hardware"),
                               QStringLiteral("Installed software")};
    for (int i = 0; i < items; ++i) {
        const int group = i / 25;
        QStringList path{sections.at(group % sections.size()),
                         QStringLiteral("Group %1").arg(group)};
        if (group % 5 == 4)
            path << QStringLiteral("Details");
        const QString value = i % 10 == 0 ? QStringLiteral("first line\nsecond line")
                                          : QStringLiteral("Value of item %1").arg(i);
        content->addItem(path, new CLogItem(QStringLiteral("Item %1").arg(i), value));
    }
    content->setValid(true);
}

} // namespace

class BenchLogItemView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

    void pcLog()
    {
        CWindowsEnvLogSource source;
        source.retrieve();
        run(source.content());
    }

    void syntheticTree_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("1000") << 1000;
        QTest::newRow("5000") << 5000;
        QTest::newRow("10000") << 10000;
    }

    void syntheticTree()
    {
        QFETCH(int, items);
        CLogContent content(true, QStringLiteral("PC"));
        fillTree(&content, items);
        run(&content);
    }

    void resizeWithLongValues()
    {
        // 1,000 values of 300 characters, as long paths are: each resize shortens them all.
        CLogContent content(true, QStringLiteral("PC"));
        for (int i = 0; i < 1000; ++i)
            content.addItem(
                {QStringLiteral("Installed software")},
                new CLogItem(QStringLiteral("Item %1").arg(i),
                             QStringLiteral("/usr/lib/x86_64-linux-gnu/").repeated(11)));
        content.setValid(true);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(800, 600);
        view.show();
        view.updateView(true);
        QCoreApplication::processEvents();
        int width = 800;
        QBENCHMARK
        {
            width = width == 800 ? 700 : 800;
            view.resize(width, 600);
            QCoreApplication::processEvents();
        }
    }

    void findNowhere()
    {
        CLogContent content(true, QStringLiteral("PC"));
        fillTree(&content, 10000);
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(800, 600);
        view.show();
        view.updateView(true);
        CFindState state;
        QBENCHMARK
        {
            state.setText(QStringLiteral("nowhere to be found"), view);
        }
    }

    void findNextOverHalfAMillionItems()
    {
        // The text stands once, in the last item: each F3 goes once round all the rows.
        CLogContent content(true, QStringLiteral("Phone"));
        fillTree(&content, 500000);
        content.addItem({QStringLiteral("Installed software")},
                        new CLogItem(QStringLiteral("Last"), QStringLiteral("the needle")));
        CLogItemView view(nullptr);
        view.setLogContent(&content);
        view.resize(800, 600);
        view.show();
        view.updateView(true);
        CFindState state;
        QCOMPARE(state.setText(QStringLiteral("NEEDLE"), view), CFindState::Found);
        QBENCHMARK
        {
            state.next(view);
        }
        QCOMPARE(state.outcome(), CFindState::WrappedToStart);
    }

    void documentOf20MiB()
    {
        // An updater log of 20 MiB: until it shows, the longest the window waits for one slice
        // of the text going into the box, until all of it is in, and a scroll to the end.
        CLogContent content(false, QStringLiteral("Updex log"));
        QString text;
        text.reserve(20 * 1024 * 1024 + 100);
        for (int line = 0; text.size() < 20 * 1024 * 1024; ++line)
            text += QStringLiteral("2026-12-22 06:%1 Flash step %2 finished, block written\n")
                        .arg(line % 60, 2, 10, QLatin1Char('0'))
                        .arg(line);
        content.setDocument(new QString(text));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        view.setLogContent(&content);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view.updateView(true);
        QCoreApplication::processEvents();
        const qint64 shown = timer.elapsed();
        qint64 longest = 0;
        while (!view.isFullyLoaded()) {
            QElapsedTimer round;
            round.start();
            QCoreApplication::processEvents();
            longest = qMax(longest, round.elapsed());
        }
        const qint64 loaded = timer.elapsed();
        QScrollBar* bar = view.textEdit()->verticalScrollBar();
        timer.restart();
        bar->setValue(bar->maximum());
        view.textEdit()->viewport()->repaint();
        qInfo("20 MiB document: shown in %lld ms, all in the box after %lld ms, the window "
              "waited at most %lld ms at a time, scrolled to the end in %lld ms",
              static_cast<long long>(shown), static_cast<long long>(loaded),
              static_cast<long long>(longest), static_cast<long long>(timer.elapsed()));
        QCOMPARE(view.textEdit()->document()->characterCount(), text.size() + 1);
    }

private:
    /** Rebuilds a shown 800 x 600 view of \a content as the main window does after a refresh. */
    static void run(CLogContent* content)
    {
        CLogItemView view(nullptr);
        view.setLogContent(content);
        view.resize(800, 600);
        view.show();
        QBENCHMARK
        {
            view.updateView(true);
            // The page is laid out and painted before the user sees it.
            QCoreApplication::processEvents();
        }
    }
};

QTEST_MAIN(BenchLogItemView)
#include "bench_logitemview.moc"
