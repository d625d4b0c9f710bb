#pragma once

#include "middleware/api/middlewareapi.h"

#include <QMap>
#include <QString>

#include <memory>

/** A middleware library made with the provider, loaded on its own (dlopen) and driven through
 *  its exported functions as the program's binding drives them: the device list with the
 *  device information, a file read through a fresh file system, an installation. For the
 *  tests of the phone backends. */
class CProviderLibrary
{
public:
    struct Record
    {
        QString serial;
        QString friendlyName;
        QString manufacturer;
        QString model;
        QString description;
        std::uint32_t media = 0;
    };

    explicit CProviderLibrary(const QString& path);
    ~CProviderLibrary();
    CProviderLibrary(const CProviderLibrary&) = delete;
    CProviderLibrary& operator=(const CProviderLibrary&) = delete;

    bool isLoaded() const { return m_handle; }
    QString loadError() const { return m_error; }

    /** DMAPI and FSAPI initialised and a device manager open. */
    bool start();
    void finish();

    /** The listed phones by serial number; empty when the list cannot be read. */
    QMap<QString, Record> records();
    MwResult refresh();
    MwResult registerNotify(IDMAPIDeviceNotify* notify, bool on);

    /** Reads the phone path \a path (folder and name split at its last backslash) through a
     *  file system opened for \a serial; \a progress, when given, is registered meanwhile and
     *  may cancel through cancelFunction(). */
    MwResult read(const QString& serial, const QString& path, QByteArray& data,
                  IFSAPINotify* progress = nullptr);
    /** Installs the PC file \a file on the phone \a serial. */
    MwResult install(const QString& serial, const QString& file, IFSAPINotify* progress = nullptr);

    /** The library's CONACancel, and the file system a read or install runs on now. */
    MwResult (*cancelFunction() const)(MwHandle);
    MwHandle currentFileSystem() const { return m_fileSystem; }

    int openHandles() const;
    int outstandingAllocations() const;

private:
    template <typename Function>
    Function* function(const char* name) const;
    MwResult openFileSystem(const QString& serial, IFSAPINotify* progress);
    void closeFileSystem(IFSAPINotify* progress);

    void* m_handle = nullptr;
    QString m_error;
    MwHandle m_deviceManager = 0;
    MwHandle m_fileSystem = 0;
};
