/*
 * Exercises an index that maps texts to integer ids and reports, from a given position, each
 * stored text that matches there. Tests first call add with a text and its id, then walk with a
 * callback that receives the id and the position where the match ends. Small tables pin down
 * shared beginnings and letter case, and a large set of numbered names checks the same at scale.
 */
#include "log/privacy/cliteralindex.h"

#include <QTest>

/** The index of learnt values: every text added is found where it stands, in any letter case,
 *  whatever the order texts that share a beginning were added in. */
class TestLiteralIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatStandsThere_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");

        // "found": id@end for every text found from the start of "text", shortest first.
        QTest::newRow("one text") << QStringList{"Mira"} << "mira kohl"
                                  << "0@4";
        // Where a word ends is for the caller to judge.
        QTest::newRow("inside a longer word") << QStringList{"Mira"} << "mirage"
                                              << "0@4";
        QTest::newRow("not there") << QStringList{"Mira"} << "mila"
                                   << "";
        QTest::newRow("other case") << QStringList{"mira"} << "MIRA"
                                    << "0@4";
        QTest::newRow("text cut short") << QStringList{"Mira Kohl"} << "Mira Ko"
                                        << "";
        QTest::newRow("a prefix added after") << QStringList{"Mira Kohl", "Mira"} << "Mira Kohl"
                                              << "1@4 0@9";
        QTest::newRow("a prefix added before") << QStringList{"Mira", "Mira Kohl"} << "Mira Kohl"
                                               << "0@4 1@9";
        // Both texts agree in their first 13 digits, so only the last two decide, and the other id
        // must not be reported.
        QTest::newRow("two that fork late")
            << QStringList{"356938035643809", "356938035643817"} << "356938035643817"
            << "1@15";
        QTest::newRow("fork at the last character") << QStringList{"abcd", "abce", "abc"} << "abce"
                                                    << "2@3 1@4";
        // "ab" is added after the longer "abc" and ends in the middle of it, yet has to be
        // reported between the other two.
        QTest::newRow("three on one run") << QStringList{"a", "abc", "ab"} << "abcd"
                                          << "0@1 2@2 1@3";
        // The end counts QString characters, not UTF-8 bytes, which would give 10 here.
        QTest::newRow("non-Latin letters, folded")
            << QStringList{QStringLiteral("Zoë Ünal")} << QStringLiteral("ZOË ÜNAL") << "0@8";
    }

    void findsWhatStandsThere()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, text);
        QFETCH(QString, found);
        CLiteralIndex index;
        for (qsizetype i = 0; i < texts.size(); ++i)
            QVERIFY(index.add(texts.at(i), int(i)));
        QStringList matches;
        // The id is the text's place in the list, and the end is the index just past the match:
        // "Mira" at the start gives "0@4".
        index.walk(text, 0, [&](int id, qsizetype end) {
            matches << QStringLiteral("%1@%2").arg(id).arg(end);
        });
        QCOMPARE(matches.join(u' '), found);
    }

    void theSameTextInAnotherCaseIsKnown()
    {
        CLiteralIndex index;
        QVERIFY(index.isEmpty());
        QVERIFY(index.add(u"Ada Lovelace", 0));
        QVERIFY(!index.add(u"ADA LOVELACE", 1));
        // Being the beginning of a stored text does not make "Ada" known, so it is accepted as a
        // new entry.
        QVERIFY(index.add(u"Ada", 2));
        QVERIFY(!index.add(u"ada", 3));
        QVERIFY(index.mayStartWith(QLatin1Char('a')));
        QVERIFY(!index.mayStartWith(QLatin1Char('b')));
        QVERIFY(!index.isEmpty());
    }

    void manyValuesThatShareTheirStart()
    {
        // Numbered values fork in their last digits: each is found, and nothing else.
        CLiteralIndex index;
        for (int i = 0; i < 20000; ++i)
            QVERIFY(index.add(QStringLiteral("Owner %1").arg(i), i));
        for (int i = 0; i < 20000; i += 997) {
            int last = -1;
            const QString text = QStringLiteral("Owner %1").arg(i);
            index.walk(text, 0, [&](int id, qsizetype end) {
                // Shorter names match on the way: "Owner 1994" also passes the ends of "Owner 1",
                // "Owner 19" and "Owner 199". Only a match that covers the whole text counts, and
                // -1 remains if there is none.
                if (end == text.size())
                    last = id;
            });
            QCOMPARE(last, i);
        }
    }
};

QTEST_GUILESS_MAIN(TestLiteralIndex)
#include "tst_literalindex.moc"
