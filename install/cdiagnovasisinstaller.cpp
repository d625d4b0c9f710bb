#include "install/cdiagnovasisinstaller.h"

#include "base/core/filesafety.h"
#include "install/csisinstallationthread.h"
#include "twin/dialogs/cconfirmationdialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutexLocker>

namespace {
constexpr qint64 BlockSize = 65536;
constexpr int StepCount = 10;
const QString PackageFileName = QStringLiteral("Diagnova.sis");
} // namespace

CDiagnovaSisInstaller::CDiagnovaSisInstaller(CSyncoraConnector* connector)
    : m_connector(connector)
{
}

CDiagnovaSisInstaller::~CDiagnovaSisInstaller()
{
    // install() deletes its thread before it returns; this only covers a destruction from
    // inside its wait.
    QMutexLocker locker(&m_mutex);
    if (m_thread) {
        m_thread->abort();
        m_thread->wait();
    }
}

int CDiagnovaSisInstaller::stepCount()
{
    return StepCount;
}

int CDiagnovaSisInstaller::stepForPercent(int nProgress)
{
    return int(nProgress / 9.0 + 0.5);
}

void CDiagnovaSisInstaller::reportProgress(int nProgress)
{
    setStep(stepForPercent(nProgress));
}

void CDiagnovaSisInstaller::abortInstallSis()
{
    QMutexLocker locker(&m_mutex);
    if (m_thread && m_thread->isRunning())
        m_thread->abort();
}

QString CDiagnovaSisInstaller::extractPackage(const QString& resourcePath, QWidget* parent)
{
    const QString folder = FileSafety::privateTempFolder();
    bool extracted = false;
    QString target;
    if (!folder.isEmpty()) {
        target = QDir(folder).absoluteFilePath(PackageFileName);
        QFile source(resourcePath);
        FileSafety::CReplacingFile copy(target);
        if (source.open(QIODevice::ReadOnly) && copy.open()) {
            bool ok = true;
            for (;;) {
                const QByteArray block = source.read(BlockSize);
                if (block.isEmpty())
                    break;
                if (copy.device()->write(block) != block.size()) {
                    ok = false;
                    break;
                }
            }
            // A read error or a short write leaves the older copy as it was.
            extracted = ok && source.error() == QFileDevice::NoError && copy.commit();
        }
    }
    if (extracted)
        return QDir::toNativeSeparators(target);

    CConfirmationDialog dialog(parent, CTwinDialog::ButtonOk);
    dialog.setText(tr("Could not extract the Diagnova mobile device application file. Please "
                      "make sure your disk is not full and that you have write permissions "
                      "for your temporary directory."));
    dialog.exec();
    dialog.hide();
    return QString();
}

bool CDiagnovaSisInstaller::install(const QString& packageResource, QWidget* parent)
{
    QMutexLocker locker(&m_mutex);
    if (m_thread || m_extracting)
        return false;
    // The extraction error dialog runs an event loop of its own: a second install() reached
    // through it must fail, not wait for this mutex on the same thread.
    m_extracting = true;
    locker.unlock();
    const QString path = extractPackage(packageResource, parent);
    locker.relock();
    m_extracting = false;
    if (path.isEmpty())
        return false;

    auto* thread = new CSisInstallationThread(m_connector, path);
    m_thread = thread;
    connect(thread, &CSisInstallationThread::installationProgress, this,
            &CDiagnovaSisInstaller::reportProgress);
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start(QThread::InheritPriority);
    locker.unlock();

    // Keeps the windows painted and delivers the progress until the transfer has ended.
    loop.exec();
    thread->wait();

    locker.relock();
    const bool result = thread->succeeded();
    m_thread = nullptr;
    delete thread;
    return result;
}
