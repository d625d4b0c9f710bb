#pragma once

#include <QString>

namespace Platform {
class IUdevDatabase;
}

/** The Linux system the PC log describes: the folder its files stand in ("/" for the running
 *  system, a prepared tree in tests) and the udev database that knows its devices. Every
 *  reader of system files (os-release, the package database, /proc, /sys, udev rules) takes
 *  its paths from here.
 *
 *  The one in use is set once before a retrieval and read from the retrieval thread; the
 *  object set must outlive its use. */
class CSystemRoot
{
public:
    /** The running system: "/" and libudev. */
    CSystemRoot();
    /** The tree at \a root with the devices of \a udev (not owned). */
    CSystemRoot(const QString& root, Platform::IUdevDatabase* udev);

    /** The root folder, "/" for the running system. */
    QString root() const { return m_root; }
    /** Where the file \a systemPath (absolute, as the system names it) lies. */
    QString filePath(const QString& systemPath) const;
    /** The name the system gives the file at \a filePath below the root; empty when it lies
     *  outside. */
    QString systemPath(const QString& filePath) const;
    Platform::IUdevDatabase& udev() const { return *m_udev; }

    /** The system the PC log describes now. */
    static const CSystemRoot& current();
    /** Puts \a system (not owned) in place of the running one; null returns to it. For
     *  tests. */
    static void setCurrent(const CSystemRoot* system);

private:
    QString m_root;
    Platform::IUdevDatabase* m_udev;
};
