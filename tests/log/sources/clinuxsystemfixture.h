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
    CLinuxSystemFixture();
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
