/*
 * Checks the pictures, fonts and package embedded in the program against the source tree. The
 * graphics table, read from the source folder at run time, is the reference for two tests: one
 * decodes each listed picture from the resources and compares its size, the other searches the
 * program's sources for picture names and looks them up in the table. Together they tie a name in
 * the code to a picture that loads. The remaining tests look at the splash picture's transparency
 * and at the embedded fonts and package.
 */
#include "resources/resourcelist.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString sourceDir = QStringLiteral(DIAGNOVA_SOURCE_DIR);

// name -> size, from the table the pictures are painted from
QHash<QString, QSize> graphicsTable()
{
    // Stays empty if the file cannot be opened; the callers' checks then fail, not this function.
    QHash<QString, QSize> table;
    QFile file(sourceDir + QStringLiteral("/resources/graphics/graphics.table"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    // A row "btn_ok_up 80 24 x" gives btn_ok_up with 80 x 24; the fourth word must be there but is
    // not kept. Lines of another form are passed over silently.
    const QRegularExpression row(QStringLiteral("^([a-z0-9_]+)\\s+(\\d+)\\s+(\\d+)\\s+\\S+$"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            table.insert(m.captured(1), QSize(m.captured(2).toInt(), m.captured(3).toInt()));
    }
    return table;
}

// Every source file of the program (not the tests, not the tools).
QStringList programSources()
{
    QStringList files;
    // A new source folder has to be added here, or the pictures its code names go unchecked.
    for (const char* dir : {"app", "log", "device", "install", "ui", "twin", "platform"}) {
        QDirIterator it(sourceDir + QLatin1Char('/') + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPictureHasItsSize()
    {
        const QHash<QString, QSize> table = graphicsTable();
        // Guards the loop below, which would pass on an empty table or one whose rows no longer
        // match the pattern.
        QVERIFY(table.size() >= 99);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QString path = QStringLiteral(":/graphics/") + it.key() + QStringLiteral(".png");
            QImageReader reader(path);
            QVERIFY2(reader.canRead(), qPrintable(path));
            QCOMPARE(reader.size(), it.value());
            // The size can come from the header alone; only this full read shows that the pixel
            // data decodes.
            QVERIFY2(!reader.read().isNull(), qPrintable(path));
        }
    }

    void everyPictureTheCodeNamesExists()
    {
        const QHash<QString, QSize> table = graphicsTable();
        // Full paths, and pixmap-button names whose three states are built from the name.
        const QRegularExpression path(QStringLiteral(":/graphics/([a-z0-9_]+)\\.png"));
        // Any quoted text of this form counts as a button: "btn_ok" needs btn_ok_up, btn_ok_over
        // and btn_ok_down in the table.
        const QRegularExpression buttonName(QStringLiteral("\"(btn_[a-z0-9_]+)\""));
        // The quote must stand right before the name, so a full ":/graphics/" path is not counted
        // a second time.
        const QRegularExpression bareName(QStringLiteral("\"([a-z0-9_]+)\\.png\""));
        int found = 0;
        for (const QString& file : programSources()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
            const QString text = QString::fromUtf8(f.readAll());
            for (const QRegularExpression* re : {&path, &bareName}) {
                for (const QRegularExpressionMatch& m : re->globalMatch(text)) {
                    ++found;
                    QVERIFY2(table.contains(m.captured(1)),
                             qPrintable(file + QStringLiteral(": ") + m.captured(0)));
                }
            }
            for (const QRegularExpressionMatch& m : buttonName.globalMatch(text)) {
                for (const char* state : {"_up", "_over", "_down"})
                    QVERIFY2(table.contains(m.captured(1) + QLatin1String(state)),
                             qPrintable(file + QStringLiteral(": ") + m.captured(1)));
            }
        }
        // Fails if the two .png patterns match nothing at all, which would otherwise look like
        // success. Button names do not count here.
        QVERIFY(found > 0);
    }

    void splashIsShaped()
    {
        const QImage splash(QStringLiteral(":/graphics/splash.png"));
        QCOMPARE(splash.size(), QSize(444, 240));
        QVERIFY(splash.hasAlphaChannel());
        int transparent = 0;
        for (int y = 0; y < splash.height(); ++y)
            for (int x = 0; x < splash.width(); ++x)
                transparent += qAlpha(splash.pixel(x, y)) == 0;
        // Not a rectangle: a real part of it is see-through, most of it is not.
        QVERIFY(transparent > 1000);
        // For 444 x 240 the limit is 106560 / 3 = 35520 pixels. Only fully transparent ones were
        // counted, not half-transparent edges.
        QVERIFY(transparent < splash.width() * splash.height() / 3);
    }

    void fontsAndPackageAreEmbedded()
    {
        for (const QString& font : DiagnovaResources::fontFiles()) {
            // The expected bytes below are given with their length because they begin with a zero,
            // at which a plain C string would end.
            QFile file(QStringLiteral(":/fonts/") + font);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(font));
            // TrueType files begin with version 1.0
            QCOMPARE(file.read(4), QByteArray("\x00\x01\x00\x00", 4));
        }
        QFile sis(DiagnovaResources::sisPackagePath());
        QVERIFY(sis.open(QIODevice::ReadOnly));
        QVERIFY(sis.size() > 0);
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
