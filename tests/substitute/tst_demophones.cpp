/*
 * Checks the demo phones kept in the source tree, without loading any middleware. Descriptions go
 * through the substitute's own parser, logs through an XML reader, and the icon and the registry
 * template are examined as raw bytes. The tests only read, so they share no state and can run in
 * any order. A file that cannot be opened arrives as an empty array and fails in the check that
 * uses it.
 */
#include "substitute/phones/csimphone.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

QString demoPath(const QString& relative)
{
    return QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo/") + relative;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Well-formed, with an origin element whose id is "Diagnova".
bool isReadableLog(const QByteArray& data)
{
    // Reading goes on after the origin element is found, because an error further down must still
    // make the log unreadable. A parse error also makes atEnd() true, so a damaged file ends the
    // loop.
    QXmlStreamReader reader(data);
    bool origin = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("origin") &&
            reader.attributes().value(QLatin1String("id")) == QLatin1String("Diagnova")) {
            origin = true;
        }
    }
    return !reader.hasError() && origin;
}

} // namespace

/** The demo phones the run command starts the program with. */
class tst_DemoPhones : public QObject
{
    Q_OBJECT

private slots:
    void descriptionsAreValid_data();
    void descriptionsAreValid();
    void logs();
    void iconHasBothPictures();
    void registryNamesTheSuite();
};

void tst_DemoPhones::descriptionsAreValid_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("connections");
    QTest::newRow("ada") << QStringLiteral("phones/ada-t900") << QStringLiteral("usb bluetooth");
    QTest::newRow("ben") << QStringLiteral("phones/.unplugged/ben-b20")
                         << QStringLiteral("bluetooth");
    QTest::newRow("cleo") << QStringLiteral("phones/.unplugged/cleo-c30") << QStringLiteral("usb");
}

void tst_DemoPhones::descriptionsAreValid()
{
    QFETCH(QString, folder);
    QFETCH(QString, connections);
    CSimPhone phone;
    std::string error;
    QVERIFY2(phone.parse(readFile(demoPath(folder + QStringLiteral("/phone.conf"))).toStdString(),
                         error),
             error.c_str());
    QStringList media;
    for (const auto& connection : phone.connections()) {
        // Any medium other than 0x10 is listed as bluetooth. The joined text also fixes the order:
        // "ada" must name usb before bluetooth.
        media << (connection.media == 0x10 ? QStringLiteral("usb") : QStringLiteral("bluetooth"));
    }
    QCOMPARE(media.join(QLatin1Char(' ')), connections);
}

void tst_DemoPhones::logs()
{
    const QString log = QStringLiteral("/fs/C/Data/Diagnova/diagnova_log_");
    QVERIFY(isReadableLog(readFile(demoPath(QStringLiteral("phones/ada-t900") + log +
                                            QStringLiteral("356938035643809.xml")))));
    const QByteArray damaged = readFile(demoPath(QStringLiteral("phones/.unplugged/cleo-c30") +
                                                 log + QStringLiteral("356938035643825.xml")));
    // A missing file would come back empty and count as unreadable too, so this makes sure that
    // there is a damaged log to judge.
    QVERIFY(!damaged.isEmpty());
    QVERIFY(!isReadableLog(damaged));
    QVERIFY(
        !QDir(demoPath(QStringLiteral("phones/.unplugged/ben-b20/fs/C/Data/Diagnova"))).exists());
}

void tst_DemoPhones::iconHasBothPictures()
{
    const QByteArray icon =
        readFile(demoPath(QStringLiteral("phones/ada-t900/fs/C/Data/Syncora/t900.ico")));
    QVERIFY(icon.size() > 6);
    const auto* data = reinterpret_cast<const uchar*>(icon.constData());
    // An icon file starts with a reserved 0, the type 1 and the number of pictures, each two bytes
    // in little-endian order.
    QCOMPARE(qFromLittleEndian<quint16>(data), quint16(0));
    QCOMPARE(qFromLittleEndian<quint16>(data + 2), quint16(1));
    const int count = qFromLittleEndian<qint16>(data + 4);
    QVERIFY(count >= 6);
    // Entries of 16 bytes follow the 6-byte header, so entry 4 starts at 6 + 16 * 4 = 70 and entry
    // 5 at 86. Each holds its picture's size at byte 8 and its offset at byte 12.
    for (int entry : {4, 5}) {
        const uchar* header = data + 6 + 16 * entry;
        const quint32 size = qFromLittleEndian<quint32>(header + 8);
        const quint32 offset = qFromLittleEndian<quint32>(header + 12);
        // Added in 64 bits, since two large 32-bit values could wrap round and seem to fit.
        QVERIFY(quint64(offset) + size <= quint64(icon.size()));
        const QByteArray image = icon.mid(int(offset), int(size));
        const bool png = image.startsWith("\x89PNG\r\n\x1a\n");
        // The other accepted form is a bitmap with a 40-byte header, 32 bits per pixel, no
        // compression and no palette entries.
        const bool bitmap = qFromLittleEndian<quint32>(image.constData()) == 40 &&
                            qFromLittleEndian<quint16>(image.constData() + 14) == 32 &&
                            qFromLittleEndian<quint32>(image.constData() + 16) == 0 &&
                            qFromLittleEndian<quint32>(image.constData() + 32) == 0;
        QVERIFY2(png || bitmap, qPrintable(QString::number(entry)));
    }
}

void tst_DemoPhones::registryNamesTheSuite()
{
    const QByteArray registry = readFile(demoPath(QStringLiteral("registry.ini.in")));
    // The template is read before CMake fills it in, so the generator expression for the library
    // path is expected as written.
    for (const char* line :
         {"[SOFTWARE\\Tethra\\API]", "DMAPI=$<TARGET_FILE:ZezaDEZ>", "DisplayName=Trovane Syncora",
          "DisplayName=Tethra", "DisplayName=Wirelet", "Language=1033"}) {
        QVERIFY2(registry.contains(line), line);
    }
}

QTEST_GUILESS_MAIN(tst_DemoPhones)
#include "tst_demophones.moc"
