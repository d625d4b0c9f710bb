/*
 * Translates between the names a system gives its files and where they lie below a root folder,
 * and holds the pointer to the system in use. current() gives the one set by setCurrent(), or else
 * the running system. For clean absolute paths, systemPath() undoes filePath().
 */
#include "log/sources/pc/linux/csystemroot.h"

#include "platform/udevdatabase.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<const CSystemRoot*> installed{nullptr};

} // namespace

CSystemRoot::CSystemRoot()
    : m_root(QStringLiteral("/"))
    , m_udev(&Platform::nativeUdevDatabase())
{
}

// An existing root has its links resolved, so systemPath() finds only paths that are spelled with
// the resolved root.
CSystemRoot::CSystemRoot(const QString& root, Platform::IUdevDatabase* udev)
    : m_root(QFileInfo(root).exists() ? QFileInfo(root).canonicalFilePath() : QDir::cleanPath(root))
    , m_udev(udev)
{
}

QString CSystemRoot::filePath(const QString& systemPath) const
{
    if (m_root == QLatin1String("/"))
        return systemPath;
    return m_root + systemPath;
}

QString CSystemRoot::systemPath(const QString& filePath) const
{
    const QString clean = QDir::cleanPath(filePath);
    if (m_root == QLatin1String("/"))
        return clean;
    if (clean == m_root)
        return QStringLiteral("/");
    // The added slash keeps "/tmp/root2/x" from counting as below "/tmp/root"; "/tmp/root/etc/x"
    // becomes "/etc/x".
    if (clean.startsWith(m_root + QLatin1Char('/')))
        return clean.mid(m_root.size());
    return QString();
}

const CSystemRoot& CSystemRoot::current()
{
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static const CSystemRoot running;
    const CSystemRoot* replacement = installed.load();
    return replacement ? *replacement : running;
}

void CSystemRoot::setCurrent(const CSystemRoot* system)
{
    installed.store(system);
}
