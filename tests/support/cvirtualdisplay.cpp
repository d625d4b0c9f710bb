#include "tests/support/cvirtualdisplay.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

CVirtualDisplay::CVirtualDisplay()
{
    // A display number of its own, far from the low ones that "-displayfd" alone would pick:
    // a server of another test that is just shutting down on such a number removes the socket
    // file of the one started after it under the same number, which then cannot be reached.
    for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
        const int number = QRandomGenerator::global()->bounded(100, 30000);
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        const QString display = QLatin1Char(':') + QString::number(number);
        // With the number given, the server writes it to standard output once it accepts
        // connections; a server that lost the number to another one ends at once. Without
        // -noreset the server resets whenever its last client leaves (an xdotool call of the
        // test), and a program connecting during that reset is turned away.
        m_server.start(QStringLiteral("Xvfb"),
                       {display, QStringLiteral("-noreset"), QStringLiteral("-displayfd"),
                        QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (m_server.waitForStarted(5000) && m_server.waitForReadyRead(10000) &&
            m_server.readLine().trimmed() == QByteArray::number(number)) {
            m_name = display;
            break;
        }
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

CVirtualDisplay::~CVirtualDisplay()
{
    m_server.terminate();
    m_server.waitForFinished(5000);
}
