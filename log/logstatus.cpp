#include "log/logstatus.h"

#include <QCoreApplication>

// The texts are translated when a content takes them over, so a catalogue installed after
// start-up still applies.
const LogStatusRow logStatusTable[] = {
    {DeviceNotConnected, QT_TRANSLATE_NOOP("QObject", "Mobile device not connected"),
     QT_TRANSLATE_NOOP("QObject",
                       "Please connect your mobile device for Trovane Diagnova to gather "
                       "information about the setup.<br /><br />In case there is more than one "
                       "device connected, please select the one whose status information you "
                       "would like to retrieve.")},
    {LogFileHasErrors, QT_TRANSLATE_NOOP("QObject", "Log file contains errors"),
     QT_TRANSLATE_NOOP("QObject", "Please re-run the Diagnova application on your mobile device "
                                  "and refresh the information.")},
    {LogFileNotRetrieved,
     QT_TRANSLATE_NOOP("QObject", "Could not retrieve the log file from the mobile device"),
     QT_TRANSLATE_NOOP("QObject", "Use the Diagnova application on your mobile device. Reinstall "
                                  "the application on your device from the File menu if needed.")},
    {RetrievalAborted, QT_TRANSLATE_NOOP("QObject", "Log retrieval aborted"),
     QT_TRANSLATE_NOOP("QObject", "Try to refresh the information.")},
    {UpdexLogMissing, QT_TRANSLATE_NOOP("QObject", "Updex log not present"),
     QT_TRANSLATE_NOOP("QObject", "Updex has not been run on this computer.")},
    {0, "", ""},
};
