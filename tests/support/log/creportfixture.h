#pragma once

#include "log/clogsource.h"

#include <QByteArray>
#include <QString>

/** A source whose content the test fills by hand; retrieving it does nothing. */
class CFixedLogSource : public CLogSource
{
public:
    CFixedLogSource(const QString& title, bool structured)
        : CLogSource(title, structured)
    {
    }
    int stepCount() override { return 0; }
    void retrieve() override {}
};

/** The three logs of the committed sample report: a phone log with a status only, a PC log
 *  tree (nested sections, a multi-line value, an item with children, an empty section) and an
 *  updater document. */
class CReportFixture
{
public:
    CReportFixture();

    CFixedLogSource mobileLog;
    CFixedLogSource pcLog;
    CFixedLogSource updexLog;

    /** The committed sample report, byte for byte. */
    static QByteArray expectedReport();
};

/** Replaces the export time on the third line by a fixed text so that two reports compare;
 *  an empty result when the line is not a local ISO time stamp. */
QByteArray withFixedTimeStamp(const QByteArray& report);
