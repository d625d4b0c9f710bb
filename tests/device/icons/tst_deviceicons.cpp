/*
 * Checks how a phone's picture is found and decoded, from raw icon bytes up to the pixmap a
 * provider shows. The table-driven tests feed hand-built icon and XML bytes to the decoder and the
 * suite reader, where an empty result stands for refused input. The later tests call start(),
 * which plugs a simulated phone, writes the suite files that lead to its icon and opens a session
 * and a connector; the test then builds a provider on that connector. Everything on disk lies in a
 * temporary folder made anew by init(), apart from the demo data that is read from the source
 * tree.
 */
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/icons/cdeviceiconasyncprovider.h"
#include "device/icons/cdeviceiconsyncprovider.h"
#include "device/icons/deviceicondecoder.h"
#include "device/icons/suiteconfiguration.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QThread>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The serial is part of the suite file names as well as the key of the simulated phone, so the
// files written here and the phone that is plugged have to use the same value.
const QString Serial = QStringLiteral("A1");
const QString PhoneFolder = QStringLiteral("C:\\Data\\Syncora");
const QString IconName = QStringLiteral("phone.ico");

// Overwrites two bytes in place and does not grow the array, so at + 2 must lie within it. data()
// detaches a shared array first, which is why a test can copy a good icon, damage the copy and
// keep the original intact.
void put16(QByteArray& data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

// The four-byte counterpart, with the same demand that the field already exists.
void put32(QByteArray& data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

/** A 32-bit bitmap entry of \a image: the 40-byte header, the rows bottom first, the mask. */
QByteArray bitmapEntry(const QImage& image, quint16 bitCount = 32, quint32 compression = 0,
                       quint32 coloursUsed = 0)
{
    // With this format a pixel reads as 0xAARRGGBB whatever the source format was; stored low byte
    // first, it gives the byte order blue, green, red, alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray data(40, '\0');
    put32(data, 0, 40);
    put32(data, 4, quint32(argb.width()));
    // An icon's bitmap header counts the colour rows and the mask rows together, so an 8x8 picture
    // is stored with a height of 16.
    put32(data, 8, quint32(argb.height() * 2));
    put16(data, 12, 1);
    // Bit count, compression and colours used change the header alone; the rows below stay
    // uncompressed 32-bit pixels. A test can thus announce a variant without having to produce its
    // data.
    put16(data, 14, bitCount);
    put32(data, 16, compression);
    put32(data, 32, coloursUsed);
    for (int y = argb.height() - 1; y >= 0; --y) {
        for (int x = 0; x < argb.width(); ++x) {
            char pixel[4];
            qToLittleEndian(quint32(argb.pixel(x, y)), pixel);
            data.append(pixel, 4);
        }
    }
    // One mask bit per pixel, with rows padded to 4 bytes: for 8x8 that is ((8 + 31) / 32) * 4 = 4
    // bytes a row and 32 in all, so the whole entry takes 40 + 256 + 32 = 328 bytes. Zero bits
    // leave the pixels opaque.
    data.append(QByteArray(((argb.width() + 31) / 32) * 4 * argb.height(), '\0'));
    return data;
}

/** The CRC-32 that PNG chunks carry. */
quint32 crc32(const QByteArray& data)
{
    // Bitwise form with the reflected polynomial: start from all ones, shift right, invert at the
    // end. 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
    // is mixed in without a branch.
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The entry is a complete PNG stream, signature included, with no bitmap header or mask around it.
QByteArray pngEntry(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

/** An icon file of \a images, in entry order. */
QByteArray iconFile(const QList<QByteArray>& images)
{
    // Six bytes of file header and a 16-byte directory entry per image, all zero to begin with.
    // The fields not set below, such as the width and height bytes of an entry, stay zero, so the
    // size has to come from the image data itself.
    QByteArray data(6 + 16 * images.size(), '\0');
    put16(data, 2, 1);
    put16(data, 4, quint16(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i) {
        const qsizetype entry = 6 + 16 * i;
        put32(data, entry + 8, quint32(images.at(i).size()));
        // The offset is the file's length before the image is appended, so this line must come
        // before the append. With six images the directory ends at 6 + 16 * 6 = 102, which is the
        // first image's offset.
        put32(data, entry + 12, quint32(data.size()));
        data.append(images.at(i));
    }
    return data;
}

/** A picture whose top row is \a top and whose other rows are \a rest. */
QImage picture(QRgb top, QRgb rest, int size = 8)
{
    // Different colours in the first and the last row make a picture that was read upside down
    // show up in a comparison of two pixels.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(rest);
    for (int x = 0; x < size; ++x)
        image.setPixel(x, 0, top);
    return image;
}

/** Six entries: 5 is the connected picture, 4 the not-connected one, the rest filler. */
QByteArray phoneIcon(const QByteArray& connected, const QByteArray& notConnected)
{
    // The filler has a colour and a size of its own, so a decoder that takes the wrong entry gives
    // a pixel no test expects.
    const QByteArray filler = pngEntry(picture(qRgb(9, 9, 9), qRgb(9, 9, 9), 2));
    return iconFile({filler, filler, filler, filler, notConnected, connected});
}

// All four are opaque, so none of them equals QRgb(0), the value decode_data() uses for "no
// picture".
const QRgb Red = qRgba(255, 0, 0, 255);
const QRgb Green = qRgba(0, 255, 0, 255);
const QRgb Blue = qRgba(0, 0, 255, 255);
const QRgb Grey = qRgba(128, 128, 128, 255);

QByteArray perDeviceFile(const QString& xval, const QString& serviceName = "Syncora-Settings",
                         const QString& extName = "SuiteConf")
{
    // The three values go in with a single arg() call, so a "%1" inside one of them would not be
    // replaced again. The value is escaped because a path may hold characters such as "&" that
    // would end the XML early.
    return QStringLiteral("<?xml version=\"1.0\"?><Configuration><Service><Name>%1</Name>"
                          "<Ext><XNam>%2</XNam><XVal>%3</XVal></Ext></Service></Configuration>")
        .arg(serviceName, extName, xval.toHtmlEscaped())
        .toUtf8();
}

// The NAME property stands before DEV, so a reader that took the first property instead of
// matching its name would return "x".
QByteArray perModelFile(const QString& icon)
{
    return QStringLiteral("<SuiteConf><Phone><Property Name=\"NAME\" Value=\"x\"/>"
                          "<Property Name=\"DEV\" Value=\"%1\"/></Phone></SuiteConf>")
        .arg(icon)
        .toUtf8();
}

/** A document type declaration with the entity "e" of 4000 characters. */
QByteArray amplifiedEntity()
{
    // Three bytes of "&e;" stand for 4000 characters, so the 1400 references used by the tests
    // would expand to 5.6 million.
    return "<!DOCTYPE C [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
}

// A failed mkpath() needs no check of its own, as open() then fails too. A short write also counts
// as failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so no files,
// phones or connector carry over from one row to the next.
class TestDeviceIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void decode_data();
    void decode();
    void damagedIcons_data();
    void damagedIcons();
    void fileValue_data();
    void fileValue();
    void deviceFolder_data();
    void deviceFolder();
    void iconFileName_data();
    void iconFileName();
    void temporaryFileFallback();
    void largeFilesNotRead();
    void unsafeNamesReadNothing();
    void plainPhonePath_data();
    void plainPhonePath();
    void demoPhonesHavePictures_data();
    void demoPhonesHavePictures();

    void pictureFromThePhone();
    void keepsThePictureWhenUnplugged();
    void fiveEntriesGiveNoDevicePicture();
    void fallbackIconFile();
    void genericPictureLast();
    void asyncProviderHandsOverOnTheGuiThread();
    void plantedSuiteFiles_data();
    void plantedSuiteFiles();

private:
    /** Suite files and an icon on the phone "A1", which is plugged and selected. */
    void start(const QByteArray& icon);
    // Handles the events already posted to the connector, of whatever type, on the calling thread
    // and without entering the event loop. The tests call it straight after refresh(), so that the
    // new device list is in place on the next line.
    void deliver() { QCoreApplication::sendPostedEvents(m_connector.get(), 0); }
    QString suiteFolder() const { return m_appData->filePath("Syncora/ConfServer"); }

    // Declared in the order in which they are created, so destruction runs the other way, as in
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_appData;
    std::unique_ptr<CScopedEnvironment> m_environment;
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
    std::unique_ptr<CSyncoraConnector> m_connector;
    QPixmap m_genericOn;
    QPixmap m_genericOff;
};

void TestDeviceIcons::init()
{
    m_appData = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<CScopedEnvironment>();
    // Set before a test creates a connector or a provider, so that the look-up goes to the
    // temporary folder in which suiteFolder() lies.
    m_environment->set("DIAGNOVA_COMMON_APPDATA", QFile::encodeName(m_appData->path()));
    // Both generic pictures have a grey top row and differ below it. A look at pixel (0, 0) tells
    // a generic picture from the phone's own, but telling the two generic ones apart takes a
    // comparison of whole images.
    m_genericOn = QPixmap::fromImage(picture(Grey, Grey));
    m_genericOff = QPixmap::fromImage(picture(Grey, Blue));
}

void TestDeviceIcons::cleanup()
{
    // Undone in reverse order of creation: the connector was built from the session's device
    // manager, so it goes before the session, and the temporary folder goes last.
    m_connector.reset();
    m_session.reset();
    m_phones.reset();
    m_environment.reset();
    m_appData.reset();
}

// Leaves a phone whose whole chain is in place: the per-device file gives the folder on the phone,
// the per-model file gives the icon's name, and the phone holds that file. Tests that want another
// outcome break one link afterwards or pass bytes that are no icon.
void TestDeviceIcons::start(const QByteArray& icon)
{
    m_phones = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_phones->isValid());
    QVERIFY(m_phones->plug(Serial, CSimulatedPhones::description(Serial, {"usb, 1001"})));
    QVERIFY(m_phones->writeFile(Serial, PhoneFolder + "\\" + IconName, icon));
    // The description file names the maker "Trovane" and the model after the serial.
    QVERIFY(writeFile(suiteFolder() + "/Conf_CO" + Serial + ".xml",
                      perDeviceFile("File=" + PhoneFolder + "\\phone.conf")));
    m_session = std::make_unique<CMiddlewareSession>();
    QVERIFY(m_session->isOpen());
    // The session learns of the phone some time after it is opened, so this waits; a refresh()
    // before that could find an empty list.
    QTRY_COMPARE(m_session->deviceCount(), 1);
    m_connector = std::make_unique<CSyncoraConnector>(m_session->deviceManager());
    m_connector->refresh();
    deliver();
    QReadWriteLock* lock = nullptr;
    const CSyncoraDevice* device = nullptr;
    // The selection comes back with the list's lock held, and the device pointer may be used only
    // until unlock(). Model and maker are therefore copied into strings first.
    QVERIFY(m_connector->currentSelection(&lock, &device).isValid());
    const QString model = device->model();
    const QString maker = device->manufacturer();
    lock->unlock();
    // The name is put together from what the device itself reports, so that it is the one a
    // look-up for this device arrives at.
    QVERIFY(writeFile(suiteFolder() + "/" + maker + ";SuiteConf;" + model + ";" + Serial + ".xml",
                      perModelFile(IconName)));
}

// A top colour of QRgb(0) marks a row in which no picture may come out. Such rows still hold a
// good picture for the other state, or start from a good file, so the one altered detail is what
// has to stop the decoder.
void TestDeviceIcons::decode_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("bottom");

    const QByteArray red = pngEntry(picture(Red, Green));
    // At 16x16 this differs in size from the 8x8 PNG, so the rows cover two sizes as well as two
    // encodings.
    const QByteArray blue = bitmapEntry(picture(Blue, Green, 16));
    QTest::newRow("png entry, connected") << phoneIcon(red, blue) << true << Red << Green;
    // Stored bottom row first, read back upright.
    QTest::newRow("bitmap entry, not connected") << phoneIcon(red, blue) << false << Blue << Green;
    QTest::newRow("bitmap entry, connected") << phoneIcon(blue, red) << true << Blue << Green;
    // Entries 0 to 4 exist. That is enough for the not-connected picture in entry 4, while the
    // connected one in entry 5 is absent; the decoder must not fall back from one to the other.
    QTest::newRow("five entries, not connected")
        << iconFile({red, red, red, red, blue}) << false << Blue << Green;
    QTest::newRow("five entries, connected")
        << iconFile({red, red, red, red, blue}) << true << QRgb(0) << QRgb(0);
    QTest::newRow("24-bit bitmap")
        << phoneIcon(bitmapEntry(picture(Red, Red), 24), red) << true << QRgb(0) << QRgb(0);
    QTest::newRow("compressed bitmap")
        << phoneIcon(bitmapEntry(picture(Red, Red), 32, 3), red) << true << QRgb(0) << QRgb(0);
    QTest::newRow("colour table") << phoneIcon(bitmapEntry(picture(Red, Red), 32, 0, 16), red)
                                  << true << QRgb(0) << QRgb(0);
    QByteArray pastTheEnd = phoneIcon(red, blue);
    // The size field of entry 5 is at 6 + 80 + 8 = 94. Its image is the last in the file, so one
    // byte more than its real size ends exactly one byte past the end.
    put32(pastTheEnd, 6 + 16 * 5 + 8, quint32(red.size() + 1));
    QTest::newRow("data past the end") << pastTheEnd << true << QRgb(0) << QRgb(0);
    QByteArray reserved = phoneIcon(red, blue);
    put16(reserved, 0, 1);
    QTest::newRow("reserved word set") << reserved << true << QRgb(0) << QRgb(0);
    QByteArray cursor = phoneIcon(red, blue);
    // In the icon format the second word is the file type: 1 for icons, as iconFile() writes it,
    // and 2 for cursors.
    put16(cursor, 2, 2);
    QTest::newRow("cursor file") << cursor << true << QRgb(0) << QRgb(0);
    QByteArray negative = phoneIcon(red, blue);
    // 0xfffa is 65530 as an unsigned count and -6 as a signed one. Read either way it does not
    // match the six entries present.
    put16(negative, 4, 0xfffa);
    QTest::newRow("negative count") << negative << true << QRgb(0) << QRgb(0);
}

void TestDeviceIcons::decode()
{
    QFETCH(QByteArray, icon);
    QFETCH(bool, connected);
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    const QImage image = DeviceIconDecoder::decodeIcon(icon, connected);
    if (top == 0) {
        QVERIFY(image.isNull());
        return;
    }
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixel(0, 0), top);
    // Together with the first pixel, the far corner shows that the rows are upright and that the
    // full width was read.
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), bottom);
    // Catches a decoder that takes the header's doubled height as it stands, which would give
    // 16x32 for the 16x16 bitmap.
    QCOMPARE(image.width(), image.height());
}

void TestDeviceIcons::damagedIcons_data()
{
    QTest::addColumn<QByteArray>("icon");
    const QByteArray good =
        phoneIcon(pngEntry(picture(Red, Green)), bitmapEntry(picture(Blue, Green)));
    // The cuts fall on and next to the borders: 6 is the header alone, 21 is one byte short of the
    // first directory entry, 86 holds five whole entries and 101 is one byte short of the sixth.
    for (int length : {0, 1, 5, 6, 7, 21, 6 + 16 * 5, 6 + 16 * 6 - 1})
        QTest::addRow("truncated to %d", length) << good.left(length);
    QByteArray hugeCount = good.left(6 + 16 * 2);
    // The count claims 32767 entries over a file of 38 bytes that holds two.
    put16(hugeCount, 4, 0x7fff);
    QTest::newRow("huge count") << hugeCount;

    const qsizetype entry5 = 6 + 16 * 5;
    for (quint32 offset : {0xffffffffu, 0xfffffff0u, 0x80000000u}) {
        QByteArray far = good;
        // Byte 12 of a directory entry is the image's offset, byte 8 its size. Entry 4 stays
        // intact, so the not-connected picture can still be decoded from these files.
        put32(far, entry5 + 12, offset);
        QTest::addRow("offset %08x", offset) << far;
        // Offset and size that wrap around in 32 bits.
        QByteArray wrap = far;
        // The size is chosen so that offset + size is 16 modulo 2^32. For offset 0xfffffff0 it is
        // 0x20, and a sum taken in 32 bits would be 16, which looks well inside the file.
        put32(wrap, entry5 + 8, quint32(0u - offset + 16));
        QTest::addRow("offset %08x wrapping", offset) << wrap;
    }
    QByteArray hugeSize = good;
    put32(hugeSize, entry5 + 8, 0xffffffffu);
    QTest::newRow("huge size") << hugeSize;

    // A bitmap header claiming huge or odd dimensions over a few bytes of pixels.
    const QByteArray bitmap = bitmapEntry(picture(Red, Green));
    // The values aim at the size arithmetic. 65536x65536 means 65536 * 32768 * 4 = 2^33 bytes,
    // which is 0 in 32 bits; 0xfffffff0 is -16 when signed; a height of 1 halves to 0 rows; and
    // 17x16 needs 17 * 8 * 4 = 544 bytes of pixels where the entry has 256 and a mask.
    const QList<QPair<quint32, quint32>> dimensions{
        {0x7fffffff, 16}, {16, 0x7ffffffe}, {0x80000000, 16}, {16, 0xfffffff0}, {0, 16},
        {16, 0},          {16, 1},          {65536, 65536},   {1024, 2048},     {17, 16}};
    for (const auto& [width, height] : dimensions) {
        QByteArray damaged = bitmap;
        put32(damaged, 4, width);
        put32(damaged, 8, height);
        QTest::addRow("bitmap %ux%u", width, height)
            << phoneIcon(damaged, pngEntry(picture(Red, Green)));
    }
    QTest::newRow("bitmap header only") << phoneIcon(bitmap.left(40), bitmap);
    QTest::newRow("bitmap header cut") << phoneIcon(bitmap.left(20), bitmap);

    // A PNG stream whose header claims a huge picture.
    QByteArray png = pngEntry(picture(Red, Green));
    // A PNG has its width at byte 16 and its height at byte 20, high byte first. put32() stores
    // low byte first, so on a little-endian host the value is swapped beforehand. 100000x100000
    // pixels would take 40 GB at 4 bytes each.
    put32(png, 16, qToBigEndian<quint32>(100000));
    put32(png, 20, qToBigEndian<quint32>(100000));
    // A valid header checksum, so that only the size can stop it.
    put32(png, 29, qToBigEndian<quint32>(crc32(png.mid(12, 17))));
    QTest::newRow("png huge dimensions") << phoneIcon(png, png);
    QTest::newRow("png cut") << phoneIcon(png.left(30), png.left(12));
    QTest::newRow("png signature only") << phoneIcon(png.left(8), png.left(8));
}

void TestDeviceIcons::damagedIcons()
{
    QFETCH(QByteArray, icon);
    // Neither picture may come out of a damaged file, and nothing may crash on the way.
    const QImage on = DeviceIconDecoder::decodeIcon(icon, true);
    const QImage off = DeviceIconDecoder::decodeIcon(icon, false);
    for (const QImage& image : {on, off}) {
        // A picture may take at most four times the file's size in memory, so a small file cannot
        // bring about a huge image.
        if (!image.isNull())
            QVERIFY(qsizetype(image.sizeInBytes()) <= 4 * icon.size());
    }
    // Many rows damage entry 5 alone and leave a good entry 4, so one picture may appear; both
    // together would mean that the damage went unnoticed.
    QVERIFY(on.isNull() || off.isNull());
}

// The expected rule: the last step of the path is dropped if it contains a dot and kept otherwise.
// "t900.conf" goes, "Syncora" stays, and the dot in "C:\Data.1\Syncora" does not count because it
// comes before the last backslash.
void TestDeviceIcons::fileValue_data()
{
    QTest::addColumn<QString>("xval");
    QTest::addColumn<QString>("folder");
    QTest::newRow("names a file") << "File=C:\\Data\\Syncora\\t900.conf"
                                  << "C:\\Data\\Syncora";
    QTest::newRow("names a folder") << "File=C:\\Data\\Syncora"
                                    << "C:\\Data\\Syncora";
    QTest::newRow("dot before the last backslash") << "File=C:\\Data.1\\Syncora"
                                                   << "C:\\Data.1\\Syncora";
    QTest::newRow("no backslash") << "File=t900.conf"
                                  << "t900.conf";
    // The value starts after the first equals sign; splitting at the last one would lose "C:\a".
    QTest::newRow("equals sign in the value") << "File=C:\\a=b\\x.y"
                                              << "C:\\a=b";
    QTest::newRow("empty value") << "File="
                                 << "";
    // The key is matched with its case, so "file=" gives nothing.
    QTest::newRow("other case") << "file=C:\\Data"
                                << "";
    QTest::newRow("other key") << "Path=C:\\Data"
                               << "";
}

void TestDeviceIcons::fileValue()
{
    QFETCH(QString, xval);
    QFETCH(QString, folder);
    QCOMPARE(SuiteConfiguration::folderOfFileValue(xval), folder);
}

void TestDeviceIcons::deviceFolder_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << perDeviceFile("File=C:\\Data\\x.conf") << "C:\\Data";
    QTest::newRow("other service") << perDeviceFile("File=C:\\Data\\x.conf", "Other") << "";
    QTest::newRow("other extension")
        << perDeviceFile("File=C:\\Data\\x.conf", "Syncora-Settings", "Other") << "";
    // The first service has a matching extension but the wrong name. In the second, the name comes
    // after the extension, so a reader cannot settle on a value until the service is complete.
    // "Size=3" has another key and "File=" is empty, which leaves "C:\Yes" as the first usable
    // value, ahead of "C:\Later".
    QTest::newRow("first matching value wins")
        << QByteArray("<C><Service><Name>Other</Name><Ext><XNam>SuiteConf</XNam>"
                      "<XVal>File=C:\\No\\x.y</XVal></Ext></Service>"
                      "<Service><Ext><XNam>SuiteConf</XNam><XNam>Other</XNam>"
                      "<XVal>Size=3</XVal><XVal>File=</XVal><XVal>File=C:\\Yes\\x.y</XVal>"
                      "<XVal>File=C:\\Later\\x.y</XVal></Ext>"
                      "<Name>Syncora-Settings</Name><Name>Other</Name></Service></C>")
        << "C:\\Yes";
    // Cuts the closing root tag. The value was complete long before that point, yet an error
    // anywhere in the document makes the whole result empty.
    QTest::newRow("not well-formed") << perDeviceFile("File=C:\\Data\\x.conf").chopped(3) << "";
    QByteArray deep = "<C><Service><Name>Syncora-Settings</Name><Ext><XNam>SuiteConf</XNam>"
                      "<XVal>File=C:\\D\\x.y";
    // About 700 KB of properly closed elements, 100000 deep, inside the value. The document is
    // well-formed, so its depth is what sets it apart from a readable one.
    deep += QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    deep += "</XVal></Ext></Service></C>";
    QTest::newRow("deeply nested") << deep << "";
    // Entities as such are allowed: "C:\&d;\x.y" becomes "C:\Data\x.y", and the folder is
    // "C:\Data".
    QTest::newRow("an entity names a folder step")
        << QByteArray(
               "<!DOCTYPE C [<!ENTITY d \"Data\">]><C><Service><Name>Syncora-Settings</Name>"
               "<Ext><XNam>SuiteConf</XNam><XVal>File=C:\\&d;\\x.y</XVal></Ext></Service></C>")
        << "C:\\Data";
    // 8 KB that the reader would turn into millions of characters.
    QTest::newRow("an entity named too often")
        << QByteArray(amplifiedEntity() +
                      "<C><Service><Name>Syncora-Settings</Name><Ext><XNam>SuiteConf</XNam>"
                      "<XVal>File=C:\\D\\x.y" +
                      QByteArray("&e;").repeated(1400) + "</XVal></Ext></Service></C>")
        << "";
}

void TestDeviceIcons::deviceFolder()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, folder);
    QCOMPARE(SuiteConfiguration::deviceFolderOf(xml), folder);
}

void TestDeviceIcons::iconFileName_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << perModelFile("t900.ico") << "t900.ico";
    // The search ends with the first phone even if it has no DEV property; a later phone's icon
    // would belong to another model.
    QTest::newRow("first phone only")
        << QByteArray("<S><Other/><Phone><Property Name=\"NAME\" Value=\"n\"/></Phone>"
                      "<Phone><Property Name=\"DEV\" Value=\"second.ico\"/></Phone></S>")
        << "";
    QTest::newRow("no phone") << QByteArray("<S><Property Name=\"DEV\" Value=\"x\"/></S>") << "";
    // Each level repeats the one before it 16 times: a is 16 characters, b 256, c 4096 and d
    // 65536. The four references in the attribute would make 262144 characters out of a few
    // hundred bytes.
    QTest::newRow("entity bomb")
        << QByteArray("<!DOCTYPE S [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                      "<S><Phone><Property Name=\"DEV\" Value=\"&d;&d;&d;&d;\"/></Phone></S>")
        << "";
    QTest::newRow("an entity named too often")
        << QByteArray(amplifiedEntity() + "<S><Phone><Property Name=\"DEV\" Value=\"x.ico" +
                      QByteArray("&e;").repeated(1400) + "\"/></Phone></S>")
        << "";
}

void TestDeviceIcons::iconFileName()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, name);
    QCOMPARE(SuiteConfiguration::iconFileNameOf(xml), name);
}

// Needs no phone, since the suite reader works on files alone. The two files name different
// folders, so the result shows which of them was read; a suite folder that does not exist gives an
// empty string and no error.
void TestDeviceIcons::temporaryFileFallback()
{
    const QString folder = suiteFolder();
    QVERIFY(writeFile(folder + "/ConfSTmp" + Serial + ".xml",
                      perDeviceFile("File=C:\\Tmp\\phone.conf")));
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, Serial), QString("C:\\Tmp"));
    // The per-device file wins where both exist.
    QVERIFY(
        writeFile(folder + "/Conf_CO" + Serial + ".xml", perDeviceFile("File=C:\\Co\\phone.conf")));
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, Serial), QString("C:\\Co"));
    QCOMPARE(SuiteConfiguration::findDeviceFolder(m_appData->filePath("missing"), Serial),
             QString());
}

void TestDeviceIcons::largeFilesNotRead()
{
    // The reader compares every attribute of a start tag with every other: a megabyte of
    // attributes held the icon thread for half a minute, 64 KiB hold it for a fraction of a
    // second, and real suite files are a few kilobytes.
    const QString folder = suiteFolder();
    QByteArray attributes;
    // The numbered names keep the attributes distinct. A repeated name would make the document
    // malformed, and it would then be refused for that reason and not for its size.
    for (int i = 0; attributes.size() <= 64 * 1024; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QByteArray xml = perDeviceFile("File=C:\\Data\\x.conf");
    // The end tag reads "</Service>", so the search text matches the start tag alone and the
    // document stays well-formed.
    xml.replace("<Service>", QByteArray("<Service" + attributes + ">"));
    // Guards the test itself: if the limit were raised above this size, the empty result expected
    // below would no longer be about the limit.
    QVERIFY(xml.size() > SuiteConfiguration::MaxFileSize);
    QVERIFY(writeFile(folder + "/Conf_CO" + Serial + ".xml", xml));
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, Serial), QString());
    // The same file within the limit is read.
    QVERIFY(
        writeFile(folder + "/Conf_CO" + Serial + ".xml", perDeviceFile("File=C:\\Data\\x.conf")));
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, Serial), QString("C:\\Data"));
}

void TestDeviceIcons::unsafeNamesReadNothing()
{
    // Device data that would reach another folder is refused, not rewritten.
    const QString folder = suiteFolder();
    // These two files lie one level above the suite folder, where the serial and maker used below
    // would lead. Without them a look-up that did leave the folder would find nothing either, and
    // the test could not tell the difference.
    QVERIFY(
        writeFile(m_appData->filePath("Syncora/Conf_CO.xml"), perDeviceFile("File=C:\\Out\\x.y")));
    QVERIFY(writeFile(m_appData->filePath("Syncora/x;SuiteConf;y;z.xml"), perModelFile("o.ico")));
    QVERIFY(QDir().mkpath(folder));
    // Joined as text this is "Conf_CO/../../Conf_CO.xml" under the suite folder, which resolves to
    // the file written above it.
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, "/../../Conf_CO"), QString());
    QCOMPARE(SuiteConfiguration::findDeviceFolder(folder, "..\\x"), QString());
    QCOMPARE(SuiteConfiguration::findIconFileName(folder, "../x", "y", "z"), QString());
    QCOMPARE(SuiteConfiguration::findIconFileName(folder, "x", "y/..", "z"), QString());
}

// The folder and the name are judged as a pair. The name must be a single step without either kind
// of slash, the folder may end in a backslash but may not contain "..", whichever slash surrounds
// it, and neither of them may be empty.
void TestDeviceIcons::plainPhonePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "C:\\Data\\Syncora"
                           << "t900.ico" << true;
    QTest::newRow("trailing backslash") << "C:\\Data\\"
                                        << "t900.ico" << true;
    QTest::newRow("name with a folder") << "C:\\Data"
                                        << "..\\x.ico" << false;
    QTest::newRow("name with a slash") << "C:\\Data"
                                       << "a/x.ico" << false;
    QTest::newRow("dot-dot in the folder") << "C:\\Data\\..\\Other"
                                           << "x.ico" << false;
    QTest::newRow("dot-dot with slashes") << "C:/Data/../Other"
                                          << "x.ico" << false;
    QTest::newRow("no name") << "C:\\Data"
                             << "" << false;
    QTest::newRow("no folder") << ""
                               << "x.ico" << false;
}

void TestDeviceIcons::plainPhonePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(SuiteConfiguration::isPlainPhonePath(folder, name), plain);
}

void TestDeviceIcons::demoPhonesHavePictures_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("picture");
    QTest::newRow("ada") << "ada-t900"
                         << "356938035643809"
                         << "T-900" << true;
    QTest::newRow("ben, temporary settings file") << ".unplugged/ben-b20"
                                                  << "356938035643817"
                                                  << "B-20" << true;
    // In this row at least one of the two look-ups has to come back empty, and the test ends there
    // because there is no icon to open.
    QTest::newRow("cleo, unknown to the suite") << ".unplugged/cleo-c30"
                                                << "356938035643825"
                                                << "C-30" << false;
}

void TestDeviceIcons::demoPhonesHavePictures()
{
    QFETCH(QString, folder);
    QFETCH(QString, serial);
    QFETCH(QString, model);
    QFETCH(bool, picture);
    const QString demo = QStringLiteral(DIAGNOVA_SOURCE_DIR "/substitute/demo");
    const QString suite = demo + "/appdata/Syncora/ConfServer";
    const QString phoneFolder = SuiteConfiguration::findDeviceFolder(suite, serial);
    const QString icon = SuiteConfiguration::findIconFileName(suite, "Trovane", model, serial);
    QCOMPARE(!phoneFolder.isEmpty() && !icon.isEmpty(), picture);
    if (!picture)
        return;
    // "C:\Data\Syncora" lies at fs/C/Data/Syncora in the phone's folder.
    QString hostPath = phoneFolder + "\\" + icon;
    // The order counts: ":\" has to become "/" while its backslash is still there, or the colon
    // would stay in the path. "C:\Data\Syncora\x.ico" turns into "C/Data/Syncora/x.ico".
    hostPath.replace(QStringLiteral(":\\"), QStringLiteral("/")).replace('\\', '/');
    QFile file(demo + "/phones/" + folder + "/fs/" + hostPath);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray data = file.readAll();
    // A demo icon has to hold both states, so a file with fewer than six entries would fail here.
    QVERIFY(!DeviceIconDecoder::decodeIcon(data, true).isNull());
    QVERIFY(!DeviceIconDecoder::decodeIcon(data, false).isNull());
}

void TestDeviceIcons::pictureFromThePhone()
{
    start(phoneIcon(pngEntry(picture(Red, Green)), bitmapEntry(picture(Blue, Green))));
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    // Nothing looked up yet: not connected.
    QCOMPARE(provider.currentIcon().toImage(), m_genericOff.toImage());
    // This provider does the look-up within the call, so the result can be checked on the next
    // line without waiting.
    provider.requestUpdate();
    QVERIFY(provider.hasDeviceIcon());
    QVERIFY(provider.isConnected());
    const QImage shown = provider.currentIcon().toImage();
    QCOMPARE(shown.pixel(0, 0), Red);
    QCOMPARE(shown.pixel(0, 1), Green);
    // Every read lock taken for the look-up was given back: a list update goes through (with
    // a lock left on this thread it would wait for ever).
    QSignalSpy updated(m_connector.get(), &CSyncoraConnector::devicesUpdated);
    m_connector->refresh();
    deliver();
    QCOMPARE(updated.count(), 1);
}

void TestDeviceIcons::keepsThePictureWhenUnplugged()
{
    start(phoneIcon(pngEntry(picture(Red, Green)), bitmapEntry(picture(Blue, Green))));
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    provider.update(false);
    QCOMPARE(provider.currentIcon().toImage().pixel(0, 0), Red);
    QVERIFY(m_phones->unplug(Serial));
    // The session notices the unplugging with a delay; refreshing earlier could still list the
    // phone.
    QTRY_COMPARE(m_session->deviceCount(), 0);
    m_connector->refresh();
    deliver();
    // The phone can no longer be read at this point, so the blue picture must have been kept from
    // the first look-up, which has to load both states even though it shows one.
    provider.update(false);
    QVERIFY(!provider.isConnected());
    // The phone's own picture for the not-connected state, not the generic one.
    QCOMPARE(provider.currentIcon().toImage().pixel(0, 0), Blue);
}

void TestDeviceIcons::fiveEntriesGiveNoDevicePicture()
{
    const QByteArray red = pngEntry(picture(Red, Green));
    // The decoder could still take a not-connected picture from entry 4, but the provider accepts
    // the phone's icon only as a pair and uses neither here.
    start(iconFile({red, red, red, red, red}));
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    provider.update(true);
    QVERIFY(!provider.hasDeviceIcon());
    QCOMPARE(provider.currentIcon().toImage().pixel(0, 0), Grey);
}

void TestDeviceIcons::fallbackIconFile()
{
    // No suite files: the file ".ico" in the icon folder stands in for every phone.
    start(QByteArray("not an icon"));
    QVERIFY(QDir(suiteFolder()).removeRecursively());
    const QString icons = m_appData->filePath("icons");
    // Green on top for the connected state differs from both generic pictures, so the pixel below
    // can only come from this file.
    QVERIFY(writeFile(icons + "/.ico",
                      phoneIcon(pngEntry(picture(Green, Red)), pngEntry(picture(Blue, Red)))));
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    provider.setIconDirectory(icons);
    QCOMPARE(provider.iconDirectory(), icons);
    provider.update(true);
    // A picture from the icon folder does not count as the device's own.
    QVERIFY(!provider.hasDeviceIcon());
    QCOMPARE(provider.currentIcon().toImage().pixel(0, 0), Green);

    // An empty folder setting means the working folder.
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process. The pixel is therefore read into a variable
    // and the old folder restored before the comparison, because a failed QCOMPARE returns at once
    // and would leave the later tests in a folder that cleanup() deletes.
    QVERIFY(QDir::setCurrent(icons));
    provider.setIconDirectory(QString());
    const QRgb fromWorkingFolder = provider.currentIcon().toImage().pixel(0, 0);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(fromWorkingFolder, Green);
}

void TestDeviceIcons::genericPictureLast()
{
    start(QByteArray("not an icon"));
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    provider.setIconDirectory(m_appData->filePath("nothing-here"));
    provider.update(true);
    // Being connected does not depend on having a picture: the phone's bytes are no icon and the
    // icon folder does not exist, yet the connected variant of the generic picture is chosen.
    QVERIFY(provider.isConnected());
    QCOMPARE(provider.currentIcon().toImage(), m_genericOn.toImage());
    QCOMPARE(provider.genericPicture(false).toImage(), m_genericOff.toImage());
}

void TestDeviceIcons::asyncProviderHandsOverOnTheGuiThread()
{
    start(phoneIcon(pngEntry(picture(Red, Green)), bitmapEntry(picture(Blue, Green))));
    CDeviceIconAsyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    auto* asInterface = qobject_cast<CDeviceIconProvider*>(&provider);
    // Stops the test here if the cast fails, as the pointer is used at the end.
    QVERIFY(asInterface);
    // Before the thread runs a request is lost.
    provider.requestUpdate();
    QList<QImage> received;
    QList<QThread*> threads;
    // Passing this as the context makes the lambda run on the test object's thread, the GUI
    // thread: a signal emitted on another thread is queued to it. That is also why the two lists
    // need no lock.
    connect(&provider, &CDeviceIconAsyncProvider::iconAvailable, this, [&](QPixmap pixmap) {
        received << pixmap.toImage();
        threads << QThread::currentThread();
    });
    provider.start(QThread::InheritPriority);
    QTRY_VERIFY(provider.isRunning());
    // isRunning() may be true before the thread is ready to take requests, so the request is
    // repeated in each round. The 20 ms wait runs the event loop, without which a queued signal
    // would not arrive. Several pictures may come in, hence first() below.
    QTRY_VERIFY([&] {
        provider.requestUpdate();
        QTest::qWait(20);
        return !received.isEmpty();
    }());
    QCOMPARE(received.first().pixel(0, 0), Red);
    QCOMPARE(threads.first(), QCoreApplication::instance()->thread());
    QCOMPARE(asInterface->currentIcon().toImage().pixel(0, 0), Red);
}

void TestDeviceIcons::plantedSuiteFiles_data()
{
    QTest::addColumn<bool>("perDevice");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("found");

    // A per-device file that cannot be read gives way to the temporary one beside it; a
    // per-model file that cannot be read leaves the generic picture.
    for (const bool perDevice : {true, false}) {
        const char* file = perDevice ? "per-device file" : "per-model file";
        // The test picks its branch by comparing these strings, and its last branch takes whatever
        // is left. A new kind of file needs a name here and a branch there.
        for (const char* plant :
             {"fifo", "link to a fifo", "link to a file", "link to a device", "another user's"})
            QTest::addRow("%s: %s", file, plant) << perDevice << QString::fromLatin1(plant)
                                                 << perDevice;
    }
}

void TestDeviceIcons::plantedSuiteFiles()
{
    QFETCH(bool, perDevice);
    QFETCH(QString, plant);
    QFETCH(bool, found);
    if (plant == QLatin1String("another user's") && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");

    // Starts from a working set of files; the one under test is then removed and replaced, so the
    // planted file is the single difference.
    start(phoneIcon(pngEntry(picture(Red, Green)), bitmapEntry(picture(Blue, Green))));
    QString path = suiteFolder() + "/Conf_CO" + Serial + ".xml";
    QByteArray content = perDeviceFile("File=" + PhoneFolder + "\\phone.conf");
    if (perDevice) {
        // The same content under the temporary name, so that a look-up which passes over the
        // planted file still reaches the phone's folder.
        QVERIFY(writeFile(suiteFolder() + "/ConfSTmp" + Serial + ".xml", content));
    } else {
        // The name contains the maker and the model, which start() learned from the device, so the
        // file is found by its pattern. Exactly one match makes sure that the right file is
        // replaced.
        const QStringList models = QDir(suiteFolder()).entryList({"*;SuiteConf;*"});
        QCOMPARE(models.size(), 1);
        path = suiteFolder() + "/" + models.first();
        content = perModelFile(IconName);
    }
    // Has to come before planting: mkfifo() and link() both fail if the path exists.
    QVERIFY(QFile::remove(path));
    const QByteArray name = QFile::encodeName(path);
    const QString fifo = m_appData->filePath("fifo");
    if (plant == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (plant == QLatin1String("link to a fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, path));
    } else if (plant == QLatin1String("link to a file")) {
        // The file behind the link has the right content, so in the per-model row the picture
        // stays away only if the link itself is refused.
        QVERIFY(writeFile(m_appData->filePath("elsewhere.xml"), content));
        QVERIFY(QFile::link(m_appData->filePath("elsewhere.xml"), path));
    } else if (plant == QLatin1String("link to a device")) {
        // Reading this device never reaches an end, so a look-up that read to the end of the file
        // would not return.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // The suite's folder is open to all users: a file of another user there is not taken.
        QVERIFY(writeFile(path, content));
        // The content is valid and was written first; giving the file away afterwards makes its
        // owner the one thing wrong with it.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(suiteFolder()).constData(), 01777), 0);
    }

    // On a thread of its own, as the icon thread: an open that waited for a FIFO's writer
    // would hold it, and with it the device list's lock, for ever.
    CDeviceIconSyncProvider provider(m_connector.get(), m_genericOn, m_genericOff);
    // Set by the look-up thread and polled here, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread lookUp([&] {
        provider.update(false);
        done = true;
    });
    // A deadline in place of a plain join() turns a look-up that hangs into a failed test after 10
    // seconds.
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QThread::msleep(10);
    // Taken before the waiting open is released below, because the look-up can then finish after
    // all and set done, which would hide the hang.
    const bool finished = done;
    if (!finished) {
        // Let the waiting open go, so that the test can end.
        for (const QByteArray& waiting : {name, QFile::encodeName(fifo)}) {
            // With O_NONBLOCK this open fails at once when no reader has the FIFO open, so it
            // cannot hang itself. If a reader is waiting, it succeeds and lets that reader's open
            // return, and the close then gives it the end of the file. Both paths are tried, as
            // the FIFO may be the planted path or the target of a link.
            const int writer = ::open(waiting.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    // Joined before the next check: a failed QVERIFY2 returns, and destroying a std::thread that
    // is still joinable ends the program. The join also means that the provider is read below
    // without a race.
    lookUp.join();
    QVERIFY2(finished, "the look-up waited on the planted file");
    QCOMPARE(provider.hasDeviceIcon(), found);
    // The list's lock is free again: an update of the list goes through.
    QSignalSpy updated(m_connector.get(), &CSyncoraConnector::devicesUpdated);
    m_connector->refresh();
    deliver();
    QCOMPARE(updated.count(), 1);
}

// Supplies main() with an application object, which the pixmaps and the event delivery need. The
// moc output is included next because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestDeviceIcons)
#include "tst_deviceicons.moc"
