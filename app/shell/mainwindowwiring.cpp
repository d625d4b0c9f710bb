/*
 * Passes each listed log to the window and, if there is one, the printer, then hands over the
 * processor and printer, and connects the connector's signals last.
 */
#include "app/shell/mainwindowwiring.h"

#include "app/shell/clogobjectgraph.h"
#include "device/csyncoraconnector.h"
#include "log/clogsource.h"
#include "log/export/clogprinter.h"
#include "ui/mainwindow/cdiagnovamainwin.h"

void wireMainWindow(CDiagnovaMainWin& window, const CLogObjectGraph& logs, CLogPrinter* printer,
                    CSyncoraConnector* connector)
{
    for (const CLogObjectGraph::Entry& entry : logs.sources()) {
        if (printer)
            printer->addSource(entry.source);
        window.setLogContent(entry.page, entry.source->content());
    }
    window.setLogProcessor(logs.processor());
    if (printer)
        window.setLogPrinter(printer);
    // Without a connector the logs and the processor are in place already; only the device signals
    // stay unconnected.
    if (!connector)
        return;
    // The slot runs later, in the window's thread; the emitting thread goes on without waiting for
    // it.
    QObject::connect(connector, &CSyncoraConnector::beforeDeviceSelection, &window,
                     &CDiagnovaMainWin::abortRetrievalRequested, Qt::QueuedConnection);
    QObject::connect(connector, &CSyncoraConnector::deviceSelected, &window,
                     &CDiagnovaMainWin::setSelectedDevice, Qt::QueuedConnection);
    QObject::connect(connector, &CSyncoraConnector::devicesUpdated, &window,
                     &CDiagnovaMainWin::updateDeviceMenu, Qt::QueuedConnection);
}
