/*
 * Runs one blocking package installation on its own thread, relaying progress and allowing a
 * cancel from outside.
 */
#include "install/csisinstallationthread.h"

#include "device/csyncoraconnector.h"

CSisInstallationThread::CSisInstallationThread(CSyncoraConnector* connector,
                                               const QString& packagePath)
    : m_connector(connector)
    , m_packagePath(packagePath)
{
}

void CSisInstallationThread::abort()
{
    // Set before the cancel, so that a transfer starting just now already finds the flag through
    // the pointer given in run().
    m_aborted = true;
    if (m_connector)
        m_connector->cancelInstallation();
}

void CSisInstallationThread::run()
{
    const QMetaObject::Connection relay =
        connect(m_connector, &CSyncoraConnector::installSisPackageProgress, this,
                &CSisInstallationThread::installationProgress);
    m_connector->installPackage(m_packagePath, &m_succeeded, true, &m_aborted);
    disconnect(relay);
}
