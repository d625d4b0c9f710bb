/*
 * Searches the text files of /proc below the system root for processes by command name and for
 * listening TCP sockets. Folders with all-digit names are taken as processes, and the socket
 * tables are read line by line until one matches. Nothing is kept between calls, so each answer is
 * a snapshot that may be out of date as soon as it is returned.
 */
#include "log/sources/pc/linux/cprocesstable.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/csystemroot.h"

#include <QDirIterator>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// The state of a listening socket in the kernel's socket tables.
constexpr char ListenState[] = "0A";

bool isProcessFolder(const QString& name)
{
    return !name.isEmpty() &&
           std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
}

// "   0: 0100007F:13AD 00000000:0000 0A ..." listens on port 0x13AD.
bool listensIn(const QString& table, quint16 port)
{
    CBoundedFile file(table, CProcessTable::MaxSocketTableBytes, 1024);
    if (!file.open())
        return false;
    QByteArray line;
    bool header = true;
    for (CBoundedFile::LineResult result; (result = file.readLine(line)) != CBoundedFile::End;) {
        // std::exchange() yields true just once, which skips the line of column titles.
        if (result != CBoundedFile::Line || std::exchange(header, false))
            continue;
        // simplified() folds the padding into single blanks, so index 1 is the local address and
        // index 3 the state.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || fields.at(3) != ListenState)
            continue;
        const QByteArray local = fields.at(1);
        const qsizetype colon = local.lastIndexOf(':');
        bool ok = false;
        // The port is hexadecimal: "0100007F:13AD" gives 5037. ok is needed because a failed
        // conversion returns 0, which would match port 0.
        if (colon > 0 && local.mid(colon + 1).toUInt(&ok, 16) == port && ok)
            return true;
    }
    return false;
}

} // namespace

CProcessTable::CProcessTable(const CSystemRoot& system)
    : m_proc(system.filePath(QStringLiteral("/proc")))
{
}

QHash<QString, QList<qint64>> CProcessTable::processesNamed(const QStringList& names) const
{
    QHash<QString, QList<qint64>> found;
    const QSet<QString> wanted(names.begin(), names.end());
    QDirIterator it(m_proc, QDir::Dirs | QDir::NoDotAndDotDot);
    int seen = 0;
    while (it.hasNext() && seen < MaxProcesses) {
        it.next();
        const QString folder = it.fileName();
        if (!isProcessFolder(folder))
            continue;
        // Counted after the name test, so other entries of /proc do not use up the limit.
        ++seen;
        // A process that ended since the listing has no name any more.
        const QString name = CBoundedFile::firstLine(it.filePath() + QStringLiteral("/comm"));
        // The kernel cuts a program's name in comm to 15 characters, so a longer entry in names
        // finds nothing.
        if (wanted.contains(name))
            found[name].append(folder.toLongLong());
    }
    // The order of a folder listing is not by number, hence the sorting.
    for (QList<qint64>& ids : found)
        std::sort(ids.begin(), ids.end());
    return found;
}

bool CProcessTable::listensOnTcpPort(quint16 port) const
{
    // IPv6 sockets have a table of their own; one that listens on both protocols is listed only
    // there.
    return listensIn(m_proc + QStringLiteral("/net/tcp"), port) ||
           listensIn(m_proc + QStringLiteral("/net/tcp6"), port);
}
