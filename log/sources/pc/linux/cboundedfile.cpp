/*
 * Reads a regular file through one buffer, under a limit for the whole file and one for each line.
 * open() has to succeed first; after it readLine() takes lines from the buffer and calls fill()
 * when it needs more, while readAll() only calls fill() until that stops. m_start marks where the
 * unread part of m_buffer begins. An error or an exceeded limit ends the reading and stays in
 * m_status, so callers look at the status after the last line.
 */
#include "log/sources/pc/linux/cboundedfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype ChunkBytes = 16384;
// A first line of a small system file; the files read so are a few bytes long.
constexpr qint64 SmallFileBytes = 4096;

} // namespace

CBoundedFile::CBoundedFile(const QString& path, qint64 maxBytes, int maxLineBytes)
    : m_path(QFile::encodeName(path))
    , m_maxBytes(maxBytes)
    , m_maxLineBytes(maxLineBytes)
{
}

CBoundedFile::~CBoundedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CBoundedFile::open()
{
    // Not blocking: a FIFO put at a system file's name must not hold the log.
    m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_status = (errno == ENOENT || errno == ENOTDIR) ? Missing : Failed;
        return false;
    }
    // Type and size are asked of the open descriptor, not of the path, so they describe the very
    // file that is read even if the name is given to another one meanwhile.
    struct stat status = {};
    if (::fstat(m_fd, &status) != 0) {
        m_status = Failed;
    } else if (!S_ISREG(status.st_mode)) {
        m_status = NotRegular;
    } else if (status.st_size > m_maxBytes) {
        m_status = TooLarge;
    } else {
        m_status = Ok;
        return true;
    }
    ::close(m_fd);
    m_fd = -1;
    return false;
}

bool CBoundedFile::fill()
{
    if (m_fd < 0 || m_eof)
        return false;
    // Bytes already handed out go first, so the buffer holds just the unfinished line and the new
    // chunk. This moves the data: an index into m_buffer taken before fill() is no longer valid
    // after it.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkBytes);
    ssize_t got = -1;
    do {
        got = ::read(m_fd, m_buffer.data() + old, ChunkBytes);
    } while (got < 0 && errno == EINTR);
    // Zero is the end of the file and leaves the status Ok; a negative result is an error. Either
    // way the bytes read before stay in the buffer, and readLine() still hands them out.
    if (got <= 0) {
        m_buffer.resize(old);
        m_eof = true;
        if (got < 0)
            m_status = Failed;
        return false;
    }
    m_buffer.resize(old + got);
    m_total += got;
    // It grew past the limit while being read, or reports no size (/proc).
    if (m_total > m_maxBytes) {
        m_status = TooLarge;
        m_eof = true;
        m_buffer.clear();
        m_start = 0;
        return false;
    }
    return true;
}

CBoundedFile::LineResult CBoundedFile::readLine(QByteArray& line)
{
    line.clear();
    bool skipping = false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_start);
        if (end >= 0) {
            const qsizetype length = end - m_start;
            // A line of exactly m_maxLineBytes bytes still passes.
            const bool tooLong = skipping || length > m_maxLineBytes;
            if (!tooLong)
                line = m_buffer.mid(m_start, length);
            m_start = end + 1;
            return tooLong ? TooLong : Line;
        }
        // A line longer than the limit is dropped as it comes, so it never fills the memory.
        if (m_buffer.size() - m_start > m_maxLineBytes) {
            // The flag outlives the dropped bytes. With a limit of 4096, the first 16384 bytes of
            // a 20000 byte line are dropped here, and the short rest before the line feed is still
            // reported as TooLong, not as a line of its own.
            skipping = true;
            m_start = m_buffer.size();
        }
        if (!fill()) {
            // With nothing left the answer is End, except that a dropped last line is reported as
            // TooLong once; the next call then gives End.
            if (m_status == TooLarge || m_start >= m_buffer.size()) {
                m_buffer.clear();
                m_start = 0;
                return skipping && m_status != TooLarge ? TooLong : End;
            }
            const bool tooLong = skipping;
            if (!tooLong)
                line = m_buffer.mid(m_start);
            m_buffer.clear();
            m_start = 0;
            return tooLong ? TooLong : Line;
        }
    }
}

CBoundedFile::Status CBoundedFile::readAll(const QString& path, qint64 maxBytes, QByteArray& data)
{
    data.clear();
    CBoundedFile file(path, maxBytes);
    if (!file.open())
        return file.m_status;
    while (file.fill()) {
    }
    // Bytes read before a failure are not passed on: data stays empty unless the status is Ok.
    if (file.m_status == Ok)
        data = file.m_buffer;
    return file.m_status;
}

QString CBoundedFile::firstLine(const QString& path)
{
    CBoundedFile file(path, SmallFileBytes, int(SmallFileBytes));
    QByteArray line;
    if (!file.open() || file.readLine(line) != Line)
        return QString();
    return QString::fromUtf8(line).trimmed();
}
