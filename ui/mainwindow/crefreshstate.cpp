/*
 * Keeps the last serial and a few flags between calls: a selection sets whether the phone log is
 * current, a cancelled prompt reads that, and a refresh's end overwrites it.
 */
#include "ui/mainwindow/crefreshstate.h"

#include "log/clogcontent.h"
#include "log/logstatus.h"
#include "ui/mainwindow/exportfilename.h"

CRefreshState::SelectionOutcome
CRefreshState::deviceSelected(bool deviceValid, const QString& serial, CLogContent* mcContent)
{
    SelectionOutcome outcome;
    const QString oldSerial = m_deviceSerial;
    if (deviceValid) {
        m_deviceSerial = serial;
    } else if (mcContent && !mcContent->isValid()) {
        // The serial stays: reconnecting the same phone keeps its log current.
        mcContent->setStatus(DeviceNotConnected);
        outcome.showNotConnected = true;
    }
    // An invalid selection leaves both serials equal, so A, unplugged, A stays current; A then B
    // does not.
    m_mobileLogCurrent = !m_deviceSerial.isEmpty() && m_deviceSerial == oldSerial;
    m_exportFileName = ExportFileName::forSerial(m_deviceSerial);
    outcome.installEnabled = deviceValid;
    outcome.refresh = takeRefresh(deviceValid);
    return outcome;
}

bool CRefreshState::takeRefresh(bool deviceValid)
{
    if (!deviceValid && !m_forcedRefresh)
        return false;
    // A valid device uses up the forced refresh too, so it cannot fire again later.
    m_forcedRefresh = false;
    return true;
}

void CRefreshState::promptCancelled(CLogContent* mcContent) const
{
    if (!mcContent)
        return;
    // Must precede the check below, so that a log invalidated here also gets the aborted status.
    if (!m_mobileLogCurrent)
        mcContent->setValid(false);
    if (!mcContent->isValid())
        mcContent->setStatus(RetrievalAborted);
}

void CRefreshState::refreshEnded(const CLogContent* mcContent)
{
    m_mobileLogCurrent = mcContent && mcContent->isValid();
}

bool CRefreshState::deferRefresh()
{
    if (!m_retrieving)
        return false;
    // Several requests during one retrieval merge into a single owed refresh.
    m_deferredRefresh = true;
    return true;
}

bool CRefreshState::takeDeferredRefresh()
{
    const bool owed = m_deferredRefresh;
    m_deferredRefresh = false;
    return owed;
}
