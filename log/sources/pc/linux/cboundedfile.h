#pragma once

#include <QByteArray>
#include <QString>

/** A system file read with limits: opened without blocking (a FIFO or a device in its place
 *  cannot hold the reader), read only when it is a regular file, and given up when it holds
 *  more bytes than a real one of its kind ever does. Read line by line or whole. Files of
 *  /proc and /sys, which report no size, are read the same way.
 *
 *  Plain value object for one thread; it owns its file descriptor. */
class CBoundedFile
{
public:
    /** How reading went. */
    enum Status
    {
        Ok,
        Missing,    // no such file (or a folder on the way is missing)
        NotRegular, // a folder, a FIFO, a device or a socket
        TooLarge,   // more bytes than the limit
        Failed,     // could not be opened or read
    };

    /** \a maxBytes bounds the whole file, \a maxLineBytes each line. */
    CBoundedFile(const QString& path, qint64 maxBytes, int maxLineBytes = 4096);
    ~CBoundedFile();
    CBoundedFile(const CBoundedFile&) = delete;
    CBoundedFile& operator=(const CBoundedFile&) = delete;

    /** Opens the file; false with status() telling why. */
    bool open();

    /** What the next line is. */
    enum LineResult
    {
        Line,    // \a line holds the next line, without its line feed
        TooLong, // the next line was longer than the limit; it is skipped
        End,     // no more lines; status() tells whether the file was read to its end
    };
    /** Reads the next line; a last line without line feed counts. */
    LineResult readLine(QByteArray& line);

    Status status() const { return m_status; }

    /** The whole file of at most \a maxBytes bytes into \a data; the status of the reading. */
    static Status readAll(const QString& path, qint64 maxBytes, QByteArray& data);
    /** The first line of a small file (such as /proc/sys/kernel/osrelease) without its line
     *  feed and blanks around it; empty when it cannot be read. */
    static QString firstLine(const QString& path);

private:
    bool fill();

    QByteArray m_path;
    qint64 m_maxBytes;
    int m_maxLineBytes;
    int m_fd = -1;
    qint64 m_total = 0;
    bool m_eof = false;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    Status m_status = Failed;
};
