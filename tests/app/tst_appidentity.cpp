/*
 * Checks the application and organization names and how isFirstTimeRun() weighs a command line
 * switch against a stored setting. The names are applied before the other cases because a
 * default-constructed QSettings finds its store through them. Each row then writes its stored
 * value, builds an argv and compares the answer, and cleanup() empties the store so that no row
 * sees the value of the one before.
 */
#include "base/core/appidentity.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <vector>

class TestAppIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppIdentity::applyIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Trovane Diagnova"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Trovane"));
    }

    void cleanup() { QSettings().clear(); }

    void firstTimeRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // -1: no stored value; 0 / 1: stored false / true
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("expected");

        QTest::newRow("no arguments, nothing stored") << QStringList() << -1 << false;
        QTest::newRow("no arguments, stored true") << QStringList() << 1 << true;
        QTest::newRow("no arguments, stored false") << QStringList() << 0 << false;
        QTest::newRow("switch beats stored false") << QStringList{"-firsttimerun"} << 0 << true;
        QTest::newRow("switch, nothing stored") << QStringList{"-firsttimerun"} << -1 << true;
        // The switch counts only as the first argument. In second place it is ignored and the
        // stored value decides, hence false here and true in the next row.
        QTest::newRow("switch as second argument")
            << QStringList{"x", "-firsttimerun"} << -1 << false;
        QTest::newRow("second argument, stored true")
            << QStringList{"x", "-firsttimerun"} << 1 << true;
        QTest::newRow("other letter case") << QStringList{"-FirstTimeRun"} << -1 << false;
        QTest::newRow("prefix only") << QStringList{"-firsttime"} << -1 << false;
        QTest::newRow("longer word") << QStringList{"-firsttimerunx"} << -1 << false;
        QTest::newRow("other switch, stored true") << QStringList{"-debug"} << 1 << true;
    }

    void firstTimeRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, stored);
        QFETCH(bool, expected);

        if (stored >= 0)
            QSettings().setValue(QStringLiteral("firstTimeRun"), stored == 1);

        std::vector<QByteArray> storage{QByteArrayLiteral("diagnova")};
        for (const QString& a : std::as_const(arguments))
            storage.push_back(a.toLocal8Bit());
        // The pointers are taken once storage has its final content. data() gives each argument a
        // writable buffer, which stays valid as long as storage is neither changed nor destroyed.
        std::vector<char*> argv;
        for (QByteArray& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // The count leaves out the closing null pointer: two arguments give 3 here, with four
        // entries in argv.
        QCOMPARE(isFirstTimeRun(int(storage.size()), argv.data()), expected);
    }

    void switchDoesNotTouchSettings()
    {
        char name[] = "diagnova";
        char flag[] = "-firsttimerun";
        char* argv[] = {name, flag, nullptr};
        QVERIFY(isFirstTimeRun(2, argv));
        QVERIFY(!QSettings().contains(QStringLiteral("firstTimeRun")));
    }
};

QTEST_GUILESS_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
