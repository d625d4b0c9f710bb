/*
 * Checks how the application's fonts are loaded, mainly with a lambda in place of the real
 * registration so that failures can be scripted. The lambda records the paths it is asked for,
 * while a counter object tallies the passes of the event loop; comparing both shows that each
 * attempt comes with one pass. The last case registers the embedded fonts themselves and looks at
 * the application font that results.
 */
#include "base/gui/appfonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QTest>

namespace {

// Counts the calls of processEvents(): each call delivers the event posted before it, and the
// event posts its successor, which waits for the next call.
class CProcessEventsCounter : public QObject
{
public:
    CProcessEventsCounter() { post(); }
    int count() const { return m_count; }

protected:
    void customEvent(QEvent*) override
    {
        ++m_count;
        post();
    }

private:
    // postEvent() takes ownership, so the event is allocated on the heap and not deleted here. The
    // one still pending when the counter dies is removed by the QObject destructor.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int m_count = 0;
};

} // namespace

class TestAppFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attempts_data()
    {
        QTest::addColumn<int>("failuresBeforeSuccess");
        QTest::addColumn<int>("expectedAttempts");
        QTest::addColumn<int>("expectedId");

        QTest::newRow("first attempt") << 0 << 1 << 7;
        QTest::newRow("third attempt") << 2 << 3 << 7;
        QTest::newRow("tenth attempt") << 9 << 10 << 7;
        QTest::newRow("never") << 1000 << 10 << -1;
    }

    void attempts()
    {
        QFETCH(int, failuresBeforeSuccess);
        QFETCH(int, expectedAttempts);
        QFETCH(int, expectedId);

        QStringList paths;
        // Created before the call, since its constructor posts the event that the first pass has
        // to deliver.
        CProcessEventsCounter counter;
        // The path is added before the comparison, so with 2 failures sizes 1 and 2 give -1 and
        // size 3 gives 7.
        const int id = loadApplicationFont(QStringLiteral("QAVBD.TTF"), [&](const QString& path) {
            paths << path;
            return paths.size() > failuresBeforeSuccess ? 7 : -1;
        });

        QCOMPARE(id, expectedId);
        QCOMPARE(paths.size(), expectedAttempts);
        QCOMPARE(paths.first(), QStringLiteral(":/fonts/QAVBD.TTF"));
        QCOMPARE(counter.count(), expectedAttempts);
    }

    void fourFontsFourRegistrations()
    {
        QStringList paths;
        CProcessEventsCounter counter;
        installApplicationFonts([&](const QString& path) {
            paths << path;
            return 0; // id 0 is a success
        });
        QCOMPARE(paths, (QStringList{":/fonts/QAVRG.TTF", ":/fonts/QAVBI.TTF", ":/fonts/QAVIT.TTF",
                                     ":/fonts/QAVBD.TTF"}));
        QCOMPARE(counter.count(), 4);
    }

    void missingFontFileFailsQuietly()
    {
        QCOMPARE(loadApplicationFont(QStringLiteral("NO_SUCH_FONT.TTF")), -1);
    }

    void failingBoldFontKeepsDefaultFont()
    {
        const QFont before = QApplication::font();
        // Only the bold font fails here, so a negative id shows that the returned id is the bold
        // font's.
        const int id = installApplicationFonts(
            [](const QString& path) { return path.endsWith(QLatin1String("QAVBD.TTF")) ? -1 : 0; });
        QVERIFY(id < 0);
        QCOMPARE(QApplication::font(), before);
    }

    void embeddedFontsBecomeApplicationFont()
    {
        const int id = installApplicationFonts();
        QVERIFY2(id >= 0, "the embedded bold font did not register");
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY(!families.isEmpty());
        const QFont font = QApplication::font();
        QCOMPARE(font.family(), families.first());
        QCOMPARE(font.pixelSize(), 11);
        QCOMPARE(font.styleStrategy(), QFont::PreferAntialias);
        QVERIFY(!font.italic());
    }
};

QTEST_MAIN(TestAppFonts)
#include "tst_appfonts.moc"
