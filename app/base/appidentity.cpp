/*
 * Names the program to Qt and tells whether this start is a first-time run.
 */
#include "app/base/appidentity.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstring>

const QString APPLICATION_NAME = QStringLiteral("Trovane Diagnova");

namespace AppIdentity {

QString organisationName()
{
    return QStringLiteral("Trovane");
}

QString organisationDomain()
{
    return QStringLiteral("trovane.com");
}

void applyIdentity()
{
    QCoreApplication::setOrganizationName(organisationName());
    QCoreApplication::setOrganizationDomain(organisationDomain());
    QCoreApplication::setApplicationName(APPLICATION_NAME);
}

} // namespace AppIdentity

bool isFirstTimeRun(int argc, char* argv[])
{
    if (argc > 1 && argv[1] && std::strcmp(argv[1], AppIdentity::firstTimeRunSwitch) == 0)
        return true;
    // QSettings built without arguments finds its store through the names applyIdentity() sets, so
    // that call has to come before this one. A missing key counts as false.
    QSettings settings;
    return settings.value(QLatin1String(AppIdentity::firstTimeRunKey), false).toBool();
}
