/*
 * Puts a temporary folder in place of the Linux root and gives it back at the end. The constructor
 * makes it the current CSystemRoot, answered by the fixture's udev database, and unsets the
 * variables the log reads, so tests add only what they need. Paths inside it are plain text joined
 * to the root, and the helpers that create an entry make its parent folders first. The destructor
 * sets the current root to null, not to an earlier one.
 */
#include "tests/log/sources/clinuxsystemfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything the Linux PC log reads from the environment.
constexpr const char* readVariables[] = {
    "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE",
    "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
    "LC_MEASUREMENT", "LC_IDENTIFICATION", "TZ", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
    "XDG_SESSION_TYPE", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
    "XDG_DATA_HOME", "TMPDIR", "HOME", "DBUS_SYSTEM_BUS_ADDRESS", "ANDROID_ADB_SERVER_PORT",
    "DIAGNOVA_SIM_PHONES", "DIAGNOVA_REGISTRY_FILE"};

} // namespace

CLinuxSystemFixture::CLinuxSystemFixture()
{
    if (!m_dir.isValid())
        return;
    // The canonical path, with links resolved, is what the root must equal below for the fixture
    // to count as valid.
    m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    m_system = std::make_unique<CSystemRoot>(m_root, &m_udev);
    CSystemRoot::setCurrent(m_system.get());
    clearEnvironment();
    m_valid = m_system->root() == m_root;
}

CLinuxSystemFixture::~CLinuxSystemFixture()
{
    CSystemRoot::setCurrent(nullptr);
}

void CLinuxSystemFixture::clearEnvironment()
{
    for (const char* name : readVariables)
        m_environment.unset(name);
}

bool CLinuxSystemFixture::write(const QString& systemPath, const QByteArray& text)
{
    const QString path = filePath(systemPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool CLinuxSystemFixture::link(const QString& systemPath, const QString& target)
{
    const QString path = filePath(systemPath);
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) ==
               0;
}

bool CLinuxSystemFixture::makeFolder(const QString& systemPath)
{
    return QDir().mkpath(filePath(systemPath));
}

bool CLinuxSystemFixture::remove(const QString& systemPath)
{
    const QFileInfo info(filePath(systemPath));
    // isDir() follows links, so a link to a folder is deleted as a link and its target stays.
    if (info.isDir() && !info.isSymLink())
        return QDir(info.filePath()).removeRecursively();
    return QFile::remove(info.filePath());
}

bool CLinuxSystemFixture::makeFifo(const QString& systemPath)
{
    const QString path = filePath(systemPath);
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
