/*
 * Carries out requests to an adb server, each over a local connection object that lives as long as
 * the call. openHost() applies the silence limit and cancel flag and connects; openDevice() builds
 * on it and switches the connection to one phone. serverVersion() and devices() go through
 * hostQuery(), while stat(), pull() and push() run a sync session on a phone's connection.
 * install() is put together from push() and shell(), so its steps use separate connections. The
 * first step that fails ends a call with its status, except that install() still tries to remove
 * the pushed package when the package manager's command fails.
 */
#include "phonelib/android/cadbclient.h"

#include "phonelib/android/cadbhostconnection.h"
#include "phonelib/android/cadbinstalloutcome.h"

#include <fstream>

namespace {

// The package manager's answer and rm's: a few lines.
constexpr std::size_t MaxInstallOutput = 64 * 1024;

// Makes the text one word for the phone's shell, in which nothing is expanded. A single quote
// cannot stand inside single quotes, so it closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CAdbStatus readLocalFile(const std::string& path, std::size_t limit,
                         std::vector<std::uint8_t>& data)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return CAdbStatus(CAdbStatus::LocalFileError, "cannot open " + path);
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        return CAdbStatus(CAdbStatus::LocalFileError, "cannot read " + path);
    }
    // Compared before the buffer is resized, so a file over the limit costs no memory.
    if (std::uint64_t(size) > limit) {
        return CAdbStatus(CAdbStatus::TooLarge, path);
    }
    file.seekg(0, std::ios::beg);
    data.resize(std::size_t(size));
    // An empty file skips the read and succeeds with empty data.
    if (size > 0 && !file.read(reinterpret_cast<char*>(data.data()), size)) {
        return CAdbStatus(CAdbStatus::LocalFileError, "cannot read " + path);
    }
    return CAdbStatus();
}

} // namespace

CAdbClient::CAdbClient(CAdbServer server) : m_server(std::move(server)) {}

CAdbStatus CAdbClient::openHost(CAdbHostConnection& connection, bool start,
                                const std::atomic<bool>* cancel) const
{
    // Both are set before open(), so they are already in place while the connection is being made.
    connection.socket().setSilenceLimit(m_silenceMs);
    connection.socket().setCancelFlag(cancel);
    return connection.open(m_server, start);
}

// Once this succeeds, requests on the connection go to the phone with this serial number.
CAdbStatus CAdbClient::openDevice(CAdbHostConnection& connection, const std::string& serial,
                                  const std::atomic<bool>* cancel) const
{
    if (CAdbStatus status = openHost(connection, false, cancel); !status) {
        return status;
    }
    return connection.switchToDevice(serial);
}

CAdbStatus CAdbClient::serverVersion(int& version) const
{
    version = 0;
    std::string reply;
    if (CAdbStatus status = hostQuery("host:version", reply); !status) {
        return status;
    }
    if (reply.size() != 4) {
        return CAdbStatus(CAdbStatus::BadAnswer, "version is not four digits");
    }
    for (const char c : reply) {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0) {
            return CAdbStatus(CAdbStatus::BadAnswer, "version is not hexadecimal");
        }
        // Each digit moves the earlier ones up one hexadecimal place: "0029" gives 2 * 16 + 9 =
        // 41. The result counts only with a good status, as a bad digit later in the reply leaves
        // a partial number here.
        version = version * 16 + digit;
    }
    return CAdbStatus();
}

CAdbStatus CAdbClient::hostQuery(const std::string& service, std::string& reply) const
{
    reply.clear();
    CAdbHostConnection connection;
    if (CAdbStatus status = openHost(connection, true, nullptr); !status) {
        return status;
    }
    if (CAdbStatus status = connection.request(service); !status) {
        return status;
    }
    // The length in front of a reply is four hexadecimal digits, so 0xffff is the most it can
    // announce.
    return connection.readLengthPrefixed(reply, 0xffff);
}

CAdbStatus CAdbClient::devices(std::vector<CAdbDevice>& devices) const
{
    devices.clear();
    std::string reply;
    if (CAdbStatus status = hostQuery("host:devices-l", reply); !status) {
        return status;
    }
    std::string error;
    if (!CAdbDevice::parseList(reply, devices, error)) {
        return CAdbStatus(CAdbStatus::BadAnswer, "device list: " + error);
    }
    return CAdbStatus();
}

CAdbStatus CAdbClient::killServer() const
{
    CAdbHostConnection connection;
    // No server is started here, as it would be started only to be ended. With none running, the
    // caller gets the status of the failed connection.
    if (CAdbStatus status = openHost(connection, false, nullptr); !status) {
        return status;
    }
    return connection.request("host:kill");
}

CAdbStatus CAdbClient::shell(const std::string& serial, const std::string& command,
                             std::string& output, std::size_t limit,
                             const std::atomic<bool>* cancel) const
{
    output.clear();
    CAdbHostConnection connection;
    if (CAdbStatus status = openDevice(connection, serial, cancel); !status) {
        return status;
    }
    if (CAdbStatus status = connection.request("shell:" + command); !status) {
        return status;
    }
    // The output has no length in front and ends when the phone closes the stream. The plain shell
    // service reports no exit code, so a command that fails on the phone still gives a good
    // status, with its message in the output.
    return connection.readToEnd(output, limit);
}

CAdbStatus CAdbClient::stat(const std::string& serial, const std::string& path,
                            CAdbSync::FileInfo& info) const
{
    info = CAdbSync::FileInfo();
    CAdbHostConnection connection;
    if (CAdbStatus status = openDevice(connection, serial, nullptr); !status) {
        return status;
    }
    CAdbSync sync(connection);
    if (CAdbStatus status = sync.begin(); !status) {
        return status;
    }
    CAdbStatus status = sync.stat(path, info);
    // The session is ended politely only after a good answer; after a failure the connection is
    // simply dropped. A path that does not exist has to be recognised by info.exists(), as pull()
    // does.
    if (status) {
        sync.quit();
    }
    return status;
}

CAdbStatus CAdbClient::pull(const std::string& serial, const std::string& path,
                            std::size_t limit, std::vector<std::uint8_t>& data,
                            const CAdbSync::Progress& progress,
                            const std::atomic<bool>* cancel, CAdbSync::FileInfo* fileInfo) const
{
    data.clear();
    CAdbHostConnection connection;
    if (CAdbStatus status = openDevice(connection, serial, cancel); !status) {
        return status;
    }
    CAdbSync sync(connection);
    if (CAdbStatus status = sync.begin(); !status) {
        return status;
    }
    CAdbSync::FileInfo info;
    // Asked before the transfer because receive() is given the size, and because a missing path
    // and a folder can then be told apart in the message.
    if (CAdbStatus status = sync.stat(path, info); !status) {
        return status;
    }
    if (!info.exists()) {
        return CAdbStatus(CAdbStatus::FileNotFound, path);
    }
    if (!info.isRegularFile()) {
        return CAdbStatus(CAdbStatus::FileNotFound, path + " is not a file");
    }
    CAdbStatus status = sync.receive(path, info.size, limit, data, progress);
    if (status) {
        // Filled in only after a complete transfer; on failure the caller's object keeps what it
        // held.
        if (fileInfo) {
            *fileInfo = info;
        }
        sync.quit();
    } else {
        // Bytes that arrived before the failure are dropped, so the caller never gets part of a
        // file.
        data.clear();
    }
    return status;
}

CAdbStatus CAdbClient::push(const std::string& serial, const std::vector<std::uint8_t>& data,
                            const std::string& path, std::uint32_t mode,
                            const CAdbSync::Progress& progress,
                            const std::atomic<bool>* cancel) const
{
    CAdbHostConnection connection;
    if (CAdbStatus status = openDevice(connection, serial, cancel); !status) {
        return status;
    }
    CAdbSync sync(connection);
    if (CAdbStatus status = sync.begin(); !status) {
        return status;
    }
    CAdbStatus status = sync.send(path, mode, data, progress);
    if (status) {
        sync.quit();
    }
    return status;
}

std::string CAdbClient::stagingPath(const std::string& localPath)
{
    // Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, so the whole text is the
    // name. "/home/My App.apk" ends up as "/data/local/tmp/My_App.apk". Bytes are replaced one by
    // one, so a letter of two bytes in UTF-8 becomes two underscores.
    std::string name = localPath.substr(localPath.find_last_of('/') + 1);
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    // A path ending in a slash, a name starting with a dot and one over 128 bytes all get the
    // fixed name.
    if (name.empty() || name[0] == '.' || name.size() > 128) {
        name = "package.apk";
    }
    return "/data/local/tmp/" + name;
}

CAdbStatus CAdbClient::install(const std::string& serial, const std::string& localPath,
                               const CAdbSync::Progress& progress,
                               const std::atomic<bool>* cancel) const
{
    std::vector<std::uint8_t> package;
    // The package is read whole into memory first, so an unreadable or oversized file fails before
    // the phone is contacted.
    if (CAdbStatus status = readLocalFile(localPath, MaxPackageSize, package); !status) {
        return status;
    }
    const std::string remote = stagingPath(localPath);
    if (CAdbStatus status = push(serial, package, remote, 0644, progress, cancel); !status) {
        return status;
    }
    std::string output;
    CAdbStatus status =
        shell(serial, "pm install -r " + shellQuoted(remote), output, MaxInstallOutput, cancel);
    // The staged copy goes whatever the package manager said (not when the phone is gone).
    std::string ignored;
    if (status.code() != CAdbStatus::DeviceNotFound) {
        // The cancel flag is not passed on, so that a cancelled installation is still cleaned up.
        // The status of this command is ignored and the one from "pm install" is kept for the
        // caller.
        shell(serial, "rm -f " + shellQuoted(remote), ignored, MaxInstallOutput);
    }
    if (!status) {
        return status;
    }
    // A good status means only that the command ran and its output arrived; whether the package
    // was installed has to be read from the text.
    const CAdbInstallOutcome outcome(output);
    if (!outcome.succeeded()) {
        return CAdbStatus(CAdbStatus::InstallFailed, outcome.reason());
    }
    return CAdbStatus();
}
