#pragma once

#include <QString>

class CLogContent;

/** The main window's memory between device selections and refreshes: the serial of the last
 *  phone seen, whether the phone log on screen belongs to the phone selected now, the forced
 *  refresh armed at start-up, and the export file name. Plain rules, tested without a window;
 *  main thread only. */
class CRefreshState
{
public:
    /** What a device selection asks the window to do. */
    struct SelectionOutcome
    {
        /** Show "Mobile device not connected" in the phone view. */
        bool showNotConnected = false;
        /** The install action is available. */
        bool installEnabled = false;
        /** Run a refresh of all logs for the selection. */
        bool refresh = false;
    };

    /** Takes the connector's current selection (\a deviceValid, \a serial) and the phone log
     *  \a mcContent (its status is set when no phone is connected and its log is not valid). */
    SelectionOutcome deviceSelected(bool deviceValid, const QString& serial,
                                    CLogContent* mcContent);

    /** Whether a refresh without a device runs: it does once after forceRefresh(). Clears the
     *  forced refresh when it answers true. */
    bool takeRefresh(bool deviceValid);

    /** The user cancelled the prompt before a refresh: a phone log of another phone is no
     *  longer shown as valid, and an invalid one says "Log retrieval aborted". */
    void promptCancelled(CLogContent* mcContent) const;

    /** A refresh ended: the phone log is current exactly when it is valid. */
    void refreshEnded(const CLogContent* mcContent);

    /** A retrieval runs: the views, export and drag wait for its end. */
    bool isRetrieving() const { return m_retrieving; }
    void setRetrieving(bool retrieving) { m_retrieving = retrieving; }
    /** A refresh asked for while a retrieval runs waits for its end instead of reading the
     *  views half-way: true (and remembered) then, false when none runs. */
    bool deferRefresh();
    /** Whether a deferred refresh is owed; clears it. */
    bool takeDeferredRefresh();

    /** Arms the refresh that the next selection runs even without a device. */
    void forceRefresh() { m_forcedRefresh = true; }
    bool isRefreshForced() const { return m_forcedRefresh; }

    /** Empty before the first selection, then the name ExportFileName::forSerial gives. */
    QString exportFileName() const { return m_exportFileName; }
    QString deviceSerial() const { return m_deviceSerial; }
    bool isMobileLogCurrent() const { return m_mobileLogCurrent; }

private:
    QString m_deviceSerial;
    QString m_exportFileName;
    bool m_mobileLogCurrent = false;
    bool m_forcedRefresh = false;
    bool m_retrieving = false;
    bool m_deferredRefresh = false;
};
