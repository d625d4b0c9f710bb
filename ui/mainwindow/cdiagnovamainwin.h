#pragma once

#include "device/csyncoradeviceselection.h"
#include "twin/ctwinmainwindow.h"
#include "ui/mainwindow/crefreshstate.h"

#include <QPixmap>

class CDeviceIconAsyncProvider;
class CDeviceSelectionComboBox;
class CDiagnovaSisInstaller;
class CDragExportObject;
class CFindBar;
class CLogContent;
class CLogDocumentView;
class CLogItemView;
class CLogPrinter;
class CLogProcessor;
class CSizeBugStackedWidget;
class CSyncoraConnector;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

/** The program's only main window: the navigation bar with the device combo box, the phone's
 *  picture, the three view buttons and the drag export object; the three log views; Refresh
 *  and Export below them; File and Help in the title bar. It runs every user-visible flow:
 *  refreshes with their prompt and progress, device selections, export, print, installation,
 *  help and About.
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

    CLogItemView* mcView() const { return m_mcView; }
    CLogItemView* pcView() const { return m_pcView; }
    CLogDocumentView* updexView() const { return m_updexView; }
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
    void installSisPackage();
    void printLogs();
    void updateLogViews();
    /** Shows the report as export would write it now; its Export button exports. */
    void previewReport();
    /** Hides (or shows) personal details in every later export, print and drag export, and
     *  remembers the choice in the settings. */
    void setHidePersonalDetails(bool bHide);

protected:
    void showEvent(QShowEvent* event) override;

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
    void activateView(QPushButton* button, const QString& title, int page);
    /** A modal message with OK only, of \a width when given. */
    void showMessage(const QString& text, int width = 0);

    QPushButton* m_mcButton = nullptr;
    QPushButton* m_pcButton = nullptr;
    QPushButton* m_updexButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    CLogContent* m_mcContent = nullptr;
    CLogItemView* m_mcView = nullptr;
    CLogItemView* m_pcView = nullptr;
    CLogDocumentView* m_updexView = nullptr;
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
    CFindBar* m_findBar = nullptr;
    CRefreshState m_state;
    bool m_firstShow = true;
    // While a print job runs, and whether a refresh was asked for meanwhile.
    bool m_printing = false;
    bool m_refreshAfterPrinting = false;
};
