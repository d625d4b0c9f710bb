#pragma once

#include "device/csyncoradeviceselection.h"
#include "twin/window/ctwinmainwindow.h"
#include "ui/mainwindow/crefreshstate.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>

#include <vector>

class CDeviceIconAsyncProvider;
class CDeviceSelectionComboBox;
class CDiagnovaSisInstaller;
class CDragExportObject;
class CFindBar;
class CLogContent;
class CLogDocumentView;
class CLogItemView;
class CLogView;
class CLogPrinter;
class CLogProcessor;
class CMailSender;
class CStatusLabel;
class CReportFormat;
class CSizeBugStackedWidget;
class CSyncoraConnector;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

/** The program's only main window: the navigation bar with the device combo box, the phone's
 *  picture, the three view buttons, the drag export object and the e-mail button; the three
 *  log views under a status line (the phone's connection, the last refresh); Refresh and
 *  Export below them; File, View and Help in the title bar, every entry with its mnemonic and
 *  the main ones with their keys (F5, Ctrl+S, Ctrl+P, Ctrl+1/2/3). It runs every user-visible
 *  flow: refreshes with their prompt and progress, device selections, export (also to a file
 *  of the user's choice, and by e-mail), print, installation, help and About. While a
 *  retrieval or an installation runs its content waits (disabled); closing the window then
 *  asks, stops the run and closes once it has unwound. Its size, place and name column are
 *  kept in the settings.
 *
 *  Main thread only. The connector lives in the device client's thread and reaches the window
 *  through queued connections; the window holds the connector's read lock for a whole refresh.
 *  The contents, processor, installer, printer and icon provider belong to the start-up
 *  sequence; the widgets belong to the window. */
class CDiagnovaMainWin : public CTwinMainWindow
{
    Q_OBJECT

public:
    CDiagnovaMainWin(const QString& title, CSyncoraConnector* connector);
    ~CDiagnovaMainWin() override;

    /** Hands \a content to the page of that name (LogPages); the object graph's entries name
     *  their pages. */
    void setLogContent(const QString& page, CLogContent* content);
    void setMcLogContent(CLogContent* content);
    void setPcLogContent(CLogContent* content);
    void setUpdexLogContent(CLogContent* content);
    void setLogProcessor(CLogProcessor* processor);
    void setSisInstaller(CDiagnovaSisInstaller* installer) { m_installer = installer; }
    void setLogPrinter(CLogPrinter* printer);
    void setDeviceIconProvider(CDeviceIconAsyncProvider* provider);

    QSize minimumSizeHint() const override;

    /** The export file name the last selection gave; empty before the first one. */
    QString exportFileName() const { return m_state.exportFileName(); }
    const CRefreshState& refreshState() const { return m_state; }

    CLogItemView* mcView() const;
    CLogItemView* pcView() const;
    CLogDocumentView* updexView() const;
    CSizeBugStackedWidget* viewStack() const { return m_viewStack; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* devicePictureLabel() const { return m_devicePicture; }
    CDragExportObject* dragExportObject() const { return m_dragExport; }
    QMenu* deviceMenu() const { return m_deviceMenu; }
    QAction* refreshAction() const { return m_refreshAction; }
    QAction* exportAction() const { return m_exportAction; }
    QAction* printAction() const { return m_printAction; }
    QAction* installAction() const { return m_installAction; }
    QPushButton* exportButton() const { return m_exportButton; }
    QAction* previewAction() const { return m_previewAction; }
    QAction* exportAsAction() const { return m_exportAsAction; }
    QAction* mailAction() const { return m_mailAction; }
    QAction* askBeforeRefreshAction() const { return m_askAction; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* mailButton() const { return m_mailButton; }
    CDeviceSelectionComboBox* deviceComboBox() const { return m_deviceComboBox; }
    /** The status line: the phone's connection and the last refresh. */
    CStatusLabel* connectionLabel() const { return m_connectionLabel; }
    CStatusLabel* refreshedLabel() const { return m_refreshedLabel; }
    /** True while a retrieval or an installation runs. */
    bool isBusy() const { return m_state.isRetrieving() || m_installing; }
    QAction* hidePersonalDetailsAction() const { return m_hidePersonalAction; }
    /** The name export and drag export give the report now: without the phone's serial while
     *  personal details are hidden; empty before the first selection. */
    QString reportFileName() const;
    CFindBar* findBar() const { return m_findBar; }

Q_SIGNALS:
    /** The connector announced a new selection: an open refresh prompt closes. */
    void abortRetrievalRequested();

public Q_SLOTS:
    void updateDeviceMenu();
    void setSelectedDevice(CSyncoraDeviceSelection Selection);
    void setDeviceIcon(QPixmap Icon);
    void requestDeviceSelection(QAction* pAction);
    void autoEnableExporting();
    void displayLogDetail(QString sText);
    void showHelp();
    void showAboutDialog();
    void activatePcView();
    void activateMcView();
    void activateUpdexView();
    void refreshLogs();
    void refreshLogs(CSyncoraDeviceSelection DeviceSelection);
    void refreshLogsOnConnection(CSyncoraDeviceSelection DeviceSelection);
    void forceRefreshLogsOnConnection();
    void exportLogs();
    /** Exports the report in the format named \a sFormat (ReportFormats) where Export puts
     *  its report, under the export file name with that format's extension. */
    void exportLogsInFormat(QString sFormat);
    void installSisPackage();
    void printLogs();
    void updateLogViews();
    /** Shows the report as export would write it now; its Export button exports. */
    void previewReport();
    /** Hides (or shows) personal details in every later export, print and drag export, and
     *  remembers the choice in the settings. */
    void setHidePersonalDetails(bool bHide);
    /** Asks for the file to write the report to, then writes it there. */
    void exportLogsAs();
    /** Opens a message in the user's mail program with the report attached. */
    void sendLogsByMail();
    /** Whether a refresh asks first about the phone application; kept in the settings. */
    void setAskBeforeRefresh(bool bAsk);

protected:
    void showEvent(QShowEvent* event) override;
    /** During a retrieval or an installation: asks, stops it and closes once it ended. */
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createLeftBar(QWidget* parent);
    QWidget* createBottomBar(QWidget* parent);
    QPushButton* createViewButton(const QString& text);
    void createMenuBar();
    /** "Preview report..." and the checkable "Hide personal details in reports". */
    void addReportPrivacyEntries(QMenu* file);
    /** Hands the setting of the menu entry to the processor and the printer. */
    void applyHidePersonalDetails();
    /** The find bar in the strip below the views, hidden, and its keys: Ctrl+F opens it, F3
     *  and Shift+F3 go on in the view shown. */
    void createFindBar(QWidget* bottomBar);
    /** The find bar searches the view the stack shows now. */
    void followCurrentView();
    /** Shows the page at \a index of the page table, its button pressed, its title above. */
    void activatePage(int index);
    /** The item view of the page \a name; null when it has none. */
    CLogItemView* itemView(const char* name) const;
    /** File > Export as ...: an entry for every report format beside the plain text. */
    void addFormatExportEntries(QMenu* file);
    void exportReport(const CReportFormat& format);
    /** A modal message with OK only, of \a width when given. */
    void showMessage(const QString& text, int width = 0);
    /** A message about a file written into \a folder, with a button that opens the folder. */
    void showSavedMessage(const QString& text, const QString& folder, int width);
    /** A retrieval or installation begins (\a working) or ends: the content waits meanwhile. */
    void setWorking(bool working);
    /** Closes the window once a run that was asked to stop has unwound. */
    void closeIfRequested();
    /** Writes the status line from the connector's selection (under its read lock). */
    void updateStatusLine();
    /** The mail program's answer about the report in \a path. */
    void mailFinished(int result, const QString& path);
    /** Comes back to the place and size of the last run, and keeps the window inside its
     *  screen. */
    void restoreWindowSettings();
    void saveWindowSettings();
    void createActions();

    /** A page of the page table (LogPages), in its order: its view and its button. */
    struct CPage
    {
        CLogView* view = nullptr;
        QPushButton* button = nullptr;
    };
    std::vector<CPage> m_pages;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_mailButton = nullptr;
    CStatusLabel* m_connectionLabel = nullptr;
    CStatusLabel* m_refreshedLabel = nullptr;
    CLogContent* m_mcContent = nullptr;
    CSizeBugStackedWidget* m_viewStack = nullptr;
    CDragExportObject* m_dragExport = nullptr;
    CDeviceSelectionComboBox* m_deviceComboBox = nullptr;
    QMenu* m_deviceMenu = nullptr;
    QLabel* m_devicePicture = nullptr;
    CDeviceIconAsyncProvider* m_iconProvider = nullptr;
    CSyncoraConnector* m_connector;
    CLogProcessor* m_processor = nullptr;
    CDiagnovaSisInstaller* m_installer = nullptr;
    CLogPrinter* m_printer = nullptr;
    QAction* m_refreshAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_installAction = nullptr;
    QAction* m_previewAction = nullptr;
    QAction* m_hidePersonalAction = nullptr;
    QAction* m_exportAsAction = nullptr;
    QAction* m_mailAction = nullptr;
    QAction* m_askAction = nullptr;
    QList<QAction*> m_viewActions;
    CFindBar* m_findBar = nullptr;
    CMailSender* m_mailSender = nullptr;
    CRefreshState m_state;
    QDateTime m_lastRefreshed;
    bool m_firstShow = true;
    bool m_installing = false;
    // A phone is selected: the install action may be used when nothing runs.
    bool m_installAllowed = false;
    // Closing was asked for while a run went on: the run was told to stop.
    bool m_closeRequested = false;
    QPointer<QWidget> m_focusBeforeWork;
    // The keys have not yet been handed to the view after the window opened.
    bool m_keysToView = true;
    // While a print job runs, and whether a refresh was asked for meanwhile.
    bool m_printing = false;
    bool m_refreshAfterPrinting = false;
};
