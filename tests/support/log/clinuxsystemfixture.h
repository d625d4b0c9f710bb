#pragma once

#include "log/sources/pc/linux/csystemroot.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/platform/cfixtureudevdatabase.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/** A prepared Linux system for the PC log: a folder that stands for its root, a udev database
 *  read from text, and the process environment of its user, all put in place for the life of
 *  the object. Paths are given as the system names them ("/etc/os-release"). */
class CLinuxSystemFixture
{
public:
    /** The root folder is a new folder of the temporary folder whose name begins with
     *  \a folderName (the program's name when empty). */
    explicit CLinuxSystemFixture(const QString& folderName = QString());
    ~CLinuxSystemFixture();
    CLinuxSystemFixture(const CLinuxSystemFixture&) = delete;
    CLinuxSystemFixture& operator=(const CLinuxSystemFixture&) = delete;

    bool isValid() const { return m_valid; }
    /** The folder standing for "/". */
    QString root() const { return m_root; }
    /** Where \a systemPath lies in the folder. */
    QString filePath(const QString& systemPath) const { return m_root + systemPath; }

    /** Writes \a text to \a systemPath, making its folders; false on failure. */
    bool write(const QString& systemPath, const QByteArray& text);
    /** Makes \a systemPath a symbolic link to \a target (as written, relative or not). */
    bool link(const QString& systemPath, const QString& target);
    bool makeFolder(const QString& systemPath);
    bool remove(const QString& systemPath);
    /** Makes \a systemPath a FIFO. */
    bool makeFifo(const QString& systemPath);

    CFixtureUdevDatabase& udev() { return m_udev; }
    CScopedEnvironment& environment() { return m_environment; }

    /** Makes it a laptop with Debian 12 (tests/data/linuxroot): an iPhone, an Android phone
     *  with USB debugging, a Bluetooth adapter whose radio software switched off and one that
     *  BlueZ does not know, a device no database knows, the package database, udev rules, a
     *  running usbmuxd and adb server, the substitute named by the registry stand-in with two
     *  simulated phones, and its user's environment. False when a file cannot be made. */
    bool prepareLaptop();
    /** The laptop's home folder, library and phones folder, as the system names them. */
    static QString laptopHome();
    static QString laptopLibrary();
    static QString laptopPhonesFolder();
    /** Where the system bus listens, as the system names it. */
    static QString busSocket();

    /** The variables the PC log reads, cleared, so that the test's own environment does not
     *  show. */
    void clearEnvironment();

private:
    QTemporaryDir m_dir;
    QString m_root;
    CFixtureUdevDatabase m_udev;
    std::unique_ptr<CSystemRoot> m_system;
    CScopedEnvironment m_environment;
    bool m_valid = false;
};
