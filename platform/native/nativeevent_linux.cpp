#include "platform/native/nativeevent.h"

#include "platform/native/nativetext.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// System-wide named events are small files in a private folder of the user (the runtime
// directory, or DIAGNOVA_EVENT_DIR). A file holds the state and a generation that every set
// increases; a waiter watches the files with inotify and remembers the generation it saw last,
// so that a set ends its wait even when another opener resets the event before this waiter
// looks again — as a set on Windows releases every thread waiting at that moment. Unnamed
// events are eventfds, so that one poll covers both kinds.

namespace Platform {

namespace {

// "S GGGGGGGGGGGGGGGGGGGG\n": state '0' or '1', blank, 20 decimal digits of generation.
constexpr std::size_t RecordSize = 23;
constexpr std::size_t MaxNameLength = 200;

struct EventObject
{
    std::atomic<int> references{1};
    bool named = false;
    int fd = -1; // eventfd, or the state file of a named event
    std::string path;
    std::atomic<std::uint64_t> lastSeen{0};
};

EventObject* object(NativeEvent event)
{
    return reinterpret_cast<EventObject*>(event);
}

bool usableFolder(const std::string& path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    // Only a real folder of our own that nobody else may write to.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0;
}

std::string eventFolder()
{
    std::string folder;
    if (const char* configured = std::getenv("DIAGNOVA_EVENT_DIR"); configured && *configured) {
        folder = configured;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = std::string(runtime) + "/diagnova-events";
    } else {
        folder = "/tmp/diagnova-events-" + std::to_string(geteuid());
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::string();
    }
    return usableFolder(folder) ? folder : std::string();
}

// The file name of an event: the name without its namespace prefix, every character other than
// letters, digits, '-' and '_' written as %XXXX, so that no name can leave the folder.
std::string eventFileName(const std::u16string& name)
{
    std::u16string bare = name;
    for (const std::u16string prefix : {u"Global\\", u"Local\\"}) {
        if (bare.compare(0, prefix.size(), prefix) == 0) {
            bare.erase(0, prefix.size());
            break;
        }
    }
    if (bare.empty() || bare.size() > MaxNameLength) {
        return std::string();
    }
    std::string file = "event-";
    for (const char16_t c : bare) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'-' || c == u'_') {
            file += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%04X", unsigned(c));
            file += escaped;
        }
    }
    return file;
}

bool readRecord(int fd, char& state, std::uint64_t& generation)
{
    if (flock(fd, LOCK_SH) != 0) {
        return false;
    }
    char record[RecordSize + 1] = {};
    const ssize_t got = pread(fd, record, RecordSize, 0);
    flock(fd, LOCK_UN);
    state = '0';
    generation = 0;
    if (got <= 0) {
        return true; // created by another opener and not written yet: non-signalled
    }
    state = record[0] == '1' ? '1' : '0';
    generation = std::strtoull(record + 1, nullptr, 10);
    return true;
}

bool writeRecord(int fd, char state, std::uint64_t generation)
{
    char record[RecordSize + 1];
    std::snprintf(record, sizeof record, "%c %020llu\n", state,
                  static_cast<unsigned long long>(generation));
    return pwrite(fd, record, RecordSize, 0) == static_cast<ssize_t>(RecordSize);
}

// Changes a named event under an exclusive lock: set (state 1, next generation) or reset.
// \a generation is the generation after the change.
bool updateRecord(int fd, bool set, std::uint64_t& generation)
{
    if (flock(fd, LOCK_EX) != 0) {
        return false;
    }
    char record[RecordSize + 1] = {};
    const ssize_t got = pread(fd, record, RecordSize, 0);
    generation = got > 0 ? std::strtoull(record + 1, nullptr, 10) : 0;
    if (set) {
        ++generation;
    }
    const bool written = writeRecord(fd, set ? '1' : '0', generation);
    flock(fd, LOCK_UN);
    return written;
}

NativeEvent openNamed(const std::u16string& name, bool create)
{
    const std::string fileName = eventFileName(name);
    if (fileName.empty()) {
        return 0;
    }
    const std::string folder = eventFolder();
    if (folder.empty()) {
        return 0;
    }
    const std::string path = folder + '/' + fileName;
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return 0;
    }
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    char state = '0';
    std::uint64_t generation = 0;
    if (!readRecord(fd, state, generation)) {
        close(fd);
        return 0;
    }
    auto* event = new EventObject;
    event->named = true;
    event->fd = fd;
    event->path = path;
    event->lastSeen = generation;
    return reinterpret_cast<NativeEvent>(event);
}

bool isSignalled(EventObject* event, bool consume)
{
    if (!event->named) {
        pollfd probe{event->fd, POLLIN, 0};
        return poll(&probe, 1, 0) == 1 && (probe.revents & POLLIN);
    }
    char state = '0';
    std::uint64_t generation = 0;
    if (!readRecord(event->fd, state, generation)) {
        return false;
    }
    const bool signalled = state == '1' || generation != event->lastSeen;
    if (signalled && consume) {
        event->lastSeen = generation;
    }
    return signalled;
}

std::int64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

NativeEvent createNativeEvent()
{
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    auto* event = new EventObject;
    event->fd = fd;
    return reinterpret_cast<NativeEvent>(event);
}

NativeEvent openNamedNativeEvent(const std::u16string& name)
{
    return openNamed(name, false);
}

NativeEvent createNamedNativeEvent(const std::u16string& name)
{
    return openNamed(name, true);
}

bool setNativeEvent(NativeEvent handle)
{
    EventObject* event = object(handle);
    if (!event) {
        return false;
    }
    if (event->named) {
        // The handle that sets or resets has seen that change; only the others wake for it.
        std::uint64_t generation = 0;
        const bool updated = updateRecord(event->fd, true, generation);
        event->lastSeen = generation;
        return updated;
    }
    const std::uint64_t one = 1;
    return write(event->fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

bool resetNativeEvent(NativeEvent handle)
{
    EventObject* event = object(handle);
    if (!event) {
        return false;
    }
    if (event->named) {
        std::uint64_t generation = 0;
        const bool updated = updateRecord(event->fd, false, generation);
        event->lastSeen = generation;
        return updated;
    }
    std::uint64_t count = 0;
    return read(event->fd, &count, sizeof count) == sizeof count || errno == EAGAIN;
}

NativeEvent duplicateNativeEvent(NativeEvent handle)
{
    EventObject* event = object(handle);
    if (!event) {
        return 0;
    }
    event->references.fetch_add(1);
    return handle;
}

void closeNativeEvent(NativeEvent handle)
{
    EventObject* event = object(handle);
    if (event && event->references.fetch_sub(1) == 1) {
        close(event->fd);
        delete event;
    }
}

int waitForNativeEvents(const NativeEvent* handles, std::uint32_t count, std::uint32_t timeoutMs)
{
    if (!handles || count == 0 || count > 64) {
        return WaitFailed;
    }
    std::vector<EventObject*> events(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        events[i] = object(handles[i]);
        if (!events[i]) {
            return WaitFailed;
        }
    }

    // One inotify instance per wait, watching every named event's file; the watches exist
    // before the states are first looked at, so no change can slip between look and poll.
    const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    bool watching = notify >= 0;
    std::vector<pollfd> fds;
    for (EventObject* event : events) {
        if (!event->named) {
            fds.push_back({event->fd, POLLIN, 0});
        } else if (watching && inotify_add_watch(notify, event->path.c_str(), IN_MODIFY) < 0) {
            watching = false;
        }
    }
    if (notify >= 0) {
        fds.push_back({notify, POLLIN, 0});
    }

    const std::int64_t deadline = timeoutMs == InfiniteWait ? -1 : nowMs() + timeoutMs;
    int result = WaitFailed;
    for (;;) {
        bool done = false;
        for (std::uint32_t i = 0; i < count && !done; ++i) {
            if (isSignalled(events[i], true)) {
                result = int(i);
                done = true;
            }
        }
        if (done) {
            break;
        }
        int wait = -1;
        if (deadline >= 0) {
            const std::int64_t left = deadline - nowMs();
            if (left <= 0) {
                result = WaitTimedOut;
                break;
            }
            wait = int(left > 0x7FFFFFFF ? 0x7FFFFFFF : left);
        }
        // Without watches (inotify unavailable) named events are looked at a few times a second.
        bool anyNamed = false;
        for (EventObject* event : events) {
            anyNamed = anyNamed || event->named;
        }
        if (anyNamed && !watching && (wait < 0 || wait > 200)) {
            wait = 200;
        }
        const int ready = poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR) {
            result = WaitFailed;
            break;
        }
        if (notify >= 0) {
            alignas(inotify_event) char buffer[4096];
            while (read(notify, buffer, sizeof buffer) > 0) {
            }
        }
    }
    if (notify >= 0) {
        close(notify);
    }
    return result;
}

} // namespace Platform
