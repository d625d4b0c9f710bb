// diagnova-fake-usbmuxd: a usbmuxd of its own for tests, with fake iPhones behind it. It
// answers the usbmux protocol on a UNIX socket (libusbmuxd finds it through
// USBMUXD_SOCKET_ADDRESS=UNIX:path), and for each phone lockdownd (a session without SSL),
// AFC, house_arrest and installation_proxy. Phones are plugged, unplugged, trusted and given
// faults by commands on standard input, one per line, each answered "ok" or "error ..." on
// standard output:
//
//   plug UDID [DeviceID=n] [trust=yes|pending|locked|denied] [app=yes|no] [KEY=VALUE...]
//   unplug UDID                 trust UDID                  set UDID KEY=VALUE...
//   value UDID [DOMAIN/]KEY string|int|bool|data|dict TEXT   (a lockdownd value of any type)
//   fault UDID afc-stall BYTES | afc-stop BYTES | afc-unplug BYTES | install-unplug |
//              install-error NAME | none
//        (afc-stall: no answer to reads past BYTES; afc-stop: the answer breaks off in the middle
//        and the connection closes)
//   crowd COUNT                 (COUNT more trusted phones, "crowd-1" ...)
//   huge-lists on|off           (the device list answered by a header announcing 4 GiB, then
//                               the connection closes)
//   wait-connections UDID       (answers once no connection to the phone is open)
//   quit
//
// The companion application's Documents folder of a phone is ROOT/UDID/Documents, its
// PublicStaging folder ROOT/UDID/PublicStaging. The fake ends with standard input, with
// "quit", or after --lifetime seconds (default 120), whatever comes first.
//
//   diagnova-fake-usbmuxd --socket PATH --root FOLDER [--lifetime SECONDS]

#include <plist/plist.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A public key for the pairing requests (libimobiledevice makes the PC's certificates for it).
const char DevicePublicKey[] = "-----BEGIN RSA PUBLIC KEY-----\n"
                               "MIIBCgKCAQEA8EAPjU3fCcZLkxej8cInyIj+8rNmu0ryjg8diKYrpnG2p291pm7D\n"
                               "GrDuwH7hCZ37YsD5EPgdCrddeJsPnYlABFe0L0CQjw4LVBf/Pm37afMgmDm0/Sj0\n"
                               "cOSzo7Cx84h1tKvI0q9bQNhO1mc/xxoEMVpdTdivpICQSQLJtSOynXZjdr4wOKRR\n"
                               "Zh8fIdi8jsf80uWjCIeAlvPGrSA8bXurKTO2/SquogIiY1yvvVa2/3ncS7jv5T6R\n"
                               "gygRcKBQvfqtU7Nj4sh8PInz5Rdg7NBRPx54TvvL+rg2I3f32duvZPe7MAciRic0\n"
                               "SlDw6tBw7mbqzoCiz5BXSIAMmoKlxX43wQIDAQAB\n"
                               "-----END RSA PUBLIC KEY-----\n";

// Fixed port that serveClient recognises without a lookup. Other ports exist only after a
// StartService request has handed them out, see Phone::services.
constexpr std::uint16_t LockdownPort = 62078;
// Largest plist frame or usbmux packet accepted, checked before the buffer is allocated, so a bad
// length can't make the fake reserve gigabytes. A larger length ends the connection.
constexpr std::uint32_t MaxMessage = 1024 * 1024;
// Upper bound of one whole AFC packet, header included. A client must split longer writes over
// several packets, as a packet above 8 MiB ends the connection.
constexpr std::uint64_t MaxAfcPacket = 8 * 1024 * 1024;
constexpr const char* BundleId = "com.trovane.Diagnova";

// usbmux results
constexpr int ResultOk = 0;
// Also the answer to ReadPairRecord when no record is stored for the UDID.
constexpr int ResultBadDevice = 2;
// The phone exists, but nothing is waiting on the requested port.
constexpr int ResultRefused = 3;

// One plugged phone. Connection threads hold it by shared_ptr, so it outlives its removal from the
// phones map while a service is still running. stateMutex guards the fields that change; udid is
// set once in newPhone and is therefore read without the lock.
struct Phone
{
    std::string udid;
    // Zero means not chosen yet; plug then takes the next number from nextDeviceId.
    std::uint32_t deviceId = 0;
    std::string trust = "yes"; // yes, pending, locked, denied
    bool app = true;
    // StartSession succeeds only for this HostID. It comes from the plug or trust command, or from
    // the client's own Pair request.
    std::string hostId;       // the host the phone trusts
    // Root keys and domains live in one dictionary: a domain is a nested dictionary stored under
    // the domain's name.
    plist_t values = nullptr; // root domain and "domain" dictionaries
    std::string fault;
    // Threshold for the afc faults: they strike at the first read request made after this many
    // bytes have been sent on the connection.
    std::uint64_t faultBytes = 0;
    std::string faultText;
    // Sockets currently serving this phone. A descriptor leaves the set before it is closed, so
    // unplug can't shut down an unrelated socket that was given the same number.
    std::set<int> connections;
    // Each entry is good for one Connect, which erases it. A client needs a new StartService for
    // every connection.
    std::map<std::uint16_t, std::string> services; // ports lockdownd handed out
    std::uint16_t nextPort = 49152;
};

// Guards phones and their contents, pairRecords and nextDeviceId. Where both mutexes are needed,
// listenersMutex is taken first, as the Listen request does; taking them the other way round could
// deadlock.
std::mutex stateMutex;
// Signalled whenever a phone's set of connections changes; wait-connections sleeps on it.
std::condition_variable stateChanged;
std::map<std::string, std::shared_ptr<Phone>> phones;
// Owns its plists: replacing or erasing an entry must free the old one first. Records outlive an
// unplug, as they are keyed by UDID and not held in Phone.
std::map<std::string, plist_t> pairRecords; // usbmuxd's pairing records by UDID
// Sockets that asked for events. serveClient removes its own descriptor before closing it.
std::set<int> listeners;
std::mutex listenersMutex; // held while an event is written to the listeners
std::uint32_t nextDeviceId = 1;
// Set from the command line before any thread starts and only read afterwards, so it needs no
// lock.
std::filesystem::path root;
std::atomic<int> connectionsOpen{0};
// Atomic because the command loop writes it while client threads read it without a lock.
std::atomic<bool> hugeLists{false};

// --- plumbing ------------------------------------------------------------------------------

bool readAll(int fd, void* buffer, std::size_t size)
{
    // recv may return fewer bytes than asked for, so the loop goes on until the whole size has
    // arrived. A closed peer gives 0 and so false, which is also how a service thread notices that
    // unplug has shut its socket down.
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

bool writeAll(int fd, const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed socket into an ordinary error, reported as false,
        // instead of a SIGPIPE that would end the whole process.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += sent;
        size -= std::size_t(sent);
    }
    return true;
}

std::string stringOf(plist_t dict, const char* key)
{
    // A null dict, a missing key and a value of another type all give the empty string, so callers
    // can pass on the result of a failed parse or lookup unchecked.
    const plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return std::string();
    }
    char* text = nullptr;
    // plist_get_string_val hands over a copy, which has to be freed here.
    plist_get_string_val(node, &text);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::uint64_t numberOf(plist_t dict, const char* key)
{
    // As in stringOf, anything but an unsigned integer under the key reads as 0.
    const plist_t node = dict ? plist_dict_get_item(dict, key) : nullptr;
    std::uint64_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_UINT) {
        plist_get_uint_val(node, &value);
    }
    return value;
}

std::string xmlOf(plist_t plist)
{
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(plist, &xml, &length);
    // The length is passed explicitly, and a failed conversion gives an empty string instead of a
    // null pointer dereference.
    std::string text(xml ? xml : "", length);
    std::free(xml);
    return text;
}

plist_t parse(const std::vector<char>& data)
{
    // Stays null if the bytes are no plist. Otherwise the caller owns the result and must free it.
    plist_t plist = nullptr;
    plist_from_memory(data.data(), std::uint32_t(data.size()), &plist);
    return plist;
}

// Framed plists of lockdownd and the services: a big-endian length, then the XML.
plist_t receiveFramed(int fd)
{
    std::uint32_t length = 0;
    if (!readAll(fd, &length, 4)) {
        return nullptr;
    }
    length = ntohl(length);
    // An empty or oversized frame gives null, the same as a closed connection, so the services
    // simply stop at it.
    if (length == 0 || length > MaxMessage) {
        return nullptr;
    }
    std::vector<char> data(length);
    if (!readAll(fd, data.data(), length)) {
        return nullptr;
    }
    return parse(data);
}

bool sendFramed(int fd, plist_t plist)
{
    // The plist stays with the caller, who frees it after sending.
    const std::string xml = xmlOf(plist);
    const std::uint32_t length = htonl(std::uint32_t(xml.size()));
    return writeAll(fd, &length, 4) && writeAll(fd, xml.data(), xml.size());
}

// usbmux packets: length, version 1, message 8 (plist), tag; little-endian.
struct MuxHeader
{
    // Counts the header too: with these four 32-bit fields of 16 bytes, a plist of 300 bytes
    // travels as length 316.
    std::uint32_t length;
    std::uint32_t version;
    std::uint32_t message;
    // A reply repeats the tag of its request so the client can match them. Events, which answer
    // nothing, carry 0.
    std::uint32_t tag;
};

bool sendMux(int fd, std::uint32_t tag, plist_t plist)
{
    const std::string xml = xmlOf(plist);
    // The struct is sent as it lies in memory, which works because it has no padding and the host
    // is little-endian like the protocol.
    MuxHeader header{std::uint32_t(sizeof(MuxHeader) + xml.size()), 1, 8, tag};
    return writeAll(fd, &header, sizeof header) && writeAll(fd, xml.data(), xml.size());
}

bool sendResult(int fd, std::uint32_t tag, int number)
{
    plist_t reply = plist_new_dict();
    plist_dict_set_item(reply, "MessageType", plist_new_string("Result"));
    plist_dict_set_item(reply, "Number", plist_new_uint(std::uint64_t(number)));
    const bool sent = sendMux(fd, tag, reply);
    plist_free(reply);
    return sent;
}

plist_t deviceProperties(const Phone& phone)
{
    // Reads the phone's fields without locking. Callers hold stateMutex, or a concurrent set
    // command could change them meanwhile.
    plist_t properties = plist_new_dict();
    plist_dict_set_item(properties, "ConnectionSpeed", plist_new_uint(480000000));
    plist_dict_set_item(properties, "ConnectionType", plist_new_string("USB"));
    plist_dict_set_item(properties, "DeviceID", plist_new_uint(phone.deviceId));
    plist_dict_set_item(properties, "LocationID", plist_new_uint(0));
    plist_dict_set_item(properties, "ProductID", plist_new_uint(0x12a8));
    plist_dict_set_item(properties, "SerialNumber", plist_new_string(phone.udid.c_str()));
    plist_dict_set_item(properties, "USBSerialNumber", plist_new_string(phone.udid.c_str()));
    return properties;
}

plist_t attachedMessage(const Phone& phone)
{
    // Used both as a live event and as an item of the DeviceList reply, so the two describe a
    // phone identically. The caller owns the returned plist.
    plist_t message = plist_new_dict();
    plist_dict_set_item(message, "DeviceID", plist_new_uint(phone.deviceId));
    plist_dict_set_item(message, "MessageType", plist_new_string("Attached"));
    plist_dict_set_item(message, "Properties", deviceProperties(phone));
    return message;
}

// Takes ownership of the message and frees it, unlike sendMux. Must not be called with stateMutex
// held, because it locks listenersMutex.
void broadcast(plist_t message)
{
    std::lock_guard<std::mutex> lock(listenersMutex);
    for (const int fd : listeners) {
        // A failed send is ignored: the thread that reads from that client notices the closed
        // socket itself and takes it off the list.
        sendMux(fd, 0, message);
    }
    plist_free(message);
}

void sendEvent(const char* type, std::uint32_t deviceId)
{
    plist_t message = plist_new_dict();
    plist_dict_set_item(message, "DeviceID", plist_new_uint(deviceId));
    plist_dict_set_item(message, "MessageType", plist_new_string(type));
    broadcast(message);
}

std::shared_ptr<Phone> phoneById(std::uint32_t deviceId)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    for (const auto& entry : phones) {
        // The map is keyed by UDID while clients name a phone by number, hence the search. The
        // returned shared_ptr keeps the phone usable even if it is unplugged right after the lock
        // is released; an unknown number gives null.
        if (entry.second->deviceId == deviceId) {
            return entry.second;
        }
    }
    return nullptr;
}

// Removes the phone from the list first, then ends its connections, as a real unplug does.
void unplug(const std::string& udid)
{
    // Called by the command loop and also by service threads whose fault is an unplug, so the
    // phone may already be gone. A second call finds nothing and sends no second Detached event.
    std::shared_ptr<Phone> phone;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        const auto found = phones.find(udid);
        if (found == phones.end()) {
            return;
        }
        phone = found->second;
        phones.erase(found);
        // Only shuts the sockets down: each one still belongs to its serveClient thread, which
        // wakes from recv, unwinds and closes it. Closing here would let the number be reused
        // under that thread.
        for (const int fd : phone->connections) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // Sent after stateMutex is released, to keep the lock order. By now a new ListDevices no
    // longer shows the phone.
    sendEvent("Detached", phone->deviceId);
}

plist_t pairRecordFor(const std::string& hostId)
{
    // Gives the client every field of a pairing record. The certificates and keys are filler,
    // which is enough because sessions run without SSL; what counts is HostID, which the client
    // sends back in StartSession.
    plist_t record = plist_new_dict();
    const char certificate[] = "fake certificate";
    // sizeof counts the terminating zero as well, so each of these items is 17 bytes long.
    plist_dict_set_item(record, "DeviceCertificate",
                        plist_new_data(certificate, sizeof certificate));
    plist_dict_set_item(record, "HostCertificate", plist_new_data(certificate, sizeof certificate));
    plist_dict_set_item(record, "RootCertificate", plist_new_data(certificate, sizeof certificate));
    plist_dict_set_item(record, "HostPrivateKey", plist_new_data(certificate, sizeof certificate));
    plist_dict_set_item(record, "RootPrivateKey", plist_new_data(certificate, sizeof certificate));
    plist_dict_set_item(record, "HostID", plist_new_string(hostId.c_str()));
    plist_dict_set_item(record, "SystemBUID", plist_new_string("FAKE-SYSTEM-BUID"));
    return record;
}

// --- the phone's services -------------------------------------------------------------------

plist_t valueOf(Phone& phone, const std::string& domain, const std::string& key)
{
    // Returns a node still owned by phone.values: the caller must hold stateMutex and copy it
    // before putting it into a reply.
    plist_t dict = phone.values;
    if (!domain.empty()) {
        dict = plist_dict_get_item(phone.values, domain.c_str());
        if (!dict) {
            return nullptr;
        }
    }
    // An empty key asks for the whole domain. With an empty domain too, that is the root
    // dictionary including the nested domains.
    return key.empty() ? dict : plist_dict_get_item(dict, key.c_str());
}

void serveLockdown(int fd, const std::shared_ptr<Phone>& phone)
{
    // Belongs to this connection alone: a second lockdownd connection to the same phone has to
    // start its own session.
    bool session = false;
    for (;;) {
        plist_t request = receiveFramed(fd);
        if (!request) {
            return;
        }
        const std::string kind = stringOf(request, "Request");
        plist_t reply = plist_new_dict();
        plist_dict_set_item(reply, "Request", plist_new_string(kind.c_str()));
        // Taken only once a request has arrived and dropped before the reply is sent, so a slow
        // client can't hold up the commands or other phones.
        std::unique_lock<std::mutex> lock(stateMutex);
        if (kind == "QueryType") {
            plist_dict_set_item(reply, "Type", plist_new_string("com.apple.mobile.lockdown"));
        } else if (kind == "GetValue") {
            const std::string domain = stringOf(request, "Domain");
            const std::string key = stringOf(request, "Key");
            // Outside a session a phone tells only who it is.
            static const std::set<std::string> open = {
                "DeviceClass",    "ProductType",     "ProductVersion", "BuildVersion",
                "UniqueDeviceID", "DevicePublicKey", "WiFiAddress"};
            // Without a session, a key must be on the open list and in the root domain. An empty
            // key isn't on the list, so the whole dictionary can't be fetched that way.
            plist_t value = (session || (domain.empty() && open.count(key)))
                                ? valueOf(*phone, domain, key)
                                : nullptr;
            if (!value) {
                plist_dict_set_item(reply, "Error", plist_new_string("MissingValue"));
            } else {
                if (!key.empty()) {
                    plist_dict_set_item(reply, "Key", plist_new_string(key.c_str()));
                }
                // The reply frees what it contains, so it gets a copy and the phone keeps its own
                // node.
                plist_dict_set_item(reply, "Value", plist_copy(value));
            }
        } else if (kind == "StartSession") {
            const std::string host = stringOf(request, "HostID");
            // The HostID normally comes from the record the client read with ReadPairRecord, or
            // from its last successful Pair. The check for an empty host keeps a phone that was
            // never paired, whose hostId is empty too, from matching a request without one.
            if (phone->trust == "yes" && !host.empty() && host == phone->hostId) {
                session = true;
                plist_dict_set_item(reply, "SessionID", plist_new_string("FAKE-SESSION"));
                // Tells the client to go on in plain text, so no TLS handshake has to succeed with
                // the filler certificates.
                plist_dict_set_item(reply, "EnableSessionSSL", plist_new_bool(0));
            } else {
                plist_dict_set_item(reply, "Error", plist_new_string("InvalidHostID"));
            }
        } else if (kind == "StopSession") {
            session = false;
        } else if (kind == "Pair" || kind == "ValidatePair") {
            // A request without a PairRecord gives an empty host here, since stringOf accepts
            // null.
            const std::string host = stringOf(plist_dict_get_item(request, "PairRecord"), "HostID");
            if (phone->trust == "pending") {
                plist_dict_set_item(reply, "Error",
                                    plist_new_string("PairingDialogResponsePending"));
            } else if (phone->trust == "locked") {
                plist_dict_set_item(reply, "Error", plist_new_string("PasswordProtected"));
            } else if (phone->trust == "denied") {
                plist_dict_set_item(reply, "Error", plist_new_string("UserDeniedPairing"));
            } else if (kind == "Pair") {
                // From now on this host can start sessions. ValidatePair gets the same trust
                // errors but changes nothing, and neither request changes the trust setting
                // itself.
                phone->hostId = host;
                const char bag[] = "escrow";
                plist_dict_set_item(reply, "EscrowBag", plist_new_data(bag, sizeof bag));
            }
        } else if (kind == "StartService") {
            const std::string service = stringOf(request, "Service");
            static const std::set<std::string> known = {
                "com.apple.afc", "com.apple.mobile.house_arrest",
                "com.apple.mobile.installation_proxy", "com.apple.mobile.diagnostics_relay"};
            if (!session) {
                // Pairing alone isn't enough: StartSession must have succeeded on this same
                // connection.
                plist_dict_set_item(reply, "Error", plist_new_string("NoRunningSession"));
            } else if (!known.count(service)) {
                plist_dict_set_item(reply, "Error", plist_new_string("InvalidService"));
            } else {
                const std::uint16_t port = phone->nextPort++;
                // The 16-bit counter wraps from 65535 to 0, and is then put back to the start of
                // its range.
                if (phone->nextPort == 0) {
                    phone->nextPort = 49152;
                }
                // The port starts to work here: serveClient looks it up when the client connects
                // to it and learns which service to run.
                phone->services[port] = service;
                plist_dict_set_item(reply, "Service", plist_new_string(service.c_str()));
                plist_dict_set_item(reply, "Port", plist_new_uint(port));
                plist_dict_set_item(reply, "EnableServiceSSL", plist_new_bool(0));
            }
        } else if (kind == "Goodbye") {
            plist_dict_set_item(reply, "Result", plist_new_string("Success"));
        } else {
            plist_dict_set_item(reply, "Error", plist_new_string("InvalidRequest"));
        }
        lock.unlock();
        const bool sent = sendFramed(fd, reply);
        plist_free(reply);
        plist_free(request);
        if (!sent || kind == "Goodbye") {
            return;
        }
    }
}

// A path below a phone's folder: names only, no "." or "..", no link followed on the way.
bool phonePath(const Phone& phone, const std::string& area, const std::string& afcPath,
               std::filesystem::path& path)
{
    // Used for AFC paths and for the installer's PackagePath. With the area "PublicStaging",
    // "/PublicStaging//a.ipa" becomes root/UDID/PublicStaging/a.ipa, while "/Documents/x" and "/"
    // are refused.
    std::string relative = afcPath;
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    std::filesystem::path result = root / phone.udid;
    std::stringstream parts(relative);
    std::string name;
    bool first = true;
    while (std::getline(parts, name, '/')) {
        // Doubled and trailing slashes yield empty names, which are dropped.
        if (name.empty()) {
            continue;
        }
        if (name == "." || name == "..") {
            return false;
        }
        // Only the first name is compared with the area. It keeps a connection to the documents
        // from reaching PublicStaging, and the other way round.
        if (first && name != area) {
            return false;
        }
        first = false;
        result /= name;
        std::error_code error;
        // Checked after every name, so a link in the middle of the path is found as well. A name
        // that doesn't exist yet is no link and passes, which is needed to create files and
        // folders.
        if (std::filesystem::is_symlink(result, error)) {
            return false;
        }
    }
    // No name at all: the phone's own folder, which holds both areas, isn't reachable.
    if (first) {
        return false;
    }
    // Written only on success; a refused path leaves the caller's variable untouched.
    path = result;
    return true;
}

struct AfcHeader
{
    char magic[8];
    // Header plus everything that follows it.
    std::uint64_t entireLength;
    // Header plus the operation's parameters, without the bulk data. Writing 1000 bytes gives
    // thisLength 40 + 8 = 48 for header and handle, and entireLength 1048.
    std::uint64_t thisLength;
    // Repeated in the answer so the client can match it to its request.
    std::uint64_t packetNumber;
    std::uint64_t operation;
};

enum AfcOperation : std::uint64_t
{
    AfcStatus = 1,
    AfcData = 2,
    AfcRemovePath = 8,
    AfcMakeDir = 9,
    AfcGetFileInfo = 0x0A,
    AfcFileOpen = 0x0D,
    AfcFileOpenResult = 0x0E,
    AfcFileRead = 0x0F,
    AfcFileWrite = 0x10,
    AfcFileClose = 0x14
};

bool sendAfc(int fd, std::uint64_t packet, std::uint64_t operation, const std::string& data)
{
    AfcHeader header;
    std::memcpy(header.magic, "CFA6LPAA", 8);
    header.entireLength = sizeof header + data.size();
    // Answers don't separate parameters from bulk data, so both lengths are the same.
    header.thisLength = header.entireLength;
    header.packetNumber = packet;
    header.operation = operation;
    return writeAll(fd, &header, sizeof header) && writeAll(fd, data.data(), data.size());
}

bool sendAfcStatus(int fd, std::uint64_t packet, std::uint64_t status)
{
    // The status travels as the 8 raw bytes of the integer.
    return sendAfc(fd, packet, AfcStatus, std::string(reinterpret_cast<char*>(&status), 8));
}

// Waits until the connection is closed: a phone that stopped answering.
void stallUntilClosed(int fd)
{
    char byte;
    // What the client still sends is read and dropped. The loop ends when the client closes, or
    // when unplug shuts the socket down.
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
}

void serveAfc(int fd, const std::shared_ptr<Phone>& phone, const std::string& area)
{
    // Open files by handle, for this connection only. Whatever the client leaves open is closed at
    // the end of the function, so breaking out of the loop is enough on every error path.
    std::map<std::uint64_t, int> files;
    // Handles start at 1 and are never reused, so 0 and the handle of a closed file are always
    // unknown.
    std::uint64_t nextHandle = 1;
    // Total over all files read on this connection, not per file; the faults compare it with their
    // threshold.
    std::uint64_t bytesRead = 0;
    for (;;) {
        AfcHeader header;
        // The lower bounds matter as much as the upper one: both subtractions of the header size
        // below are unsigned and would wrap for a shorter length. A malformed packet ends the
        // connection without an answer.
        if (!readAll(fd, &header, sizeof header) || std::memcmp(header.magic, "CFA6LPAA", 8) ||
            header.entireLength < sizeof header || header.thisLength < sizeof header ||
            header.thisLength > header.entireLength || header.entireLength > MaxAfcPacket) {
            break;
        }
        std::string data(header.entireLength - sizeof header, '\0');
        if (!data.empty() && !readAll(fd, data.data(), data.size())) {
            break;
        }
        // Size of the parameters only; bulk data behind them doesn't count, so the checks on
        // parameter sizes use this.
        const std::uint64_t headerData = header.thisLength - sizeof header;
        // Reads the zero-terminated path that starts at offset. Without a terminator it ends with
        // the parameters.
        const auto pathAt = [&](std::size_t offset) {
            const std::size_t end = data.find('\0', offset);
            return data.substr(offset, (end == std::string::npos ? headerData : end) - offset);
        };
        std::filesystem::path path;
        bool ok = true;
        switch (header.operation) {
        case AfcGetFileInfo: {
            struct stat status;
            // lstat describes the entry itself and doesn't follow a link.
            if (!phonePath(*phone, area, pathAt(0), path) || ::lstat(path.c_str(), &status) != 0) {
                ok = sendAfcStatus(fd, header.packetNumber, 8);
                break;
            }
            std::string info;
            const auto add = [&info](const std::string& key, const std::string& value) {
                // The answer is a flat run of keys and values, each closed by a zero byte. The
                // zeros are appended as characters, because a string literal holding only a zero
                // would add nothing.
                info += key + '\0' + value + '\0';
            };
            add("st_size", std::to_string(status.st_size));
            add("st_blocks", std::to_string(status.st_blocks));
            add("st_nlink", std::to_string(status.st_nlink));
            add("st_ifmt", S_ISDIR(status.st_mode) ? "S_IFDIR" : "S_IFREG");
            // Seconds turned into nanoseconds: 1700000000 becomes 1700000000000000000. The birth
            // time repeats the modification time.
            add("st_mtime", std::to_string(std::uint64_t(status.st_mtime) * 1000000000ull));
            add("st_birthtime", std::to_string(std::uint64_t(status.st_mtime) * 1000000000ull));
            ok = sendAfc(fd, header.packetNumber, AfcData, info);
            break;
        }
        case AfcFileOpen: {
            // The mode fills the first 8 bytes and the path begins behind it. Without this check,
            // pathAt(8) could start past the end of the data and throw.
            if (headerData < 8) {
                ok = sendAfcStatus(fd, header.packetNumber, 7);
                break;
            }
            std::uint64_t mode = 0;
            std::memcpy(&mode, data.data(), 8);
            if (!phonePath(*phone, area, pathAt(8), path)) {
                ok = sendAfcStatus(fd, header.packetNumber, 8);
                break;
            }
            // Mode 1 opens an existing file for reading. Any other mode writes: it creates the
            // file if needed and empties it if it exists.
            const int flags = mode == 1 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
            // phonePath has already refused links; O_NOFOLLOW makes open refuse one as well,
            // should the last name turn into a link in between.
            const int file = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (file < 0) {
                ok = sendAfcStatus(fd, header.packetNumber, 8);
                break;
            }
            // Clients see this counter value instead of the descriptor, so a number left over from
            // a closed file can't hit another one.
            const std::uint64_t handle = nextHandle++;
            files[handle] = file;
            ok = sendAfc(fd, header.packetNumber, AfcFileOpenResult,
                         std::string(reinterpret_cast<const char*>(&handle), 8));
            break;
        }
        case AfcFileRead: {
            std::uint64_t handle = 0;
            std::uint64_t length = 0;
            if (headerData < 16) {
                ok = sendAfcStatus(fd, header.packetNumber, 7);
                break;
            }
            std::memcpy(&handle, data.data(), 8);
            std::memcpy(&length, data.data() + 8, 8);
            std::string fault;
            std::uint64_t faultBytes = 0;
            {
                // Copied out under the lock, because a fault command may change them at any time,
                // even during a transfer. The lock must be gone before stalling, or before unplug,
                // which takes it itself.
                std::lock_guard<std::mutex> lock(stateMutex);
                fault = phone->fault;
                faultBytes = phone->faultBytes;
            }
            // Tested before reading, so a fault cuts in between whole answers. With BYTES 1500000
            // and reads of 1048576, the first two are answered (0 and 1048576 bytes sent so far)
            // and the third, at 2097152, stalls.
            if (fault == "afc-stall" && bytesRead >= faultBytes) {
                stallUntilClosed(fd);
                ok = false;
                break;
            }
            if (fault == "afc-stop" && bytesRead >= faultBytes) {
                // A header that promises a whole piece, half of it, then nothing.
                AfcHeader broken;
                std::memcpy(broken.magic, "CFA6LPAA", 8);
                // For a read of 65536 the header announces 65576 bytes, but only 32768 bytes of
                // content follow before the connection closes. The client is left waiting in the
                // middle of a packet.
                broken.entireLength = sizeof broken + length;
                broken.thisLength = broken.entireLength;
                broken.packetNumber = header.packetNumber;
                broken.operation = AfcData;
                const std::string half(std::size_t(length / 2), 'x');
                writeAll(fd, &broken, sizeof broken);
                writeAll(fd, half.data(), half.size());
                ok = false;
                break;
            }
            if (fault == "afc-unplug" && bytesRead >= faultBytes) {
                // Gets no answer. unplug also shuts down this very socket, as it is in the phone's
                // set of connections.
                unplug(phone->udid);
                ok = false;
                break;
            }
            const auto found = files.find(handle);
            if (found == files.end()) {
                ok = sendAfcStatus(fd, header.packetNumber, 7);
                break;
            }
            // At most 1 MiB per answer, whatever was asked for; the client has to go on reading
            // for the rest.
            std::string chunk(std::size_t(length > 1024 * 1024 ? 1024 * 1024 : length), '\0');
            const ssize_t got = ::read(found->second, chunk.data(), chunk.size());
            // At the end of the file the chunk is empty, and the client gets a data packet without
            // content.
            chunk.resize(got > 0 ? std::size_t(got) : 0);
            bytesRead += chunk.size();
            ok = sendAfc(fd, header.packetNumber, AfcData, chunk);
            break;
        }
        case AfcFileWrite: {
            std::uint64_t handle = 0;
            if (headerData < 8) {
                ok = sendAfcStatus(fd, header.packetNumber, 7);
                break;
            }
            std::memcpy(&handle, data.data(), 8);
            const auto found = files.find(handle);
            // The content starts right behind the handle.
            const std::string bytes = data.substr(8);
            const bool written =
                found != files.end() &&
                ::write(found->second, bytes.data(), bytes.size()) == ssize_t(bytes.size());
            ok = sendAfcStatus(fd, header.packetNumber, written ? 0 : 5);
            break;
        }
        case AfcFileClose: {
            std::uint64_t handle = 0;
            // A packet too short for a handle leaves it at 0, which is never handed out.
            if (headerData >= 8) {
                std::memcpy(&handle, data.data(), 8);
            }
            const auto found = files.find(handle);
            if (found != files.end()) {
                ::close(found->second);
                files.erase(found);
            }
            ok = sendAfcStatus(fd, header.packetNumber, found != files.end() ? 0 : 7);
            break;
        }
        case AfcMakeDir: {
            std::error_code error;
            const bool made = phonePath(*phone, area, pathAt(0), path) &&
                              (std::filesystem::create_directory(path, error) ||
                               std::filesystem::is_directory(path, error));
            ok = sendAfcStatus(fd, header.packetNumber, made ? 0 : 10);
            break;
        }
        case AfcRemovePath: {
            const bool removed =
                phonePath(*phone, area, pathAt(0), path) && ::unlink(path.c_str()) == 0;
            ok = sendAfcStatus(fd, header.packetNumber, removed ? 0 : 8);
            break;
        }
        default:
            // An operation the fake doesn't know is answered and not dropped, so the client can go
            // on with the same connection.
            ok = sendAfcStatus(fd, header.packetNumber, 15);
        }
        if (!ok) {
            break;
        }
    }
    for (const auto& file : files) {
        ::close(file.second);
    }
}

void serveHouseArrest(int fd, const std::shared_ptr<Phone>& phone)
{
    // Reads one request only. After it, the same socket either switches to AFC or is closed.
    plist_t request = receiveFramed(fd);
    if (!request) {
        return;
    }
    const std::string command = stringOf(request, "Command");
    const std::string identifier = stringOf(request, "Identifier");
    plist_free(request);
    bool app = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        app = phone->app;
    }
    plist_t reply = plist_new_dict();
    // All three conditions count: an app=no phone answers just as if the wrong application had
    // been named.
    const bool vended = command == "VendDocuments" && identifier == BundleId && app;
    if (vended) {
        plist_dict_set_item(reply, "Status", plist_new_string("Complete"));
    } else {
        plist_dict_set_item(reply, "Error", plist_new_string("ApplicationLookupFailed"));
    }
    const bool sent = sendFramed(fd, reply);
    plist_free(reply);
    if (sent && vended) {
        // The client speaks AFC on this connection from here on, and sees nothing outside
        // Documents.
        serveAfc(fd, phone, "Documents");
    }
}

void serveInstallationProxy(int fd, const std::shared_ptr<Phone>& phone)
{
    plist_t request = receiveFramed(fd);
    if (!request) {
        return;
    }
    const std::string command = stringOf(request, "Command");
    const std::string package = stringOf(request, "PackagePath");
    plist_free(request);
    std::string fault;
    std::string faultText;
    {
        // Taken once at the start: a fault set while an installation runs affects only the next
        // one.
        std::lock_guard<std::mutex> lock(stateMutex);
        fault = phone->fault;
        faultText = phone->faultText;
    }
    std::filesystem::path path;
    const auto send = [fd](plist_t reply) {
        const bool sent = sendFramed(fd, reply);
        // Frees the reply whether or not it could be sent, so callers just hand it over.
        plist_free(reply);
        return sent;
    };
    std::error_code error;
    // The package must already lie in PublicStaging, where the client puts it over the
    // com.apple.afc service. The path goes through phonePath, so the installer can't be pointed
    // outside that folder.
    if (command != "Install" || !phonePath(*phone, "PublicStaging", package, path) ||
        !std::filesystem::is_regular_file(path, error) || fault == "install-error") {
        plist_t reply = plist_new_dict();
        // The install-error fault wins over a real problem with the package, so a test gets
        // exactly the error name it asked for.
        plist_dict_set_item(reply, "Error",
                            plist_new_string(fault == "install-error" ? faultText.c_str()
                                                                      : "PackageInspectionFailed"));
        plist_dict_set_item(reply, "ErrorDescription", plist_new_string("refused by the fake"));
        send(reply);
        return;
    }
    for (const auto& [status, percent] :
         std::vector<std::pair<const char*, int>>{{"CreatingStagingDirectory", 5},
                                                  {"ExtractingPackage", 15},
                                                  {"InspectingPackage", 20},
                                                  {"VerifyingApplication", 40},
                                                  {"InstallingApplication", 80},
                                                  {"GeneratingApplicationMap", 90}}) {
        plist_t reply = plist_new_dict();
        plist_dict_set_item(reply, "Status", plist_new_string(status));
        plist_dict_set_item(reply, "PercentComplete", plist_new_uint(std::uint64_t(percent)));
        if (!send(reply)) {
            return;
        }
        // The client sees 5, 15 and 20 percent, then the phone disappears in the middle of the
        // installation.
        if (fault == "install-unplug" && percent >= 20) {
            unplug(phone->udid);
            return;
        }
        // Spreads the progress messages over time, so they don't all reach the client at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The package is copied to root/UDID/Installed, where it can be inspected afterwards. A second
    // installation under the same file name replaces the first.
    std::filesystem::create_directories(root / phone->udid / "Installed", error);
    std::filesystem::copy_file(path, root / phone->udid / "Installed" / path.filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
    plist_t reply = plist_new_dict();
    plist_dict_set_item(reply, "Status", plist_new_string("Complete"));
    send(reply);
}

// diagnostics_relay: the battery's IORegistry entry (the phone's "AppleSmartBattery" values).
void serveDiagnostics(int fd, const std::shared_ptr<Phone>& phone)
{
    for (;;) {
        plist_t request = receiveFramed(fd);
        if (!request) {
            return;
        }
        const std::string kind = stringOf(request, "Request");
        plist_free(request);
        plist_t reply = plist_new_dict();
        // Requests of other kinds get this bare success without diagnostics.
        plist_dict_set_item(reply, "Status", plist_new_string("Success"));
        if (kind == "IORegistry") {
            plist_t registry = nullptr;
            {
                std::lock_guard<std::mutex> lock(stateMutex);
                const plist_t battery = plist_dict_get_item(phone->values, "AppleSmartBattery");
                // Has to be a copy, since freeing the reply frees the whole tree. A phone without
                // battery values answers with an empty dictionary.
                registry = battery ? plist_copy(battery) : plist_new_dict();
            }
            plist_t diagnostics = plist_new_dict();
            plist_dict_set_item(diagnostics, "IORegistry", registry);
            plist_dict_set_item(reply, "Diagnostics", diagnostics);
        }
        const bool sent = sendFramed(fd, reply);
        plist_free(reply);
        if (!sent || kind == "Goodbye") {
            return;
        }
    }
}

// --- usbmuxd ------------------------------------------------------------------------------

void track(const std::shared_ptr<Phone>& phone, int fd, bool open)
{
    // Called around the service of one connection. The notification goes out while the lock is
    // held, so wait-connections sees the new state when it wakes.
    std::lock_guard<std::mutex> lock(stateMutex);
    if (open) {
        phone->connections.insert(fd);
    } else {
        phone->connections.erase(fd);
    }
    stateChanged.notify_all();
}

// Runs in a thread of its own for each client. It answers usbmux requests in a loop until a
// Connect succeeds; from then on the socket belongs to the phone's service and never returns to
// usbmux. Owns fd and closes it at the end.
void serveClient(int fd)
{
    for (;;) {
        MuxHeader header;
        // A length below 16 would make the subtraction below wrap, so it ends the connection.
        if (!readAll(fd, &header, sizeof header) || header.length < sizeof header ||
            header.length > MaxMessage) {
            break;
        }
        std::vector<char> data(header.length - sizeof header);
        if (!data.empty() && !readAll(fd, data.data(), data.size())) {
            break;
        }
        // Null if the body is no plist. The type is then empty and the request falls through to
        // the unknown case at the end.
        plist_t request = parse(data);
        const std::string type = stringOf(request, "MessageType");
        if (type == "ListDevices" && hugeLists) {
            // Announces 4294967280 bytes, 16 short of 4 GiB, and sends only 4096 before closing. A
            // client that reserves memory by the header alone is caught by this.
            MuxHeader huge{0xFFFFFFF0u, 1, 8, header.tag};
            writeAll(fd, &huge, sizeof huge);
            const std::string some(4096, '<');
            writeAll(fd, some.data(), some.size());
            plist_free(request);
            break;
        } else if (type == "ListDevices") {
            plist_t list = plist_new_array();
            {
                std::lock_guard<std::mutex> lock(stateMutex);
                for (const auto& entry : phones) {
                    plist_array_append_item(list, attachedMessage(*entry.second));
                }
            }
            plist_t reply = plist_new_dict();
            plist_dict_set_item(reply, "DeviceList", list);
            sendMux(fd, header.tag, reply);
            plist_free(reply);
        } else if (type == "Listen") {
            // Held from the answer until the client is on the list. That puts the result first,
            // then the phones already there, then live events. A phone plugged meanwhile is in the
            // map by now or is broadcast once the lock is free, so it can't be missed.
            std::lock_guard<std::mutex> listening(listenersMutex);
            sendResult(fd, header.tag, ResultOk);
            std::lock_guard<std::mutex> lock(stateMutex);
            for (const auto& entry : phones) {
                plist_t message = attachedMessage(*entry.second);
                // Phones already plugged are announced like new ones, so a listener needs no
                // separate ListDevices.
                sendMux(fd, 0, message);
                plist_free(message);
            }
            listeners.insert(fd);
        } else if (type == "ReadBUID") {
            plist_t reply = plist_new_dict();
            plist_dict_set_item(reply, "BUID", plist_new_string("FAKE-SYSTEM-BUID"));
            sendMux(fd, header.tag, reply);
            plist_free(reply);
        } else if (type == "ReadPairRecord") {
            const std::string udid = stringOf(request, "PairRecordID");
            plist_t record = nullptr;
            {
                std::lock_guard<std::mutex> lock(stateMutex);
                const auto found = pairRecords.find(udid);
                if (found != pairRecords.end()) {
                    // Copied so that it can be turned into XML after the lock is released, even if
                    // a command replaces the stored record.
                    record = plist_copy(found->second);
                }
            }
            if (!record) {
                sendResult(fd, header.tag, ResultBadDevice);
            } else {
                // The record travels as XML inside a data item, a plist within a plist.
                // SavePairRecord unpacks the same form.
                const std::string xml = xmlOf(record);
                plist_free(record);
                plist_t reply = plist_new_dict();
                plist_dict_set_item(reply, "PairRecordData",
                                    plist_new_data(xml.data(), std::uint64_t(xml.size())));
                sendMux(fd, header.tag, reply);
                plist_free(reply);
            }
        } else if (type == "SavePairRecord") {
            const std::string udid = stringOf(request, "PairRecordID");
            const plist_t data = plist_dict_get_item(request, "PairRecordData");
            if (data && plist_get_node_type(data) == PLIST_DATA) {
                char* bytes = nullptr;
                std::uint64_t length = 0;
                plist_get_data_val(data, &bytes, &length);
                plist_t record = nullptr;
                plist_from_memory(bytes, std::uint32_t(length), &record);
                std::free(bytes);
                std::lock_guard<std::mutex> lock(stateMutex);
                // Only a record that could be parsed replaces the stored one, which has to be
                // freed before its pointer is overwritten.
                if (record) {
                    if (pairRecords.count(udid)) {
                        plist_free(pairRecords[udid]);
                    }
                    pairRecords[udid] = record;
                }
            }
            sendResult(fd, header.tag, ResultOk);
        } else if (type == "DeletePairRecord") {
            sendResult(fd, header.tag, ResultOk);
        } else if (type == "Connect") {
            const std::uint32_t deviceId = std::uint32_t(numberOf(request, "DeviceID"));
            // The client sends the port in network byte order: on a little-endian machine port
            // 62078 (0xF27E) arrives as the number 32498 (0x7EF2).
            const std::uint16_t port = ntohs(std::uint16_t(numberOf(request, "PortNumber")));
            // Freed here because the ways out of this branch, continue and break, skip the shared
            // cleanup below the chain.
            plist_free(request);
            const std::shared_ptr<Phone> phone = phoneById(deviceId);
            std::string service;
            if (phone && port != LockdownPort) {
                std::lock_guard<std::mutex> lock(stateMutex);
                const auto found = phone->services.find(port);
                if (found != phone->services.end()) {
                    service = found->second;
                    // Erased at once, so the port can't be used by a second connection.
                    phone->services.erase(found);
                }
            }
            if (!phone || (port != LockdownPort && service.empty())) {
                sendResult(fd, header.tag, phone ? ResultRefused : ResultBadDevice);
                // After a refusal the socket still speaks usbmux, and the client may try again on
                // it.
                continue;
            }
            // The client takes the next bytes as the phone's own, so the result must go out before
            // the service starts.
            if (!sendResult(fd, header.tag, ResultOk)) {
                break;
            }
            // From here unplug can end this connection and wait-connections counts it.
            track(phone, fd, true);
            if (port == LockdownPort) {
                serveLockdown(fd, phone);
            } else if (service == "com.apple.mobile.house_arrest") {
                serveHouseArrest(fd, phone);
            } else if (service == "com.apple.mobile.diagnostics_relay") {
                serveDiagnostics(fd, phone);
            } else if (service == "com.apple.afc") {
                // Plain AFC shows the staging folder; the Documents folder is reached through
                // house_arrest.
                serveAfc(fd, phone, "PublicStaging");
            } else {
                serveInstallationProxy(fd, phone);
            }
            // Must come before the close below: once closed, the number may belong to another
            // client, and unplug would shut down the wrong one.
            track(phone, fd, false);
            break;
        } else {
            sendResult(fd, header.tag, 1);
        }
        if (request) {
            plist_free(request);
        }
    }
    {
        // Done before the close for the same reason, so no event is written to a socket that has
        // reused the number.
        std::lock_guard<std::mutex> lock(listenersMutex);
        listeners.erase(fd);
    }
    ::close(fd);
    --connectionsOpen;
}

// --- commands -----------------------------------------------------------------------------

plist_t typedValue(const std::string& type, const std::string& text)
{
    // Builds the node for the value command. The caller owns it; an unknown type gives null.
    if (type == "string") {
        return plist_new_string(text.c_str());
    }
    if (type == "int") {
        // Decimal and unsigned; text without leading digits gives 0.
        return plist_new_uint(std::strtoull(text.c_str(), nullptr, 10));
    }
    if (type == "bool") {
        return plist_new_bool(text == "true" || text == "1");
    }
    if (type == "data") {
        return plist_new_data(text.data(), text.size());
    }
    if (type == "dict") {
        plist_t dict = plist_new_dict();
        // A dictionary always has this one entry, enough for a value whose type isn't the one a
        // client expects.
        plist_dict_set_item(dict, "Text", plist_new_string(text.c_str()));
        return dict;
    }
    return nullptr;
}

void setValue(Phone& phone, const std::string& domain, const std::string& key, plist_t value)
{
    // Takes ownership of value and replaces what was stored under the key. For a phone already in
    // the map, the caller holds stateMutex.
    plist_t dict = phone.values;
    if (!domain.empty()) {
        dict = plist_dict_get_item(phone.values, domain.c_str());
        if (!dict) {
            plist_dict_set_item(phone.values, domain.c_str(), plist_new_dict());
            // Looked up again to go on with the node that is now inside the phone's dictionary.
            dict = plist_dict_get_item(phone.values, domain.c_str());
        }
    }
    plist_dict_set_item(dict, key.c_str(), value);
}

std::shared_ptr<Phone> newPhone(const std::string& udid)
{
    // The phone is not in the map yet and no other thread can see it, so it is filled without a
    // lock. These are defaults that KEY=VALUE words and the value command can override.
    auto phone = std::make_shared<Phone>();
    phone->udid = udid;
    phone->values = plist_new_dict();
    setValue(*phone, "", "DeviceName", plist_new_string(("Phone " + udid).c_str()));
    setValue(*phone, "", "DeviceClass", plist_new_string("iPhone"));
    setValue(*phone, "", "ProductType", plist_new_string("iPhone12,1"));
    setValue(*phone, "", "ProductVersion", plist_new_string("16.5"));
    setValue(*phone, "", "BuildVersion", plist_new_string("20F66"));
    setValue(*phone, "", "SerialNumber", plist_new_string("F2LXK0AAAA11"));
    setValue(*phone, "", "UniqueDeviceID", plist_new_string(udid.c_str()));
    setValue(*phone, "", "ModelNumber", plist_new_string("MWLT2"));
    setValue(*phone, "", "RegionInfo", plist_new_string("ZD/A"));
    setValue(*phone, "", "DevicePublicKey",
             plist_new_data(DevicePublicKey, sizeof DevicePublicKey - 1));
    setValue(*phone, "com.apple.mobile.battery", "BatteryCurrentCapacity", plist_new_uint(85));
    setValue(*phone, "com.apple.mobile.battery", "BatteryIsCharging", plist_new_bool(1));
    setValue(*phone, "com.apple.mobile.battery", "ExternalConnected", plist_new_bool(1));
    setValue(*phone, "com.apple.mobile.battery", "FullyCharged", plist_new_bool(0));
    setValue(*phone, "com.apple.disk_usage", "TotalDiskCapacity", plist_new_uint(64000000000ull));
    setValue(*phone, "com.apple.disk_usage", "AmountDataAvailable", plist_new_uint(48200000000ull));
    setValue(*phone, "AppleSmartBattery", "CycleCount", plist_new_uint(312));
    setValue(*phone, "AppleSmartBattery", "DesignCapacity", plist_new_uint(3110));
    setValue(*phone, "AppleSmartBattery", "NominalChargeCapacity", plist_new_uint(2768));
    setValue(*phone, "com.apple.international", "Language", plist_new_string("en"));
    setValue(*phone, "com.apple.international", "Locale", plist_new_string("en_GB"));
    return phone;
}

// Applies "trust=..." and "app=..." and KEY=VALUE words; the caller holds stateMutex.
std::string applySettings(Phone& phone, std::istringstream& words)
{
    std::string word;
    // Works from left to right and stops at the first bad word; the words before it stay applied.
    while (words >> word) {
        // Only the first equals sign separates, so "A=b=c" sets A to "b=c".
        const auto equals = word.find('=');
        if (equals == std::string::npos) {
            return "error expected KEY=VALUE: " + word;
        }
        const std::string key = word.substr(0, equals);
        std::string value = word.substr(equals + 1);
        // Words end at spaces, so a plus stands for one: "DeviceName=My+Phone" gives "My Phone". A
        // real plus needs the value command, which takes the rest of the line as it is.
        for (char& c : value) {
            if (c == '+') {
                c = ' ';
            }
        }
        if (key == "trust") {
            phone.trust = value;
            // A host that has already paired is kept. This changes the phone only: the pairing
            // record and the Paired event come from the plug and trust commands.
            if (value == "yes" && phone.hostId.empty()) {
                phone.hostId = "FAKE-HOST-" + phone.udid;
            }
        } else if (key == "app") {
            phone.app = value == "yes";
        } else if (key == "DeviceID") {
            phone.deviceId = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            // Stored as a string in the root domain. Other types and domains need the value
            // command.
            setValue(phone, "", key, plist_new_string(value.c_str()));
        }
    }
    return "ok";
}

void givePairRecord(const Phone& phone)
{
    // The caller holds stateMutex and has set hostId: the record must carry the same HostID, or
    // StartSession will refuse the client that uses it.
    if (pairRecords.count(phone.udid)) {
        plist_free(pairRecords[phone.udid]);
    }
    pairRecords[phone.udid] = pairRecordFor(phone.hostId);
}

std::string plug(std::istringstream& words)
{
    std::string udid;
    words >> udid;
    if (udid.empty()) {
        return "error no UDID";
    }
    auto phone = newPhone(udid);
    // The event is prepared under the lock, but sent after it, since broadcast needs
    // listenersMutex.
    plist_t attached = nullptr;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Checked before any setting is applied. To plug a phone anew, unplug it first; it then
        // starts again from the defaults.
        if (phones.count(udid)) {
            return "error already plugged";
        }
        const std::string result = applySettings(*phone, words);
        if (result != "ok") {
            return result;
        }
        // Numbers are handed out only after the settings are known, so a DeviceID given on the
        // line uses none up.
        if (!phone->deviceId) {
            phone->deviceId = nextDeviceId++;
        }
        if (phone->trust == "yes") {
            if (phone->hostId.empty()) {
                phone->hostId = "FAKE-HOST-" + udid;
            }
            givePairRecord(*phone);
        } else if (pairRecords.count(udid)) {
            // A phone that does not trust the PC: usbmuxd has no record of it either.
            plist_free(pairRecords[udid]);
            pairRecords.erase(udid);
        }
        phones[udid] = phone;
        attached = attachedMessage(*phone);
    }
    std::error_code error;
    // The folders are made before the event goes out, so a client that reacts to it at once finds
    // them. Files left from an earlier plug of the same UDID stay.
    std::filesystem::create_directories(root / udid / "Documents", error);
    std::filesystem::create_directories(root / udid / "PublicStaging", error);
    broadcast(attached);
    return "ok";
}

std::string command(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "plug") {
        return plug(words);
    }
    if (verb == "crowd") {
        int count = 0;
        words >> count;
        for (int i = 1; i <= count; ++i) {
            // A stream with nothing but the name, so each phone gets default settings and is
            // trusted.
            std::istringstream none("crowd-" + std::to_string(i));
            // Stops at the first failure and keeps the phones plugged so far. A second crowd fails
            // at "crowd-1" while the first one is still there.
            if (plug(none) != "ok") {
                return "error crowd " + std::to_string(i);
            }
        }
        return "ok";
    }
    std::string udid;
    // The second word is the UDID for most commands, but the on or off of huge-lists, which is why
    // that one is handled before the lookup.
    words >> udid;
    if (verb == "huge-lists") {
        hugeLists = udid == "on";
        return "ok";
    }
    // Handled before the lock is taken, because unplug locks stateMutex itself and the mutex isn't
    // recursive. An unknown UDID is answered "ok" too.
    if (verb == "unplug") {
        unplug(udid);
        return "ok";
    }
    // Held for all commands below, which need an existing phone: an unknown verb with an unknown
    // UDID is reported as a missing phone.
    std::unique_lock<std::mutex> lock(stateMutex);
    const auto found = phones.find(udid);
    if (found == phones.end()) {
        return "error no phone " + udid;
    }
    Phone& phone = *found->second;
    if (verb == "trust") {
        phone.trust = "yes";
        // Replaces a host paired earlier, to match the record that givePairRecord stores next.
        phone.hostId = "FAKE-HOST-" + phone.udid;
        givePairRecord(phone);
        const std::uint32_t deviceId = phone.deviceId;
        // Released before the event, to keep the lock order. The number was copied first because
        // the phone may change once the lock is gone.
        lock.unlock();
        sendEvent("Paired", deviceId);
        return "ok";
    }
    if (verb == "set") {
        return applySettings(phone, words);
    }
    if (verb == "value") {
        std::string key;
        std::string type;
        std::string text;
        words >> key >> type;
        std::getline(words, text);
        // Drops just the separating space; further spaces belong to the text.
        if (!text.empty() && text[0] == ' ') {
            text.erase(0, 1);
        }
        // "com.apple.disk_usage/TotalDiskCapacity" splits into domain and key at the first slash.
        // Without a slash the value goes into the root domain.
        const auto slash = key.find('/');
        const std::string domain = slash == std::string::npos ? "" : key.substr(0, slash);
        plist_t value = typedValue(type, text);
        if (!value) {
            return "error unknown type " + type;
        }
        setValue(phone, domain, slash == std::string::npos ? key : key.substr(slash + 1), value);
        return "ok";
    }
    if (verb == "fault") {
        // Cleared first, so a phone has one fault at a time and no byte count or error name is
        // left over from the one before.
        phone.fault.clear();
        phone.faultBytes = 0;
        phone.faultText.clear();
        std::string name;
        words >> name;
        if (name == "afc-stall" || name == "afc-stop" || name == "afc-unplug") {
            words >> phone.faultBytes;
        } else if (name == "install-error") {
            words >> phone.faultText;
        }
        phone.fault = name == "none" ? "" : name;
        return "ok";
    }
    if (verb == "wait-connections") {
        // A reference of its own: the wait releases the lock, and a service thread may then unplug
        // the phone and erase the map entry that found points to.
        const auto held = found->second;
        // Waiting gives up stateMutex, without which track couldn't remove the connections. The
        // loop over standard input stands still meanwhile, for 10 seconds at most.
        const bool closed = stateChanged.wait_for(lock, std::chrono::seconds(10),
                                                  [&held] { return held->connections.empty(); });
        return closed ? "ok" : "error connections still open";
    }
    return "error unknown command " + verb;
}

} // namespace

int main(int argc, char** argv)
{
    std::string socketPath;
    int lifetime = 120;
    // Options come in pairs. A last option without a value isn't looked at, and a required one
    // then ends in the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--socket") {
            socketPath = argv[i + 1];
        } else if (option == "--root") {
            root = argv[i + 1];
        } else if (option == "--lifetime") {
            lifetime = std::atoi(argv[i + 1]);
        }
    }
    if (socketPath.empty() || root.empty() || lifetime <= 0) {
        std::fprintf(stderr, "usage: %s --socket PATH --root FOLDER [--lifetime SECONDS]\n",
                     argv[0]);
        return 64;
    }
    // Writes to the sockets already avoid the signal; this covers standard output, whose reader
    // may have gone.
    std::signal(SIGPIPE, SIG_IGN);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison keeps room for the terminating zero that is copied along with the path.
    if (server < 0 || socketPath.size() >= sizeof address.sun_path) {
        std::perror("socket");
        return 1;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink(socketPath.c_str());
    // A socket file left by an earlier run would make bind fail, hence the unlink just before it.
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 64) != 0) {
        std::perror("bind");
        return 1;
    }
    std::thread acceptor([server] {
        for (;;) {
            const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                // A signal or a client that gave up early concerns only that one call; other
                // errors end the accepting thread.
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;
            }
            ++connectionsOpen;
            // Detached, as nobody waits for the client threads: they end with their connection or
            // with the process.
            std::thread(serveClient, client).detach();
        }
    });
    acceptor.detach();
    // The bounded lifetime: whatever the test does, the fake goes.
    std::thread([lifetime] {
        std::this_thread::sleep_for(std::chrono::seconds(lifetime));
        std::fprintf(stderr, "diagnova-fake-usbmuxd: lifetime of %d s over\n", lifetime);
        // Ends the process without destructors, which would tear down the globals under the
        // running threads. Status 3 tells this end apart from a normal one, which gives 0.
        std::_Exit(3);
    }).detach();
    // Printed once the socket is listening, so whoever waits for this line can connect right away.
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Handled here and not in command, so it ends the loop without an answer.
        if (line == "quit") {
            break;
        }
        if (line.empty()) {
            continue;
        }
        std::printf("%s\n", command(line).c_str());
        // Into a pipe standard output is fully buffered; without the flush the test would wait for
        // its answer forever.
        std::fflush(stdout);
    }
    ::unlink(socketPath.c_str());
    // Leaves without running destructors, because detached threads may still use the mutexes and
    // maps. It need not flush buffered output either, which the flush after each answer makes up
    // for.
    std::_Exit(0);
}
