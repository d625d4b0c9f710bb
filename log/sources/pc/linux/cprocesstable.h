#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class CSystemRoot;

/** The processes and listening sockets of the system, from /proc: which programs run (by
 *  their command name) and whether a TCP port is listened on. Read without starting any
 *  program. Plain value object. */
class CProcessTable
{
public:
    /** No more process folders are looked at; far more than a desktop runs. */
    static constexpr int MaxProcesses = 262144;
    static constexpr qint64 MaxSocketTableBytes = 64 * 1024 * 1024;

    explicit CProcessTable(const CSystemRoot& system);

    /** The ids of the processes whose command name is one of \a names, by name, lowest
     *  first; names without a process are left out. */
    QHash<QString, QList<qint64>> processesNamed(const QStringList& names) const;
    /** Whether a socket listens on the TCP \a port, on IPv4 or IPv6. */
    bool listensOnTcpPort(quint16 port) const;

private:
    QString m_proc;
};
