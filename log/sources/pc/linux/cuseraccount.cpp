/*
 * Asks the C library's account database for the effective user and the groups of the process.
 * ofProcess and groupName both call a reentrant lookup that fills a caller's buffer, and grow that
 * buffer until the entry fits or the size limit is reached.
 */
#include "log/sources/pc/linux/cuseraccount.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// An entry of the account database is small; a larger one is not taken.
constexpr std::size_t MaxEntryBytes = 1 << 20;
// Far more groups than a user is ever in.
constexpr int MaxGroups = 65536;

std::vector<char> entryBuffer(int sizeName)
{
    // sysconf returns -1 when the system suggests no size; the lookups then start with 1024 bytes.
    const long suggested = sysconf(sizeName);
    return std::vector<char>(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
}

} // namespace

QString CUserAccount::groupName(unsigned gid)
{
    std::vector<char> buffer = entryBuffer(_SC_GETGR_R_SIZE_MAX);
    group entry = {};
    group* found = nullptr;
    for (;;) {
        const int error = getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < MaxEntryBytes) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A missing group is no error: the call returns 0 and leaves found null.
        if (error != 0 || !found || !found->gr_name)
            return QString();
        return QFile::decodeName(found->gr_name);
    }
}

CUserAccount CUserAccount::ofProcess()
{
    CUserAccount account;
    std::vector<char> buffer = entryBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd entry = {};
    passwd* found = nullptr;
    for (;;) {
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < MaxEntryBytes) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == 0 && found && found->pw_name)
            account.m_userName = QFile::decodeName(found->pw_name);
        break;
    }

    const gid_t primary = getegid();
    account.m_primaryGroup = groupName(primary);
    std::vector<gid_t> ids(static_cast<std::size_t>(MaxGroups));
    const int count = getgroups(MaxGroups, ids.data());
    // getgroups gives -1 on failure; the list then shrinks to nothing and the primary group alone
    // remains.
    ids.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    // The kernel's list may or may not hold the effective group, hence the set: 1000 before 4, 27,
    // 1000 gives 1000, 4, 27.
    ids.insert(ids.begin(), primary);
    QSet<gid_t> seen;
    for (const gid_t id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const QString name = groupName(id);
        account.m_groups.append(name.isEmpty() ? QString::number(id) : name);
    }
    return account;
}
