/*
 * Loads a provider library at run time and drives it through its exported C functions, each looked
 * up by name at the moment of the call. A loaded library needs start() before the device calls and
 * finish() after them, as they share the device manager handle. File work opens a file system for
 * one serial, runs one operation and closes it again, with a single member holding that handle.
 * Results other than MwOk are passed back to the caller or end the step early.
 */
#include "tests/support/android/cproviderlibrary.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// Copies the text, so the result stays valid after the library frees its structure; null gives a
// null QString.
QString fromWide(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

CProviderLibrary::CProviderLibrary(const QString& path)
{
    // RTLD_NOW makes unresolved symbols fail here, where dlerror() can explain them, rather than
    // at a later call. RTLD_LOCAL keeps the library's symbols from resolving references in
    // libraries loaded afterwards.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QString::fromLocal8Bit(dlerror());
    }
}

CProviderLibrary::~CProviderLibrary()
{
    if (m_handle) {
        dlclose(m_handle);
    }
}

// Callers pass decltype of the declared API function, which supplies the signature without linking
// to it. The name string has to match that type, because the cast checks nothing. The library must
// be loaded and export the name, since the callers use the pointer at once.
template <typename Function>
Function* CProviderLibrary::function(const char* name) const
{
    return reinterpret_cast<Function*>(dlsym(m_handle, name));
}

// The && chain fixes the order and stops at the first failure, so the device manager is opened
// only after both APIs are initialized.
bool CProviderLibrary::start()
{
    return function<decltype(DMAPI_Initialize)>("DMAPI_Initialize")(MwApiVersion, nullptr) ==
               MwOk &&
           function<decltype(FSAPI_Initialize)>("FSAPI_Initialize")(MwApiVersion, nullptr) ==
               MwOk &&
           function<decltype(CONAOpenDM)>("CONAOpenDM")(&m_deviceManager) == MwOk;
}

// Undoes start() in reverse order, closing the device manager while both APIs are still
// initialized.
void CProviderLibrary::finish()
{
    function<decltype(CONACloseDM)>("CONACloseDM")(m_deviceManager);
    m_deviceManager = 0;
    function<decltype(FSAPI_Terminate)>("FSAPI_Terminate")(nullptr);
    function<decltype(DMAPI_Terminate)>("DMAPI_Terminate")(nullptr);
}

// A failure of either list call gives an empty map, which looks the same as no devices.
QMap<QString, CProviderLibrary::Record> CProviderLibrary::records()
{
    QMap<QString, Record> result;
    std::uint32_t count = 0;
    if (function<decltype(CONAGetDeviceCount)>("CONAGetDeviceCount")(m_deviceManager, &count)) {
        return result;
    }
    std::vector<MwDevice> devices(count);
    if (function<decltype(CONAGetDevices)>("CONAGetDevices")(m_deviceManager, &count,
                                                            devices.data())) {
        return result;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Record record;
        record.serial = fromWide(devices[i].serialNumber);
        record.friendlyName = fromWide(devices[i].friendlyName);
        record.manufacturer = fromWide(devices[i].manufacturer);
        record.model = fromWide(devices[i].model);
        // Only the first connection is looked at; 0 stands for a device without connections.
        record.media = devices[i].connectionCount ? devices[i].connections[0].media : 0;
        // A device whose details cannot be read is still listed, with an empty description.
        MwDeviceInfo* info = nullptr;
        if (function<decltype(CONAGetDeviceInfo)>("CONAGetDeviceInfo")(
                m_deviceManager, devices[i].serialNumber, MwDeviceInfoGeneral, &info) == MwOk) {
            record.description = fromWide(info->description);
            function<decltype(CONAFreeDeviceInfoStructure)>("CONAFreeDeviceInfoStructure")(
                MwDeviceInfoGeneral, info);
        }
        // The serial is the key, so a later device with the same serial replaces the earlier one.
        result.insert(record.serial, record);
    }
    // Frees what the library attached to the entries, while the array itself belongs to the
    // vector. The records hold their own copies of the strings by now.
    function<decltype(CONAFreeDeviceStructure)>("CONAFreeDeviceStructure")(count, devices.data());
    return result;
}

MwResult CProviderLibrary::refresh()
{
    return function<decltype(CONARefreshDeviceList)>("CONARefreshDeviceList")(m_deviceManager, 0);
}

// Uses the device manager handle, so both registering and unregistering belong between start() and
// finish().
MwResult CProviderLibrary::registerNotify(IDMAPIDeviceNotify* notify, bool on)
{
    return function<decltype(CONARegisterDMNotifyIF)>("CONARegisterDMNotifyIF")(
        m_deviceManager, on ? MwRegister : MwUnregister, notify);
}

// Overwrites the one file system handle, so an earlier one must be closed first. Progress is
// registered only after a successful open, because registering needs the new handle.
MwResult CProviderLibrary::openFileSystem(const QString& serial, IFSAPINotify* progress)
{
    std::uint32_t media = MwMediaAny;
    std::uint32_t deviceId = 0;
    const std::u16string wide = serial.toStdU16String();
    const MwResult result =
        function<decltype(CONAOpenFS)>("CONAOpenFS")(wide.c_str(), &media, &m_fileSystem, &deviceId);
    if (!result && progress) {
        function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(m_fileSystem,
                                                                            MwRegister, progress);
    }
    return result;
}

// Takes the same progress pointer as openFileSystem() and unregisters it first, while the handle
// is still open.
void CProviderLibrary::closeFileSystem(IFSAPINotify* progress)
{
    if (progress) {
        function<decltype(CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF")(
            m_fileSystem, MwUnregister, progress);
    }
    function<decltype(CONACloseFS)>("CONACloseFS")(m_fileSystem);
    m_fileSystem = 0;
}

MwResult CProviderLibrary::read(const QString& serial, const QString& path, QByteArray& data,
                                IFSAPINotify* progress)
{
    data.clear();
    MwResult result = openFileSystem(serial, progress);
    if (result) {
        return result;
    }
    // The last backslash separates folder and name: "E:\Music\a.mp3" becomes "E:\Music" and
    // "a.mp3".
    const qsizetype split = path.lastIndexOf(QLatin1Char('\\'));
    const std::u16string folder = path.left(split).toStdU16String();
    std::u16string name = path.mid(split + 1).toStdU16String();
    result = function<decltype(CONASetCurrentFolder)>("CONASetCurrentFolder")(m_fileSystem,
                                                                              folder.c_str());
    if (!result) {
        MwFileInfo info{};
        // The structure borrows the buffer of the local string, which therefore has to outlive the
        // read.
        info.name = name.data();
        std::uint8_t* bytes = nullptr;
        result = function<decltype(CONAReadFile)>("CONAReadFile")(m_fileSystem, &info, &bytes, 0,
                                                                  nullptr);
        if (!result) {
            // QByteArray makes its own copy, so the library's buffer can be released right after.
            data = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(info.size));
            function<decltype(CONAFreeFileDataMemory)>("CONAFreeFileDataMemory")(bytes);
        }
        // The name belongs to the local string, so it is taken out before the library frees the
        // structure's contents.
        info.name = nullptr;
        function<decltype(CONAFreeFileInfoStructure)>("CONAFreeFileInfoStructure")(&info);
    }
    // Reached after a failed folder change or read too, so each successful open is closed; the
    // result returned is that of the failed step, not of the close.
    closeFileSystem(progress);
    return result;
}

MwResult CProviderLibrary::install(const QString& serial, const QString& file,
                                   IFSAPINotify* progress)
{
    MwResult result = openFileSystem(serial, progress);
    if (result) {
        return result;
    }
    // The host path is handed over in two parts: "/tmp/a.apk" gives the name "a.apk" and the
    // folder "/tmp". Both strings are locals that stay alive through the call, as the library gets
    // bare pointers to them.
    const std::u16string name = QFileInfo(file).fileName().toStdU16String();
    const std::u16string folder = QDir::toNativeSeparators(QFileInfo(file).path()).toStdU16String();
    const char16_t* names[] = {name.c_str()};
    result = function<decltype(CONAInstallApplication)>("CONAInstallApplication")(
        m_fileSystem, 1, names, MwInstallOptions, folder.c_str(), nullptr);
    closeFileSystem(progress);
    return result;
}

// Hands out the bare function pointer, so a caller can cancel without this object; it is valid
// only while the library stays loaded.
MwResult (*CProviderLibrary::cancelFunction() const)(MwHandle)
{
    return function<decltype(CONACancel)>("CONACancel");
}

int CProviderLibrary::openHandles() const
{
    // The signature is written out by hand here, so it must be kept in step with the library's
    // export.
    return function<std::int32_t()>("DiagnovaProvider_OpenHandles")();
}

int CProviderLibrary::outstandingAllocations() const
{
    return function<std::int32_t()>("DiagnovaProvider_OutstandingAllocations")();
}
