/*
 * Sets up the phones a test works with and steers them through one interface, whichever kind was
 * chosen. The constructor points the substitute registry at the phone library and starts a helper
 * process for the two fake kinds, while simulated phones are left to m_phones. From then on a call
 * either goes to m_phones or becomes files below fakeRoot() plus one-line commands to the helper,
 * each answered by one line. The helper's folders and the environment variables that lead the
 * library to it all hang on the scratch folder of m_phones. Check isValid() before use, since a
 * failed start shows only there.
 */
#include "tests/support/phones/cphonerig.h"

#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Longer than any test, shorter than CTest's time-out: the fake never outlives a test run.
constexpr int FakeLifetimeSeconds = 300;

// "usb, 1001" -> 1001 for an iPhone's only connection; 0 for anything else.
quint32 usbDeviceId(const QStringList& connections)
{
    // Two connections give 0 even if one of them is USB. A number too large for 32 bits gives 0 as
    // well, because toUInt() returns 0 on overflow, so 0 can't serve as a real device number.
    if (connections.size() != 1)
        return 0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^\\s*usb\\s*,\\s*(\\d+)\\s*$"))
            .match(connections.first());
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

// The closing backslash belongs to the prefix: it keeps "C:\Data\DiagnovaOld\a.txt" out, and
// cutting off LogFolder.size() characters leaves a path that is relative.
const QString LogFolder = QStringLiteral("C:\\Data\\Diagnova\\");

} // namespace

CPhoneRig::Kind CPhoneRig::kindFromEnvironment()
{
    // The comparison is exact, so an unset variable, "iPhone" with a capital or a mistyped word
    // all end in Simulated.
    const QString kind = qEnvironmentVariable("DIAGNOVA_TEST_PHONES");
    if (kind == QLatin1String("iphone"))
        return FakeIPhones;
    return kind == QLatin1String("android") ? FakeAndroidPhones : Simulated;
}

CPhoneRig::CPhoneRig(Kind kind)
    : m_kind(kind)
{
    // The && chains stop at the first failure: no process is started without a scratch folder or
    // when the library couldn't be set. For simulated phones the folder alone decides.
    m_valid = m_phones.isValid();
    if (m_kind == FakeIPhones)
        m_valid = m_valid && m_phones.setLibrary(phoneLibrary()) && startFake();
    if (m_kind == FakeAndroidPhones)
        m_valid = m_valid && m_phones.setLibrary(phoneLibrary()) && startFakeAndroid();
}

CPhoneRig::~CPhoneRig()
{
    // m_fake may be set even if the start failed half way, so the process is ended here whatever
    // m_valid says. It is asked first, then killed after five seconds; the last wait collects a
    // killed process, as QProcess must not be destroyed while its process runs.
    if (m_fake) {
        m_fake->write("quit\n");
        m_fake->closeWriteChannel();
        if (!m_fake->waitForFinished(5000))
            m_fake->kill();
        m_fake->waitForFinished(5000);
    }
}

QString CPhoneRig::phoneLibrary()
{
    // The path is a macro fixed when the tests are built, so it is known without a rig.
    return QStringLiteral(DIAGNOVA_PHONE_LIBRARY);
}

QString CPhoneRig::library() const
{
    return m_kind == Simulated ? CSimulatedPhones::substituteLibrary() : phoneLibrary();
}

QString CPhoneRig::fakeRoot() const
{
    // The Android phones lie one level deeper because their helper is given the "android" folder
    // as its own and keeps fakeadbd.env beside "phones". Each phone is a subfolder named by its
    // serial.
    return scratchPath() +
           (m_kind == FakeAndroidPhones ? QStringLiteral("/android/phones") : QStringLiteral("/iphones"));
}

bool CPhoneRig::startFake()
{
    const QString socket = scratchPath() + QStringLiteral("/usbmuxd");
    if (!QDir().mkpath(fakeRoot()))
        return false;
    m_fake = std::make_unique<QProcess>();
    // Error output goes straight to the test's own, which leaves standard output to the answers
    // that are read line by line.
    m_fake->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fake->start(QStringLiteral(DIAGNOVA_FAKE_USBMUXD),
                  {QStringLiteral("--socket"), socket, QStringLiteral("--root"), fakeRoot(),
                   QStringLiteral("--lifetime"), QString::number(FakeLifetimeSeconds)});
    if (!m_fake->waitForStarted(5000))
        return false;
    // Output can arrive in pieces, so waiting goes on until a whole line is there. The five
    // seconds count anew for each piece, and a helper that exits early ends the wait with false.
    while (!m_fake->canReadLine()) {
        if (!m_fake->waitForReadyRead(5000))
            return false;
    }
    if (m_fake->readLine().trimmed() != "ready")
        return false;
    // libusbmuxd talks to this socket instead of the system's usbmuxd.
    m_environment.set("USBMUXD_SOCKET_ADDRESS", "UNIX:" + QFile::encodeName(socket));
    // The variable is set only after "ready", so the library isn't directed to a socket nobody
    // listens on yet.
    return true;
}

bool CPhoneRig::startFakeAndroid()
{
    // The helper gets the parent of fakeRoot(), not fakeRoot() itself as in startFake().
    const QString dir = scratchPath() + QStringLiteral("/android");
    if (!QDir().mkpath(fakeRoot()))
        return false;
    m_fake = std::make_unique<QProcess>();
    m_fake->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fake->start(QStringLiteral(DIAGNOVA_FAKE_ADBD),
                  {QStringLiteral("run"), QStringLiteral("--dir"), dir, QStringLiteral("--lifetime"),
                   QString::number(FakeLifetimeSeconds)});
    if (!m_fake->waitForStarted(5000))
        return false;
    // As in startFake(), but with fifteen seconds for each wait, since an adb server has to come
    // up as well.
    while (!m_fake->canReadLine()) {
        if (!m_fake->waitForReadyRead(15000))
            return false;
    }
    if (m_fake->readLine().trimmed() != "ready")
        return false;
    // Read only after "ready". The port has to be the first line: "ANDROID_ADB_SERVER_PORT=6001"
    // yields "6001", and any other first line makes the start fail.
    QFile environment(dir + QStringLiteral("/fakeadbd.env"));
    if (!environment.open(QIODevice::ReadOnly))
        return false;
    const QByteArray port = environment.readLine().trimmed();
    if (!port.startsWith("ANDROID_ADB_SERVER_PORT="))
        return false;
    // The phone library's adb backend talks to the fake's server, and never starts one; its
    // iPhone backend waits for a usbmuxd that never comes.
    m_environment.set("ANDROID_ADB_SERVER_PORT", port.mid(port.indexOf('=') + 1));
    m_environment.set("DIAGNOVA_ADB", QByteArray());
    // A phone that keeps silent is given up soon.
    m_environment.set("DIAGNOVA_ADB_SILENCE_MS", "500");
    m_environment.set("USBMUXD_SOCKET_ADDRESS",
                      "UNIX:" + QFile::encodeName(scratchPath() + QStringLiteral("/no-usbmuxd")));
    return true;
}

// The file is read afresh on each call, so phones plugged since the start are found. The line
// "phone.A1=localhost:6001" gives "localhost_6001" for serial A1; a null string means no such line
// or no file.
QString CPhoneRig::androidTransport(const QString& serial) const
{
    QFile environment(scratchPath() + QStringLiteral("/android/fakeadbd.env"));
    if (!environment.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : environment.readAll().split('\n')) {
        // The '=' is part of the prefix, so that serial A1 doesn't match the line of A10.
        if (line.startsWith(QByteArray("phone." + serial.toUtf8() + '=')))
            return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).replace(u':', u'_');
    }
    return QString();
}

// One command line out, one answer line in. The command must not contain a line break, or the
// answers would fall out of step with the commands. With simulated phones there is no process and
// the result is false.
bool CPhoneRig::fake(const QString& command)
{
    if (!m_fake)
        return false;
    m_fake->write(command.toUtf8() + '\n');
    while (!m_fake->canReadLine()) {
        if (!m_fake->waitForReadyRead(15000))
            return false;
    }
    // Reading the answer also takes it out of the buffer, so the next command doesn't mistake it
    // for its own.
    const QByteArray answer = m_fake->readLine().trimmed();
    if (answer != "ok")
        qWarning("fake usbmuxd: %s: %s", qPrintable(command), answer.constData());
    return answer == "ok";
}

bool CPhoneRig::canHave(const QStringList& connections) const
{
    return m_kind == Simulated || usbDeviceId(connections) != 0;
}

bool CPhoneRig::plug(const QString& serial, const QStringList& connections)
{
    if (m_kind == Simulated)
        return m_phones.plug(serial, CSimulatedPhones::description(serial, connections));
    // Checked before anything is sent, so a refused call leaves a phone that is already plugged as
    // it was. For Android the number only has to be valid; it isn't passed on.
    const quint32 id = usbDeviceId(connections);
    if (!id)
        return false;
    if (m_kind == FakeAndroidPhones) {
        // A phone with USB debugging allowed; plugged again when it is already there.
        const QString folder = fakeRoot() + QLatin1Char('/') + serial;
        // The answer is ignored, because the phone may not be plugged yet; the "plug" at the end
        // decides the result.
        fake(QStringLiteral("unplug ") + serial);
        // The files come before the "plug" command, so that the phone is complete when the helper
        // is told of it, and a failed write keeps it unplugged. The leading :: picks the helper
        // from testfiles.h over the member writeFile(). Manufacturer, model and device name must
        // agree with manufacturer(), model() and friendlyName().
        return QDir().mkpath(folder + QStringLiteral("/fs/sdcard/Documents")) &&
               ::writeFile(folder + QStringLiteral("/phone.conf"), "mode = device\n") &&
               ::writeFile(folder + QStringLiteral("/props"),
                           "ro.product.manufacturer=Google\nro.product.model=Pixel 7\n"
                           "ro.product.name=panther\nro.product.device=panther\n"
                           "ro.serialno=" + serial.toUtf8() +
                               "\nro.build.version.release=14\n") &&
               ::writeFile(folder + QStringLiteral("/settings"),
                           "device_name=" + friendlyName(serial).toUtf8() + '\n') &&
               fake(QStringLiteral("plug ") + serial);
    }
    // A changed connection is a new usbmuxd number: the phone is plugged in again.
    fake(QStringLiteral("unplug ") + serial);
    // For serial A1 and "usb, 1001" this sends "plug A1 DeviceID=1001".
    return fake(QStringLiteral("plug %1 DeviceID=%2").arg(serial).arg(id));
}

bool CPhoneRig::unplug(const QString& serial)
{
    if (m_kind == Simulated)
        return m_phones.unplug(serial);
    return fake(QStringLiteral("unplug ") + serial);
}

bool CPhoneRig::writeFile(const QString& serial, const QString& devicePath, const QByteArray& data)
{
    if (m_kind == Simulated)
        return m_phones.writeFile(serial, devicePath, data);
    // The folder matches in any case, but the rest of the path keeps its case in the file written.
    if (!devicePath.startsWith(LogFolder, Qt::CaseInsensitive))
        return false;
    QString relative = devicePath.mid(LogFolder.size());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString documents = m_kind == FakeAndroidPhones
                                  ? QStringLiteral("/fs/sdcard/Documents/Diagnova/")
                                  : QStringLiteral("/Documents/");
    // For serial A1, "C:\Data\Diagnova\logs\a.txt" becomes "A1/Documents/logs/a.txt" below
    // fakeRoot() for an iPhone and "A1/fs/sdcard/Documents/Diagnova/logs/a.txt" for Android.
    // Missing folders are made, and no command is sent, so the phone needn't be plugged.
    const QString path = fakeRoot() + QLatin1Char('/') + serial + documents + relative;
    return QDir().mkpath(QFileInfo(path).absolutePath()) && ::writeFile(path, data);
}

QByteArray CPhoneRig::installedPackage(const QString& serial, const QString& name) const
{
    // The two fakes spell the folder differently, "installed" and "Installed", which matters on a
    // file system that tells case apart.
    const QString path =
        m_kind == Simulated
            ? m_phones.filePath(serial, QStringLiteral("C:\\Data\\Installs\\") + name)
        : m_kind == FakeAndroidPhones
            ? fakeRoot() + QLatin1Char('/') + serial + QStringLiteral("/installed/") + name
            : fakeRoot() + QLatin1Char('/') + serial + QStringLiteral("/Installed/") + name;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString CPhoneRig::friendlyName(const QString& serial) const
{
    // plug() writes this same text into the Android phone's settings, as "device_name=Phone A1"
    // for serial A1.
    return QStringLiteral("Phone ") + serial;
}

QString CPhoneRig::manufacturer() const
{
    // Without a default label a compiler can warn when a new Kind isn't handled here; the return
    // after the switch serves values outside the enum.
    switch (m_kind) {
    case Simulated:
        return QStringLiteral("Trovane");
    case FakeIPhones:
        return QStringLiteral("Apple");
    case FakeAndroidPhones:
        return QStringLiteral("Google");
    }
    return QString();
}

QString CPhoneRig::model() const
{
    switch (m_kind) {
    case Simulated:
        return QStringLiteral("T-900");
    case FakeIPhones:
        return QStringLiteral("iPhone12,1");
    case FakeAndroidPhones:
        return QStringLiteral("Pixel 7");
    }
    return QString();
}

QString CPhoneRig::description() const
{
    // Not simply manufacturer() and model() joined: the iPhone's text also carries its iOS
    // version.
    switch (m_kind) {
    case Simulated:
        return QStringLiteral("Trovane T-900");
    case FakeIPhones:
        return QStringLiteral("Apple iPhone12,1, iOS 16.5");
    case FakeAndroidPhones:
        return QStringLiteral("Google Pixel 7");
    }
    return QString();
}
