/*
 * Feeds byte strings to ProviderText::printable and compares the result byte for byte. Readable
 * ASCII and valid UTF-8 must pass unchanged, while control characters and malformed UTF-8 must
 * come out as \xNN with upper-case digits.
 */
#include "middleware/provider/providertext.h"

#include <QTest>

/** What the substitute's messages make of text from outside. */
class tst_ProviderText : public QObject
{
    Q_OBJECT

private slots:
    void printable_data();
    void printable();
};

void tst_ProviderText::printable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("Ada's T-900 (C:\\Data)")
                           << QByteArray("Ada's T-900 (C:\\Data)");
    QTest::newRow("UTF-8 kept") << QByteArray("Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x93\xB1")
                                << QByteArray("Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x93\xB1");
    QTest::newRow("escape sequence") << QByteArray("\x1B[31mred\x1B]0;title\x07")
                                     << QByteArray("\\x1B[31mred\\x1B]0;title\\x07");
    QTest::newRow("line breaks and tab")
        << QByteArray("a\nb\rc\td") << QByteArray("a\\x0Ab\\x0Dc\\x09d");
    // The length 4 is given because the constructor would otherwise stop at the zero byte.
    QTest::newRow("zero and DEL") << QByteArray("a\0b\x7F", 4) << QByteArray("a\\x00b\\x7F");
    // The literal is split after \x9B, as the compiler would take the following 3 and 1 as more
    // hex digits.
    QTest::newRow("C1 as UTF-8") << QByteArray("a\xC2\x9B"
                                               "31m")
                                 << QByteArray("a\\xC2\\x9B31m");
    QTest::newRow("C1 as a byte") << QByteArray("a\x9B"
                                                "31m")
                                  << QByteArray("a\\x9B31m");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QByteArray("\\xC0\\xAF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("\\xED\\xA0\\x80");
    // E2 82 begins a three-byte character whose last byte is absent; both bytes are escaped and
    // "ab" stays.
    QTest::newRow("cut short") << QByteArray("ab\xE2\x82") << QByteArray("ab\\xE2\\x82");
}

void tst_ProviderText::printable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    // The view is built with its size, so a zero byte inside the text reaches the function.
    const std::string out =
        ProviderText::printable(std::string_view(text.constData(), text.size()));
    QCOMPARE(QByteArray::fromStdString(out), shown);
}

QTEST_GUILESS_MAIN(tst_ProviderText)
#include "tst_simtext.moc"
