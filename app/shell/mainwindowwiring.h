#pragma once

class CDiagnovaMainWin;
class CLogObjectGraph;
class CLogPrinter;
class CSyncoraConnector;

/** Wires the main window to the logs and the connector as the start does: each log of the
 *  object graph's list to the window's page of its name (and, with a printer, to the printout
 *  in the same order), the processor, and the connector's selection and list signals, queued
 *  since the connector lives in the client's thread. Used by the start-up sequence and by the
 *  tests that build a window of their own. */
void wireMainWindow(CDiagnovaMainWin& window, const CLogObjectGraph& logs, CLogPrinter* printer,
                    CSyncoraConnector* connector);
