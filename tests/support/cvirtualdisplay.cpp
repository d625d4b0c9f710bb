#include "tests/support/cvirtualdisplay.h"

#include <QStringList>

CVirtualDisplay::CVirtualDisplay()
{
    // The server picks a free display and writes its number to standard output.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (m_server.waitForStarted(5000) && m_server.waitForReadyRead(10000))
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
}

CVirtualDisplay::~CVirtualDisplay()
{
    m_server.terminate();
    m_server.waitForFinished(5000);
}
