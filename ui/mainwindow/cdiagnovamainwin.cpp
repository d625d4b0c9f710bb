#include "ui/mainwindow/cdiagnovamainwin.h"

#include "app/base/appidentity.h"
#include "device/csyncoraconnector.h"
#include "device/icons/cdeviceiconasyncprovider.h"
#include "install/cdiagnovasisinstaller.h"
#include "log/clogcontent.h"
#include "log/export/clogprinter.h"
#include "log/processor/clogprocessor.h"
#include "twin/cconfirmationdialog.h"
#include "twin/cprogressdialog.h"
#include "twin/pixmapwidgets.h"
#include "ui/controls/cdragexportobject.h"
#include "ui/device/cdeviceselectioncombobox.h"
#include "ui/device/deviceactions.h"
#include "ui/dialogs/caboutdialog.h"
#include "ui/dialogs/creportpreviewdialog.h"
#include "ui/dialogs/ctextdisplaydialog.h"
#include "ui/find/cfindbar.h"
#include "ui/mainwindow/exportfilename.h"
#include "ui/mainwindow/helpviewer.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/csizebugstackedwidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QReadWriteLock>
#include <QSettings>
#include <QSizeGrip>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The settings key of File > Hide personal details in reports.
const char* const hidePersonalDetailsKey = "hidePersonalDetails";
// The steps of the printing progress bar.
constexpr int PrintProgressSteps = 100;

/** A label that shows \a path scaled over its whole area, on the bars' dark colour. */
QLabel* createBar(QWidget* parent, const QString& path, QSizePolicy::Policy horizontal,
                  QSizePolicy::Policy vertical)
{
    auto* bar = new QLabel(parent);
    bar->setPixmap(QPixmap(path));
    bar->setScaledContents(true);
    bar->setSizePolicy(horizontal, vertical);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Button, QColor(50, 50, 45));
    palette.setColor(QPalette::Window, QColor(50, 50, 45));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

/** A small box, ticked when \a checked: the menu style draws an action's icon but no check
 *  mark, so a checkable entry shows its state this way. */
QIcon checkBoxIcon(bool checked)
{
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(225, 225, 220), 1));
    painter.drawRect(QRectF(0.5, 0.5, 12, 12));
    if (checked) {
        painter.setPen(QPen(QColor(255, 255, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{3, 6.5}, {5.5, 9.5}, {10, 3.5}};
        painter.drawPolyline(tick, 3);
    }
    painter.end();
    return QIcon(pixmap);
}

QIcon twoStateIcon(const QString& normal, const QString& disabled)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

CDiagnovaMainWin::CDiagnovaMainWin(const QString& title, CSyncoraConnector* connector)
    : CTwinMainWindow(title)
    , m_connector(connector)
{
    m_refreshAction = new QAction(tr("Refresh information"), this);
    connect(m_refreshAction, &QAction::triggered, this,
            qOverload<>(&CDiagnovaMainWin::refreshLogs));
    m_installAction = new QAction(tr("Reinstall Diagnova application to mobile device"), this);
    connect(m_installAction, &QAction::triggered, this, &CDiagnovaMainWin::installSisPackage);
    m_installAction->setEnabled(false);
    m_exportAction = new QAction(tr("Export information"), this);
    connect(m_exportAction, &QAction::triggered, this, &CDiagnovaMainWin::exportLogs);
    m_printAction = new QAction(tr("Print information"), this);
    connect(m_printAction, &QAction::triggered, this, &CDiagnovaMainWin::printLogs);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    setContentWidget(central);

    QLabel* topBar = createBar(central, QStringLiteral(":/graphics/window_topbar.png"),
                               QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    QWidget* bottomBar = createBottomBar(central);

    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addSpacing(11);
    m_titleLabel = new QLabel(topBar);
    m_titleLabel->setObjectName(QStringLiteral("navTitle"));
    topLayout->addWidget(m_titleLabel);

    QWidget* leftBar = createLeftBar(central);

    m_viewStack = new CSizeBugStackedWidget(central);
    m_mcView = new CLogItemView(m_viewStack);
    m_pcView = new CLogItemView(m_viewStack);
    m_updexView = new CLogDocumentView(m_viewStack);
    m_viewStack->addWidget(m_mcView);
    m_viewStack->addWidget(m_pcView);
    m_viewStack->addWidget(m_updexView);
    connect(m_mcView, &CLogItemView::displayLogDetailRequested, this,
            &CDiagnovaMainWin::displayLogDetail);
    connect(m_pcView, &CLogItemView::displayLogDetailRequested, this,
            &CDiagnovaMainWin::displayLogDetail);

    grid->addWidget(leftBar, 0, 0, 3, 1);
    grid->addWidget(topBar, 0, 1);
    grid->addWidget(m_viewStack, 1, 1);
    grid->addWidget(bottomBar, 2, 1);
    createFindBar(bottomBar);

    m_deviceMenu = new QMenu(tr("Select device"), this);
    connect(m_deviceMenu, &QMenu::triggered, this, &CDiagnovaMainWin::requestDeviceSelection);
    createMenuBar();

    activateMcView();
}

CDiagnovaMainWin::~CDiagnovaMainWin() = default;

QWidget* CDiagnovaMainWin::createBottomBar(QWidget* parent)
{
    QLabel* bar = createBar(parent, QStringLiteral(":/graphics/window_bottombar.png"),
                            QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto* layout = new QGridLayout(bar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(0, 1);
    layout->setColumnMinimumWidth(2, 5);
    layout->setColumnMinimumWidth(4, 8);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);

    const QIcon refreshIcon = twoStateIcon(QStringLiteral(":/graphics/icon_refresh.png"),
                                           QStringLiteral(":/graphics/icon_refresh_dimmed.png"));
    m_refreshButton =
        createPixmapButton(bar, QStringLiteral("btn_small"), tr("Refresh"), &refreshIcon);
    connect(m_refreshButton, &QPushButton::clicked, m_refreshAction, &QAction::trigger);
    layout->addWidget(m_refreshButton, 1, 1);

    const QIcon exportIcon = twoStateIcon(QStringLiteral(":/graphics/icon_export.png"),
                                          QStringLiteral(":/graphics/icon_export_dimmed.png"));
    m_exportButton =
        createPixmapButton(bar, QStringLiteral("btn_small"), tr("Export"), &exportIcon);
    connect(m_exportButton, &QPushButton::clicked, m_exportAction, &QAction::trigger);
    layout->addWidget(m_exportButton, 1, 3);

    layout->addWidget(new QSizeGrip(this), 1, 3, 2, 2, Qt::AlignBottom | Qt::AlignRight);
    return bar;
}

QPushButton* CDiagnovaMainWin::createViewButton(const QString& text)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(165, 16);
    button->setCheckable(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-image: url(:/graphics/navbtn_up.png); color: "
                       "white; border: 0px }QPushButton:checked { background-image: "
                       "url(:/graphics/navbtn_down.png) }"));
    auto* label = new QLabel(text, button);
    label->setObjectName(QStringLiteral("navMenu"));
    label->move(7, 0);
    return button;
}

QWidget* CDiagnovaMainWin::createLeftBar(QWidget* parent)
{
    m_mcButton = createViewButton(tr("Mobile device"));
    connect(m_mcButton, &QPushButton::clicked, this, &CDiagnovaMainWin::activateMcView);
    m_pcButton = createViewButton(tr("PC"));
    connect(m_pcButton, &QPushButton::clicked, this, &CDiagnovaMainWin::activatePcView);
    m_updexButton = createViewButton(tr("Updex log"));
    connect(m_updexButton, &QPushButton::clicked, this, &CDiagnovaMainWin::activateUpdexView);

    m_dragExport = new CDragExportObject(this);
    m_dragExport->setObjectName(QStringLiteral("dragObj"));
    m_dragExport->setDragEnabled(false);

    m_deviceComboBox = new CDeviceSelectionComboBox(m_connector, false, this);
    m_deviceComboBox->setObjectName(QStringLiteral("deviceComboBox"));
    m_deviceComboBox->setFixedWidth(120);

    m_devicePicture = createPixmapLabel(this, QStringLiteral(":/graphics/mcpic_generic_off.png"));
    QLabel* separator1 = createPixmapLabel(this, QStringLiteral(":/graphics/navbar_separator.png"));
    QLabel* separator2 = createPixmapLabel(this, QStringLiteral(":/graphics/navbar_separator.png"));

    QLabel* bar = createBar(parent, QStringLiteral(":/graphics/window_leftbar.png"),
                            QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    auto* layout = new QVBoxLayout(bar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    layout->addSpacing(8);
    layout->addWidget(m_deviceComboBox, 0, centred);
    layout->addSpacing(21);
    layout->addWidget(m_devicePicture, 0, centred);
    layout->addStretch(1);
    layout->addWidget(separator1, 0, centred);
    layout->addSpacing(27);
    layout->addStretch(1);
    layout->addWidget(m_mcButton, 0, centred);
    layout->addWidget(m_pcButton, 0, centred);
    layout->addWidget(m_updexButton, 0, centred);
    layout->addSpacing(27);
    layout->addStretch(1);
    layout->addWidget(separator2, 0, centred);
    layout->addSpacing(27);
    layout->addStretch(1);
    layout->addWidget(m_dragExport, 0, centred);
    layout->addSpacing(16);
    return bar;
}

void CDiagnovaMainWin::createMenuBar()
{
    auto* menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(tr("File"));
    file->addMenu(m_deviceMenu);
    file->addSeparator();
    file->addAction(m_refreshAction);
    file->addAction(m_installAction);
    file->addAction(m_exportAction);
    file->addAction(m_printAction);
    addReportPrivacyEntries(file);
    file->addSeparator();
    file->addAction(tr("Exit"), this, &QWidget::close);

    QMenu* help = menuBar->addMenu(tr("Help"));
    help->addAction(tr("Help topics"), this, &CDiagnovaMainWin::showHelp);
    help->addSeparator();
    help->addAction(tr("About ") + APPLICATION_NAME, this, &CDiagnovaMainWin::showAboutDialog);
    setMenuWidget(menuBar);
}

void CDiagnovaMainWin::createFindBar(QWidget* bottomBar)
{
    m_findBar = new CFindBar(bottomBar);
    m_findBar->hide();
    // The bar takes the strip's stretching column, left of Refresh and Export.
    if (auto* layout = qobject_cast<QGridLayout*>(bottomBar->layout()))
        layout->addWidget(m_findBar, 1, 0);

    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, m_findBar, &CFindBar::openBar);
    auto* next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::Key_F3));
    connect(next, &QAction::triggered, m_findBar, &CFindBar::findNext);
    auto* previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(previous, &QAction::triggered, m_findBar, &CFindBar::findPrevious);
    addActions({find, next, previous});

    connect(m_viewStack, &QStackedWidget::currentChanged, this,
            &CDiagnovaMainWin::followCurrentView);
    // Closed, the bar hands the keys back to the view it searched, so Ctrl+C copies the mark.
    connect(m_findBar, &CFindBar::closed, this, [this] {
        if (QWidget* view = m_viewStack->currentWidget())
            view->setFocus(Qt::OtherFocusReason);
    });
    followCurrentView();
}

void CDiagnovaMainWin::followCurrentView()
{
    m_findBar->setTarget(dynamic_cast<CLogView*>(m_viewStack->currentWidget()));
}

void CDiagnovaMainWin::setMcLogContent(CLogContent* content)
{
    m_mcContent = content;
    m_mcView->setLogContent(content);
}

void CDiagnovaMainWin::setPcLogContent(CLogContent* content)
{
    m_pcView->setLogContent(content);
}

void CDiagnovaMainWin::setUpdexLogContent(CLogContent* content)
{
    m_updexView->setLogContent(content);
}

void CDiagnovaMainWin::setLogProcessor(CLogProcessor* processor)
{
    m_processor = processor;
    m_dragExport->setLogProcessor(processor);
    applyHidePersonalDetails();
}

void CDiagnovaMainWin::setLogPrinter(CLogPrinter* printer)
{
    m_printer = printer;
    applyHidePersonalDetails();
}

void CDiagnovaMainWin::setDeviceIconProvider(CDeviceIconAsyncProvider* provider)
{
    m_iconProvider = provider;
    connect(provider, &CDeviceIconAsyncProvider::iconAvailable, this,
            &CDiagnovaMainWin::setDeviceIcon);
}

QSize CDiagnovaMainWin::minimumSizeHint() const
{
    return QWidget::minimumSizeHint() + QSize(0, 5);
}

void CDiagnovaMainWin::showEvent(QShowEvent* event)
{
    CTwinMainWindow::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // Each item view places its column handle while it is the visible page.
    activatePcView();
    m_pcView->initLayout();
    activateMcView();
    m_mcView->initLayout();
}

void CDiagnovaMainWin::activateView(QPushButton* button, const QString& title, int page)
{
    for (QPushButton* other : {m_mcButton, m_pcButton, m_updexButton})
        if (other != button)
            other->setChecked(false);
    m_titleLabel->setText(title);
    m_viewStack->setCurrentIndex(page);
    button->setChecked(true);
}

void CDiagnovaMainWin::activateMcView()
{
    activateView(m_mcButton, tr("Mobile device"), 0);
}

void CDiagnovaMainWin::activatePcView()
{
    activateView(m_pcButton, tr("PC"), 1);
}

void CDiagnovaMainWin::activateUpdexView()
{
    activateView(m_updexButton, tr("Updex log"), 2);
}

void CDiagnovaMainWin::updateLogViews()
{
    m_mcView->updateView(true);
    m_pcView->updateView(true);
    m_updexView->updateView(true);
}

void CDiagnovaMainWin::setSelectedDevice(CSyncoraDeviceSelection Selection)
{
    if (m_iconProvider) {
        if (Selection.isValid())
            setLabelPixmap(m_devicePicture, m_iconProvider->genericPicture(true));
        m_iconProvider->requestUpdate();
    }
    if (!m_connector)
        return;

    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection current = m_connector->currentSelection(&lock);
    const CRefreshState::SelectionOutcome outcome =
        m_state.deviceSelected(current.isValid(), current.serialNumber(), m_mcContent);
    if (outcome.showNotConnected)
        m_mcView->updateView(false);
    if (m_processor)
        m_processor->setExportFileName(reportFileName());
    m_installAction->setEnabled(outcome.installEnabled);
    if (outcome.refresh)
        refreshLogs(current);
    lock->unlock();
}

void CDiagnovaMainWin::refreshLogsOnConnection(CSyncoraDeviceSelection DeviceSelection)
{
    if (m_state.takeRefresh(DeviceSelection.isValid()))
        refreshLogs(DeviceSelection);
}

void CDiagnovaMainWin::forceRefreshLogsOnConnection()
{
    m_state.forceRefresh();
}

void CDiagnovaMainWin::refreshLogs()
{
    if (!m_connector) {
        refreshLogs(CSyncoraDeviceSelection());
        return;
    }
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection current = m_connector->currentSelection(&lock);
    refreshLogs(current);
    lock->unlock();
}

void CDiagnovaMainWin::refreshLogs(CSyncoraDeviceSelection DeviceSelection)
{
    if (m_printing) {
        m_refreshAfterPrinting = true;
        return;
    }
    if (DeviceSelection.isValid()) {
        CConfirmationDialog prompt(this, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
        prompt.setText(
            tr("To get the most recent status from your mobile device, use the Diagnova "
               "application on your device.<br /><br />You will find the application in the menu "
               "Applications / My own on your mobile device.<br /><br />When Diagnova has "
               "finished, click Ok."));
        prompt.centerWindow();
        connect(this, &CDiagnovaMainWin::abortRetrievalRequested, &prompt, &CTwinDialog::reject);
        if (!prompt.exec()) {
            m_state.promptCancelled(m_mcContent);
            m_mcView->updateView(false);
            autoEnableExporting();
            return;
        }
    }
    if (!m_processor) {
        autoEnableExporting();
        return;
    }

    CProgressDialog progress(this, CTwinDialog::ButtonCancel);
    progress.setMaxProgress(m_processor->stepCount());
    progress.centerWindow();
    connect(m_processor, &CLogProcessor::progressChanged, &progress, &CProgressDialog::setProgress);
    connect(m_processor, &CLogProcessor::actionTitleChanged, &progress,
            &CProgressDialog::setActionTitle);
    // A phone that stops answering must not hold the user: Cancel ends the run, and the logs it
    // cut off keep "Log retrieval aborted".
    connect(&progress, &CTwinDialog::rejected, m_processor, &CLogProcessor::abortRetrieval);
    progress.show();

    m_processor->retrieve();

    if (progress.cancelButton())
        progress.cancelButton()->setEnabled(false);
    progress.setActionTitle(tr("Setting up log view..."));
    QCoreApplication::processEvents();
    updateLogViews();
    progress.hide();
    m_state.refreshEnded(m_mcContent);
    autoEnableExporting();
}

void CDiagnovaMainWin::autoEnableExporting()
{
    m_dragExport->setDragEnabled(true);
    m_exportButton->setEnabled(true);
    m_exportAction->setEnabled(true);
}

void CDiagnovaMainWin::showMessage(const QString& text, int width)
{
    CConfirmationDialog dialog(this, CTwinDialog::ButtonOk);
    if (width > 0)
        dialog.setFixedWidth(width);
    dialog.setText(text);
    dialog.centerWindow();
    dialog.exec();
}

void CDiagnovaMainWin::exportLogs()
{
    QCoreApplication::processEvents();
    const QDir directory = ExportFileName::exportDirectory(QDir::home());
    const QString name = reportFileName();
    // Before the first selection there is no name: the export fails as any other would.
    const bool saved = m_processor && !name.isEmpty() && m_processor->exportToDirectory(directory);
    if (saved) {
        showMessage(tr("The log information was saved to the text file") + QStringLiteral(" <b>") +
                        name + QStringLiteral("</b> ") + tr("which was placed on your desktop.") +
                        QStringLiteral("<br /><br />") +
                        tr("You can use an email application of your choice to send the file as "
                           "an email attachment."),
                    400);
    } else {
        showMessage(tr("The log information could not be saved to the file") +
                        QStringLiteral(" <b>") +
                        QDir::toNativeSeparators(directory.filePath(name)) +
                        QStringLiteral("</b>.<br /><br />") +
                        tr("Please check there is enough space on the disk and that you have "
                           "sufficient permissions."),
                    500);
    }
}

void CDiagnovaMainWin::printLogs()
{
    QCoreApplication::processEvents();
    if (!m_printer)
        return;
    QPrintDialog dialog(m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // A large log takes a while: the bar shows how far the job is, and Cancel stops it.
    CProgressDialog progress(this, CTwinDialog::ButtonCancel);
    progress.setActionTitle(tr("Printing..."));
    progress.setMaxProgress(PrintProgressSteps);
    progress.centerWindow();
    bool cancelled = false;
    connect(&progress, &CTwinDialog::rejected, &progress, [&cancelled] { cancelled = true; });
    progress.show();
    // The logs must not change under the job: a refresh asked for meanwhile waits for its end.
    m_printing = true;
    const CLogPrinter::Result result = m_printer->print([&](qint64 done, qint64 total) {
        progress.setProgress(total > 0 ? int(done * PrintProgressSteps / total) : 0);
        QCoreApplication::processEvents();
        return !cancelled;
    });
    m_printing = false;
    progress.hide();
    if (result == CLogPrinter::Result::Failed)
        showMessage(tr("The document could not be printed. Please make sure that the printer is "
                       "properly connected."));
    if (m_refreshAfterPrinting) {
        m_refreshAfterPrinting = false;
        refreshLogs();
    }
}

void CDiagnovaMainWin::installSisPackage()
{
    if (!m_installer)
        return;
    CProgressDialog progress(this, CTwinDialog::ButtonOk);
    progress.setActionTitle(tr("Installing to mobile device..."));
    progress.setMaxProgress(10);
    progress.centerWindow();
    connect(m_installer, &CDiagnovaSisInstaller::progressChanged, &progress,
            &CProgressDialog::setProgress);
    progress.setOkButtonEnabled(false);
    progress.show();

    if (m_installer->install(QStringLiteral(":/sis/Diagnova.sis"), nullptr)) {
        // A finished transfer may report one step beyond the maximum, which a bar ignores.
        progress.setProgress(10);
        progress.setActionTitle(tr("Please finish the installation on your mobile device."));
        progress.setOkButtonEnabled(true);
        progress.exec();
    } else {
        progress.hide();
        showMessage(tr("Could not install the Diagnova application on the mobile device. Please "
                       "make sure the device is properly connected."));
    }
}

void CDiagnovaMainWin::showHelp()
{
    const QString installDir = QSettings().value(QStringLiteral("installDir")).toString();
    const QString path = HelpViewer::helpFile(installDir);
    // Without the Windows viewer nobody else reports a missing file; say it here.
    if (path.isEmpty()) {
        showMessage(tr("The help file %1 could not be found.")
                        .arg(QStringLiteral("<b>") +
                             HelpViewer::helpArchivePath(installDir).toHtmlEscaped() +
                             QStringLiteral("</b>")));
        return;
    }
    if (!HelpViewer::openHelpFile(path))
        showMessage(
            tr("The help file %1 could not be opened.")
                .arg(QStringLiteral("<b>") + path.toHtmlEscaped() + QStringLiteral("</b>")));
}

void CDiagnovaMainWin::showAboutDialog()
{
    CAboutDialog dialog(this);
    dialog.centerWindow();
    dialog.exec();
}

void CDiagnovaMainWin::displayLogDetail(QString sText)
{
    CTextDisplayDialog dialog(sText, this);
    dialog.centerWindow();
    dialog.exec();
}

void CDiagnovaMainWin::updateDeviceMenu()
{
    if (!m_connector)
        return;
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceMap devices = m_connector->deviceList(&lock);
    // The actions belong to the window, so the menu's clear() would leave them alive.
    const QList<QAction*> old = m_deviceMenu->actions();
    m_deviceMenu->clear();
    qDeleteAll(old);
    m_deviceMenu->addActions(buildDeviceActions(devices, this));
    lock->unlock();
}

void CDiagnovaMainWin::requestDeviceSelection(QAction* pAction)
{
    if (!pAction || !m_connector)
        return;
    m_connector->selectConnection(CSyncoraDeviceSelection::fromVariant(pAction->data()));
}

void CDiagnovaMainWin::setDeviceIcon(QPixmap Icon)
{
    setLabelPixmap(m_devicePicture, Icon);
}

void CDiagnovaMainWin::addReportPrivacyEntries(QMenu* file)
{
    m_previewAction =
        file->addAction(tr("Preview report..."), this, &CDiagnovaMainWin::previewReport);
    m_hidePersonalAction = file->addAction(tr("Hide personal details in reports"));
    m_hidePersonalAction->setCheckable(true);
    const bool hide = QSettings().value(QLatin1String(hidePersonalDetailsKey), false).toBool();
    m_hidePersonalAction->setChecked(hide);
    m_hidePersonalAction->setIcon(checkBoxIcon(hide));
    connect(m_hidePersonalAction, &QAction::toggled, this,
            &CDiagnovaMainWin::setHidePersonalDetails);
}

void CDiagnovaMainWin::setHidePersonalDetails(bool bHide)
{
    if (m_hidePersonalAction->isChecked() != bHide)
        m_hidePersonalAction->setChecked(bHide);
    m_hidePersonalAction->setIcon(checkBoxIcon(bHide));
    QSettings().setValue(QLatin1String(hidePersonalDetailsKey), bHide);
    applyHidePersonalDetails();
    // Before the first selection there is no name to change.
    if (m_processor && !m_state.exportFileName().isEmpty())
        m_processor->setExportFileName(reportFileName());
}

void CDiagnovaMainWin::applyHidePersonalDetails()
{
    const bool hide = m_hidePersonalAction->isChecked();
    if (m_processor)
        m_processor->setHidePersonalDetails(hide);
    if (m_printer)
        m_printer->setHidePersonalDetails(hide);
}

QString CDiagnovaMainWin::reportFileName() const
{
    const QString name = m_state.exportFileName();
    // The attachment's name reaches support staff too.
    if (m_hidePersonalAction->isChecked() && !name.isEmpty())
        return ExportFileName::forSerial(QString());
    return name;
}

void CDiagnovaMainWin::previewReport()
{
    QCoreApplication::processEvents();
    if (!m_processor)
        return;
    QString report;
    {
        QTextStream stream(&report);
        m_processor->writeExport(stream);
    }
    CReportPreviewDialog dialog(report, m_processor->lastReportPlaceholders(),
                                m_processor->hidesPersonalDetails(), this);
    dialog.centerWindow();
    if (dialog.exec())
        exportLogs();
}
