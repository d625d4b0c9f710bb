/*
 * Fills three log sources by hand and reads the sample report their export is compared with. The
 * constructor gives the first log a status, the second a tree of items and the third a plain
 * document, and marks the last two valid. withFixedTimeStamp() evens out the one part of a text
 * report that changes from run to run, so that the rest can be compared byte for byte.
 */
#include "tests/support/log/creportfixture.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "tests/support/testdatadir.h"

#include <QFile>
#include <QRegularExpression>

CReportFixture::CReportFixture()
    : mobileLog(QStringLiteral("Mobile device log"), true)
    , pcLog(QStringLiteral("PC log"), true)
    , updexLog(QStringLiteral("Updex log"), false)
{
    mobileLog.setLogStatus(DeviceNotConnected);

    CLogContent* pc = pcLog.content();
    const QStringList os{QStringLiteral("Operating system")};
    // A path lists the section names from the outside in; this one lies one level below os, and
    // two items share it.
    const QStringList shellFolders = os + QStringList{QStringLiteral("Windows shell folders")};
    pc->addItem(os, new CLogItem(QStringLiteral("Windows version"),
                                 QStringLiteral("Microsoft Windows XP Professional (Build 2600)")));
    pc->addItem(
        os, new CLogItem(QStringLiteral("Windows Service Pack"), QStringLiteral("Service Pack 2")));
    pc->addItem(shellFolders,
                new CLogItem(QStringLiteral("AppData"),
                             QStringLiteral("C:\\Documents and Settings\\user\\Application Data")));
    pc->addItem(shellFolders,
                new CLogItem(QStringLiteral("Desktop"),
                             QStringLiteral("C:\\Documents and Settings\\user\\Desktop")));
    // Three lines and a non-ASCII letter in one value: an export has to align the later lines and
    // encode the text.
    pc->addItem(os,
                new CLogItem(QStringLiteral("Environment"),
                             QStringLiteral("PATH=C:\\WINDOWS\nTEMP=C:\\TEMP\nUSERNAME=zo\u00eb")));
    // A name without a value makes an empty section, while the next item has a value that is
    // empty; a report must tell the two apart.
    pc->addItem(os, new CLogItem(QStringLiteral("Empty section")));
    pc->addItem(os, new CLogItem(QStringLiteral("Home directory"), QString()));
    const QStringList hardware{QStringLiteral("Hardware")};
    pc->addItem(hardware, new CLogItem(QStringLiteral("USB manufacturer"),
                                       QStringLiteral("(Standard USB Host Controller)")));
    // The path reaches the item of that name, so the driver becomes its child.
    pc->addItem(hardware + QStringList{QStringLiteral("USB manufacturer")},
                new CLogItem(QStringLiteral("Driver"), QStringLiteral("usbhub.sys")));
    pc->addItem({QStringLiteral("Installed software"), QStringLiteral("Syncora"),
                 QStringLiteral("Components")},
                new CLogItem(QStringLiteral("Tethra"), QStringLiteral("7.1.2")));
    pc->setValid(true);

    CLogContent* updex = updexLog.content();
    updex->setDocument(new QString(QStringLiteral("adl_flash.log:\n"
                                                  "2007-05-14 09:00 Flash started\n"
                                                  "2007-05-14 09:05 Flash done")));
    updex->setValid(true);
}

QByteArray CReportFixture::expectedReport()
{
    QFile file(CTestDataDir::sourcePath(QStringLiteral("export/report.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray withFixedTimeStamp(const QByteArray& report)
{
    // \A ties the match to the start, and the newline after the seconds rules out a zone suffix:
    // 2007-05-14T09:05:00 matches, 2007-05-14T09:05:00Z does not.
    static const QRegularExpression header(QStringLiteral(
        "\\A\nTrovane Diagnova Log\n  exported \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n"));
    QString text = QString::fromUtf8(report);
    const QRegularExpressionMatch match = header.match(text);
    if (!match.hasMatch())
        return QByteArray();
    // The match starts at 0, so its length is exactly the three header lines to replace.
    text.replace(0, match.capturedLength(),
                 QStringLiteral("\nTrovane Diagnova Log\n  exported (time)\n"));
    return text.toUtf8();
}
