#pragma once

#include "tests/support/cscopedenvironment.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

/** The phones of one test behind whichever middleware library the test runs against: the
 *  substitute with its simulated phones, or the phone library with fake iPhones behind a fake
 *  usbmuxd (a process of the test on a UNIX socket of the test's folder, with a bounded
 *  lifetime, ended by the destructor), or with fake Android phones behind Debian's adb server
 *  (diagnova-fakeadbd, a process of the test with its own server on a private port, likewise
 *  bounded). DIAGNOVA_TEST_PHONES chooses ("substitute", the default, "iphone" or "android");
 *  CTest runs the device tests once with each. Create it before the middleware is
 *  initialised, as CSimulatedPhones. */
class CPhoneRig
{
public:
    enum Kind
    {
        Simulated,
        FakeIPhones,
        FakeAndroidPhones
    };

    /** The kind DIAGNOVA_TEST_PHONES asks for. */
    static Kind kindFromEnvironment();

    explicit CPhoneRig(Kind kind = kindFromEnvironment());
    ~CPhoneRig();
    CPhoneRig(const CPhoneRig&) = delete;
    CPhoneRig& operator=(const CPhoneRig&) = delete;

    bool isValid() const { return m_valid; }
    Kind kind() const { return m_kind; }
    bool isIPhone() const { return m_kind == FakeIPhones; }
    /** Whether the phones have their one USB connection only (real phones: iPhones, Android). */
    bool isUsbOnly() const { return m_kind != Simulated; }
    /** The middleware library of this kind of phone. */
    QString library() const;
    QString scratchPath() const { return m_phones.scratchPath(); }
    CSimulatedPhones& simulated() { return m_phones; }

    /** Whether a phone of this kind can have \a connections ("usb, 1001", ...): a real phone
     *  has exactly one, on USB. */
    bool canHave(const QStringList& connections) const;
    /** Plugs the phone \a serial with \a connections, or changes its connections; false when
     *  it cannot have them. */
    bool plug(const QString& serial, const QStringList& connections);
    bool unplug(const QString& serial);
    /** Writes \a data as the phone file \a devicePath; on a real phone only below
     *  "C:\Data\Diagnova" (the companion's Documents folder). */
    bool writeFile(const QString& serial, const QString& devicePath, const QByteArray& data);
    /** The package \a name installed on the phone; null when none is. */
    QByteArray installedPackage(const QString& serial, const QString& name) const;

    /** What the device list says of a phone plugged by plug(). */
    QString friendlyName(const QString& serial) const;
    QString manufacturer() const;
    QString model() const;
    QString description() const;

    /** The phone library's serial number for the fake Android phone \a serial while it does
     *  not answer getprop (unauthorised, offline): the adb server's name for it, "HOST_PORT". */
    QString androidTransport(const QString& serial) const;
    /** A command to the fake usbmuxd or the fake adbd; true when it answered "ok". */
    bool fake(const QString& command);
    /** Makes the registry stand-in name \a library. */
    bool setLibrary(const QString& library) { return m_phones.setLibrary(library); }

    /** The phone library. */
    static QString phoneLibrary();

private:
    bool startFake();
    bool startFakeAndroid();
    QString fakeRoot() const;

    Kind m_kind;
    CSimulatedPhones m_phones;
    CScopedEnvironment m_environment;
    std::unique_ptr<QProcess> m_fake;
    bool m_valid = false;
};
