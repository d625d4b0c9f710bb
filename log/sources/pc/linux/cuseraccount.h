#pragma once

#include <QString>
#include <QStringList>

/** Who runs the program, as the system's account database (NSS: files, LDAP, ...) names it:
 *  the user, the primary group and every group the process belongs to. Plain value object. */
class CUserAccount
{
public:
    /** The account of the running process. */
    static CUserAccount ofProcess();

    /** The user's name; empty when the database does not know the user. */
    QString userName() const { return m_userName; }
    /** The name of the process's group; empty when unknown. */
    QString primaryGroup() const { return m_primaryGroup; }
    /** The names of all groups of the process, the primary one first; a group the database
     *  does not know shows as its number. */
    QStringList groups() const { return m_groups; }

    /** The name of the group \a gid; empty when the database does not know it. */
    static QString groupName(unsigned gid);

private:
    QString m_userName;
    QString m_primaryGroup;
    QStringList m_groups;
};
