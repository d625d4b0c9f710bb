/*
 * Ties the log pages, the commands, the phone selection and the report tools together in one
 * window. A page has the same index in the page table, in m_pages, in the view stack and among the
 * view actions. A new selection goes through m_state, which decides whether a refresh is due, and
 * ends in refreshLogs(). Refreshing, installing and printing stay on the main thread's stack while
 * events still get through, so other slots can be entered in the middle of them; the busy flags
 * turn such calls away or put them off.
 */
#include "ui/mainwindow/cdiagnovamainwin.h"

#include "base/core/appidentity.h"
#include "device/creadlockguard.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/icons/cdeviceiconasyncprovider.h"
#include "install/cdiagnovasisinstaller.h"
#include "log/clogcontent.h"
#include "log/export/clogprinter.h"
#include "log/export/creportformat.h"
#include "log/export/reportformats.h"
#include "log/processor/clogprocessor.h"
#include "twin/controls/pixmapwidgets.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cprogressdialog.h"
#include "twin/style/cplatformlook.h"
#include "ui/controls/cdragexportobject.h"
#include "ui/device/cdeviceselectioncombobox.h"
#include "ui/device/deviceactions.h"
#include "ui/dialogs/caboutdialog.h"
#include "ui/dialogs/creportpreviewdialog.h"
#include "ui/dialogs/ctextdisplaydialog.h"
#include "ui/find/cfindbar.h"
#include "ui/mainwindow/cmailsender.h"
#include "ui/mainwindow/cstatuslabel.h"
#include "ui/mainwindow/exportfilename.h"
#include "ui/mainwindow/helpviewer.h"
#include "ui/mainwindow/logpages.h"
#include "ui/mainwindow/statustexts.h"
#include "ui/mainwindow/windowsettings.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/csizebugstackedwidget.h"

#include "base/core/filesafety.h"
#include "twin/window/ctwintitlebar.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QReadWriteLock>
#include <QScreen>
#include <QSettings>
#include <QSizeGrip>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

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
    // The picture is stretched to any size: it must not make the window larger than a small
    // or scaled screen (the bars' own contents give their minimum).
    bar->setMinimumSize(1, 1);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Button, QColor(50, 50, 45));
    palette.setColor(QPalette::Window, QColor(50, 50, 45));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

// One icon carries both pictures, so a button changes its look with its enabled state and no code
// has to swap them. The empty size lets each file keep its own.
QIcon twoStateIcon(const QString& normal, const QString& disabled)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

// The order of the steps counts. The actions come first, because the bars connect their buttons to
// them. The left bar creates the page buttons before the loop creates the views, and the find bar
// needs both the bottom bar and the view stack. The device menu must exist before the menu bar
// adds it. activatePage() comes near the end, since it touches the page's button, the title and
// the stack.
CDiagnovaMainWin::CDiagnovaMainWin(const QString& title, CSyncoraConnector* connector)
    : CTwinMainWindow(title)
    , m_pages(LogPages::all().size())
    , m_connector(connector)
{
    createActions();
    m_mailSender = new CMailSender(this);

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
    topLayout->addStretch(1);
    // The status line: which phone is connected and when the logs were read.
    for (CStatusLabel** label : {&m_connectionLabel, &m_refreshedLabel}) {
        *label = new CStatusLabel(topBar);
        topLayout->addWidget(*label);
        topLayout->addSpacing(11);
    }

    QWidget* leftBar = createLeftBar(central);

    // One view per page of the page table, in its order; the stack's index is the page's.
    m_viewStack = new CSizeBugStackedWidget(central);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // Only item views can ask for the detail dialog; a page of another kind gets a document
        // view, which has nothing to connect here.
        if (LogPages::all()[i].kind == LogPages::Kind::Items) {
            auto* view = new CLogItemView(m_viewStack);
            connect(view, &CLogItemView::displayLogDetailRequested, this,
                    &CDiagnovaMainWin::displayLogDetail);
            m_pages[i].view = view;
        } else {
            m_pages[i].view = new CLogDocumentView(m_viewStack);
        }
        m_viewStack->addWidget(m_pages[i].view);
    }

    // The left bar spans all three rows, while the top bar, the views and the bottom bar share the
    // second column.
    grid->addWidget(leftBar, 0, 0, 3, 1);
    grid->addWidget(topBar, 0, 1);
    grid->addWidget(m_viewStack, 1, 1);
    grid->addWidget(bottomBar, 2, 1);
    createFindBar(bottomBar);

    m_deviceMenu = new QMenu(tr("Select &device"), this);
    connect(m_deviceMenu, &QMenu::triggered, this, &CDiagnovaMainWin::requestDeviceSelection);
    createMenuBar();

    // Tab walks the window in reading order: the phone, the views, the strip below.
    QWidget* previous = m_deviceComboBox;
    // setTabOrder() links just two widgets at a time, so the last one is carried along: the device
    // box to the first page button, that one to the second, and so on to Export.
    for (const CPage& page : m_pages) {
        setTabOrder(previous, page.button);
        previous = page.button;
    }
    setTabOrder(previous, m_mailButton);
    setTabOrder(m_mailButton, m_refreshButton);
    setTabOrder(m_refreshButton, m_exportButton);

    activatePage(0);
    updateStatusLine();
}

void CDiagnovaMainWin::createActions()
{
    m_refreshAction = new QAction(tr("&Refresh information"), this);
    m_refreshAction->setShortcut(QKeySequence::Refresh);
    // refreshLogs() is overloaded; this picks the form without an argument, which reads the
    // current selection itself.
    connect(m_refreshAction, &QAction::triggered, this,
            qOverload<>(&CDiagnovaMainWin::refreshLogs));
    m_installAction = new QAction(tr("Re&install Diagnova application to mobile device"), this);
    connect(m_installAction, &QAction::triggered, this, &CDiagnovaMainWin::installSisPackage);
    // Installing stays off until setSelectedDevice() learns that the selection allows it.
    m_installAction->setEnabled(false);
    m_exportAction = new QAction(tr("&Export information"), this);
    m_exportAction->setShortcut(QKeySequence::Save);
    connect(m_exportAction, &QAction::triggered, this, &CDiagnovaMainWin::exportLogs);
    m_exportAsAction = new QAction(tr("Export &as..."), this);
    // Not every desktop binds QKeySequence::SaveAs.
    m_exportAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_exportAsAction, &QAction::triggered, this, &CDiagnovaMainWin::exportLogsAs);
    m_mailAction = new QAction(tr("Send by e-&mail..."), this);
    connect(m_mailAction, &QAction::triggered, this, &CDiagnovaMainWin::sendLogsByMail);
    m_printAction = new QAction(tr("&Print information"), this);
    m_printAction->setShortcut(QKeySequence::Print);
    connect(m_printAction, &QAction::triggered, this, &CDiagnovaMainWin::printLogs);
    m_askAction = new QAction(tr("As&k before each refresh"), this);
    m_askAction->setCheckable(true);
    // The stored choice is set before the connection below is made, so loading it does not write
    // it back.
    m_askAction->setChecked(WindowSettings::askBeforeRefresh());
    connect(m_askAction, &QAction::toggled, this, &CDiagnovaMainWin::setAskBeforeRefresh);

    // Ctrl+1, Ctrl+2, ... show the pages in the order of the page table.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        auto* action = new QAction(tr(LogPages::all()[i].menuText), this);
        // The first page gets Ctrl+1 and the ninth Ctrl+9. A tenth would run past Key_9 to a key
        // that is no digit, so later pages have no shortcut.
        if (i < 9)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        // The index is captured by value, because the loop variable is gone by the time the action
        // fires.
        connect(action, &QAction::triggered, this, [this, i] { activatePage(int(i)); });
        m_viewActions.append(action);
    }
    // The keys work wherever the focus is in the window, the menus closed.
    addActions({m_refreshAction, m_exportAction, m_exportAsAction, m_printAction});
    addActions(m_viewActions);
}

CDiagnovaMainWin::~CDiagnovaMainWin() = default;

QWidget* CDiagnovaMainWin::createBottomBar(QWidget* parent)
{
    QLabel* bar = createBar(parent, QStringLiteral(":/graphics/window_bottombar.png"),
                            QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto* layout = new QGridLayout(bar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Column 0 takes the spare width, which pushes Refresh in column 1 and Export in column 3 to
    // the right; columns 2 and 4 are gaps. Rows 0 and 2 share the spare height, so the buttons in
    // row 1 stay centred.
    layout->setColumnStretch(0, 1);
    layout->setColumnMinimumWidth(2, 5);
    layout->setColumnMinimumWidth(4, 8);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);

    const QIcon refreshIcon = twoStateIcon(QStringLiteral(":/graphics/icon_refresh.png"),
                                           QStringLiteral(":/graphics/icon_refresh_dimmed.png"));
    m_refreshButton =
        createPixmapButton(bar, QStringLiteral("btn_small"), tr("Refresh"), &refreshIcon);
    // A click goes through the action, which ignores trigger() while it is disabled. The button's
    // own enabled state is separate and has to be set on its own.
    connect(m_refreshButton, &QPushButton::clicked, m_refreshAction, &QAction::trigger);
    layout->addWidget(m_refreshButton, 1, 1);

    const QIcon exportIcon = twoStateIcon(QStringLiteral(":/graphics/icon_export.png"),
                                          QStringLiteral(":/graphics/icon_export_dimmed.png"));
    m_exportButton =
        createPixmapButton(bar, QStringLiteral("btn_small"), tr("Export"), &exportIcon);
    connect(m_exportButton, &QPushButton::clicked, m_exportAction, &QAction::trigger);
    layout->addWidget(m_exportButton, 1, 3);

    // The grip covers rows 1 and 2 and columns 3 and 4, so it shares a cell with the Export button
    // and sits in the corner without taking room from it.
    layout->addWidget(new QSizeGrip(this), 1, 3, 2, 2, Qt::AlignBottom | Qt::AlignRight);
    return bar;
}

QPushButton* CDiagnovaMainWin::createViewButton(const QString& text)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(165, 16);
    // A click toggles a checkable button by itself. activatePage() sets the state of the page
    // buttons again afterwards, so a click on the button of the page already shown does not leave
    // it unchecked.
    button->setCheckable(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-image: url(:/graphics/navbtn_up.png); color: "
                       "white; border: 0px }QPushButton:checked { background-image: "
                       "url(:/graphics/navbtn_down.png) }"));
    auto* label = new QLabel(text, button);
    label->setObjectName(QStringLiteral("navMenu"));
    label->move(7, 0);
    // The caption is a child label: the button itself carries the name for the keys and for
    // screen readers; Tab reaches it, a click leaves the keys where they were.
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* CDiagnovaMainWin::createLeftBar(QWidget* parent)
{
    // The buttons are made before the views exist. That is enough here, since the lambda holds
    // only the index and looks the page up when it is clicked.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i].button = createViewButton(tr(LogPages::all()[i].title));
        connect(m_pages[i].button, &QPushButton::clicked, this,
                [this, i] { activatePage(int(i)); });
    }

    m_dragExport = new CDragExportObject(this);
    m_dragExport->setObjectName(QStringLiteral("dragObj"));
    // Dragging and mailing stay off until autoEnableExporting() runs, which happens once a refresh
    // has ended or its prompt was turned down.
    m_dragExport->setDragEnabled(false);

    const QIcon mailIcon = twoStateIcon(QStringLiteral(":/graphics/icon_mail.png"),
                                        QStringLiteral(":/graphics/icon_mail_dimmed.png"));
    m_mailButton =
        createPixmapButton(this, QStringLiteral("btn_small"), tr("Send by e-mail"), &mailIcon);
    connect(m_mailButton, &QPushButton::clicked, m_mailAction, &QAction::trigger);
    m_mailButton->setEnabled(false);

    // Without the placeholder, the box keeps the last phone's name and icon when the selection
    // becomes invalid.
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
    // The gaps shrink to their half first, so the window still fits a small or scaled screen.
    layout->addSpacing(8);
    layout->addWidget(m_deviceComboBox, 0, centred);
    layout->addSpacing(21);
    layout->addWidget(m_devicePicture, 0, centred);
    layout->addStretch(1);
    layout->addWidget(separator1, 0, centred);
    layout->addSpacing(13);
    layout->addStretch(1);
    for (const CPage& page : m_pages)
        layout->addWidget(page.button, 0, centred);
    layout->addSpacing(13);
    layout->addStretch(1);
    layout->addWidget(separator2, 0, centred);
    layout->addSpacing(13);
    layout->addStretch(1);
    layout->addWidget(m_dragExport, 0, centred);
    layout->addSpacing(6);
    layout->addWidget(m_mailButton, 0, centred);
    layout->addSpacing(8);
    // As wide as its picture, as high as its contents need.
    bar->setMinimumSize(bar->sizeHint().width(), layout->minimumSize().height());
    return bar;
}

void CDiagnovaMainWin::createMenuBar()
{
    auto* menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(tr("&File"));
    file->addMenu(m_deviceMenu);
    file->addSeparator();
    file->addAction(m_refreshAction);
    file->addAction(m_installAction);
    file->addAction(m_exportAction);
    // These entries copy the state of m_exportAction and follow its changes, so that action must
    // exist by now.
    addFormatExportEntries(file);
    file->addAction(m_exportAsAction);
    file->addAction(m_mailAction);
    file->addAction(m_printAction);
    // This call also creates m_hidePersonalAction, which setLogProcessor(), setLogPrinter() and
    // reportFileName() use without a test. The menu bar therefore has to be built before any of
    // them runs.
    addReportPrivacyEntries(file);
    file->addAction(m_askAction);
    file->addSeparator();
    // Exit goes through close(), so closeEvent() asks its question and saves the settings just as
    // for the title bar's button.
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar->addMenu(tr("&View"));
    view->addActions(m_viewActions);

    QMenu* help = menuBar->addMenu(tr("&Help"));
    QAction* topics = help->addAction(tr("&Help topics"), this, &CDiagnovaMainWin::showHelp);
    topics->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    help->addAction(tr("&About ") + APPLICATION_NAME, this, &CDiagnovaMainWin::showAboutDialog);
    setMenuWidget(menuBar);
}

void CDiagnovaMainWin::createFindBar(QWidget* bottomBar)
{
    m_findBar = new CFindBar(bottomBar);
    m_findBar->hide();
    // The bar takes the strip's stretching column, left of Refresh and Export.
    if (auto* layout = qobject_cast<QGridLayout*>(bottomBar->layout()))
        layout->addWidget(m_findBar, 1, 0);

    // The three search actions appear in no menu. Adding them to the window below is what makes
    // their shortcuts work.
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
    // The stack made its first view current before this connection existed, so the first target is
    // set by hand.
    followCurrentView();
}

void CDiagnovaMainWin::followCurrentView()
{
    // The cast yields null when the current widget is not a log view, and the bar then has nothing
    // to search.
    m_findBar->setTarget(dynamic_cast<CLogView*>(m_viewStack->currentWidget()));
}

void CDiagnovaMainWin::setLogContent(const QString& page, CLogContent* content)
{
    const int index = LogPages::indexOf(page);
    // A page name that is not in the table drops the content with a warning; the views keep what
    // they had.
    if (index < 0) {
        qWarning("The window has no page \"%s\" for a log.", qPrintable(page));
        return;
    }
    m_pages[index].view->setLogContent(content);
    // The phone's log also tells the refresh state what the selection's log holds.
    if (index == LogPages::indexOf(QStringLiteral("phone")))
        m_mcContent = content;
}

void CDiagnovaMainWin::setMcLogContent(CLogContent* content)
{
    setLogContent(QStringLiteral("phone"), content);
}

void CDiagnovaMainWin::setPcLogContent(CLogContent* content)
{
    setLogContent(QStringLiteral("pc"), content);
}

void CDiagnovaMainWin::setUpdexLogContent(CLogContent* content)
{
    setLogContent(QStringLiteral("updater"), content);
}

CLogItemView* CDiagnovaMainWin::itemView(const char* name) const
{
    const int index = LogPages::indexOf(QLatin1String(name));
    // The result is null for an unknown name and also for a page whose view is of another kind.
    return index < 0 ? nullptr : dynamic_cast<CLogItemView*>(m_pages[index].view);
}

// setSelectedDevice() and refreshLogs() call through this pointer without a test, so the page
// table must keep an item page named "phone".
CLogItemView* CDiagnovaMainWin::mcView() const
{
    return itemView("phone");
}

CLogItemView* CDiagnovaMainWin::pcView() const
{
    return itemView("pc");
}

CLogDocumentView* CDiagnovaMainWin::updexView() const
{
    const int index = LogPages::indexOf(QStringLiteral("updater"));
    return index < 0 ? nullptr : dynamic_cast<CLogDocumentView*>(m_pages[index].view);
}

void CDiagnovaMainWin::setLogProcessor(CLogProcessor* processor)
{
    m_processor = processor;
    m_dragExport->setLogProcessor(processor);
    // The privacy choice was loaded with the menu, before there was a processor. It is passed on
    // here so that the first report already follows it.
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

namespace {

// The name column, as the item views place it (their resizer's offset from the left).
double nameColumnShare(const CLogItemView* view)
{
    // The column is kept as a share of the view's width, so it follows the window's size: an
    // offset of 200 in a view 800 wide gives 0.25, which becomes 250 in a view 1000 wide. A view
    // without width gives -1, a value showEvent() does not apply.
    return view->width() > 0 ? double(view->resizer()->offset()) / view->width() : -1.0;
}

void setNameColumnShare(CLogItemView* view, double share)
{
    view->resizer()->setOffset(int(share * view->width()));
}

} // namespace

void CDiagnovaMainWin::showEvent(QShowEvent* event)
{
    CTwinMainWindow::showEvent(event);
    // A window gets a show event again each time it is hidden and shown, but the saved geometry
    // and columns are applied only the first time.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The window's final size first, so that the handles are placed for it.
    restoreWindowSettings();
    // The layout is run now, so that the views already have the size that follows from the
    // restored window when initLayout() places their handles.
    if (layout())
        layout()->activate();
    // Each item view places its column handle while it is the visible page; the first page
    // is shown last.
    for (int i = int(m_pages.size()) - 1; i >= 0; --i) {
        auto* view = dynamic_cast<CLogItemView*>(m_pages[i].view);
        if (!view)
            continue;
        activatePage(i);
        view->initLayout();
    }
    // The loop passes over pages without an item view, so it may not have ended on the first page.
    activatePage(0);
    // A stored share replaces the positions initLayout() chose; zero or less leaves them as they
    // are.
    const double share = WindowSettings::nameColumn();
    if (share > 0) {
        for (const CPage& page : m_pages) {
            if (auto* view = dynamic_cast<CLogItemView*>(page.view))
                setNameColumnShare(view, share);
        }
    }
    // The keys start in the view, not on the first button of the window.
    m_viewStack->currentWidget()->setFocus(Qt::OtherFocusReason);
}

void CDiagnovaMainWin::restoreWindowSettings()
{
    const QByteArray geometry = WindowSettings::geometry();
    // restoreGeometry() returns false for data it cannot use, and the window is then placed as on
    // a first start.
    const bool restored = !geometry.isEmpty() && restoreGeometry(geometry);
    if (!restored && screen()) {
        // A first start takes the size it asks for, as far as the screen has room (a size
        // adjusted before showing stops at two thirds of the screen, too small on a scaled one).
        const QRect area = screen()->availableGeometry();
        // The wanted size is cut to the screen first and raised to the minimum last, so the
        // minimum wins where the two conflict.
        resize(sizeHint().boundedTo(area.size()).expandedTo(minimumSizeHint()));
        move(area.center() - rect().center());
    }
    // Never larger than the screen: on a small or scaled one the window still shows whole.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (width() > area.width() || height() > area.height())
            resize(size().boundedTo(area.size()).expandedTo(minimumSize()));
        // Each coordinate is held so that the window lies inside the area. With an area from 0 to
        // 1919 and a width of 800, the largest x is 1919 + 1 - 800 = 1120. The qMax() keeps the
        // upper bound from falling below the lower one when the window is wider or higher than the
        // area, since qBound() needs them in order.
        if (!area.contains(frameGeometry()))
            move(qBound(area.left(), x(), qMax(area.left(), area.right() + 1 - width())),
                 qBound(area.top(), y(), qMax(area.top(), area.bottom() + 1 - height())));
    }
}

void CDiagnovaMainWin::saveWindowSettings()
{
    WindowSettings::setGeometry(saveGeometry());
    // The name column of the item view shown, or of the first page's.
    const CLogItemView* shown = dynamic_cast<CLogItemView*>(m_viewStack->currentWidget());
    // A document page has no name column, so the first page's view stands in for it; if that is no
    // item view either, the stored share stays.
    if (!shown)
        shown = dynamic_cast<CLogItemView*>(m_pages.front().view);
    if (shown)
        WindowSettings::setNameColumn(nameColumnShare(shown));
}

// An idle window saves its settings and closes. During a run the event is refused and the user is
// asked; a yes sets m_closeRequested and aborts the run, and closeIfRequested() closes the window
// once the run has come back.
void CDiagnovaMainWin::closeEvent(QCloseEvent* event)
{
    if (!isBusy()) {
        saveWindowSettings();
        CTwinMainWindow::closeEvent(event);
        return;
    }
    // A run holds the phone and the window: it is stopped first, the window closes after.
    event->ignore();
    // While the abort is on its way, a further click on the close button does not ask again.
    if (m_closeRequested)
        return;
    CConfirmationDialog question(this, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
    question.setOkButtonToolTip(tr("Yes"));
    question.setCancelButtonToolTip(tr("No"));
    question.setText(
        (m_installing ? tr("The Diagnova application is being installed on the mobile device.")
                      : tr("The logs are being refreshed.")) +
        QStringLiteral("<br /><br />") + tr("Stop it and close %1?").arg(APPLICATION_NAME));
    question.centerWindow();
    // The question runs an event loop of its own, so the run goes on behind it and its state has
    // to be read afresh afterwards.
    if (!question.exec())
        return;
    if (!isBusy()) {
        // The run ended while the question was open.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_closeRequested = true;
    if (m_installing && m_installer)
        m_installer->abortInstallSis();
    else if (m_processor)
        m_processor->abortRetrieval();
}

void CDiagnovaMainWin::closeIfRequested()
{
    // The timer puts the close off until control is back in the event loop, after refreshLogs() or
    // installSisPackage() has returned. Closing at once would happen while their progress dialogs
    // are still on the stack.
    if (m_closeRequested && !isBusy())
        QTimer::singleShot(0, this, &QWidget::close);
}

void CDiagnovaMainWin::setWorking(bool working)
{
    // The title bar and Help stay, so the window can still be moved, closed and read about.
    // The keys come back to where they were: disabling took them away.
    if (working) {
        m_focusBeforeWork = focusWidget();
        contentWidget()->setEnabled(false);
    } else {
        contentWidget()->setEnabled(true);
        // An empty view cannot hold the keys it was given at the start; the first run that
        // ends hands them to the view shown.
        if (m_keysToView)
            m_viewStack->currentWidget()->setFocus(Qt::OtherFocusReason);
        else if (m_focusBeforeWork && m_focusBeforeWork->isEnabled())
            m_focusBeforeWork->setFocus(Qt::OtherFocusReason);
        m_keysToView = false;
    }
    // The actions are reached through menus and shortcuts, outside the content widget that was
    // disabled above, so each one is switched by itself.
    for (QAction* action : {m_refreshAction, m_exportAction, m_exportAsAction, m_mailAction,
                            m_printAction, m_previewAction, m_deviceMenu->menuAction()})
        if (action)
            action->setEnabled(!working);
    // Installing comes back only if the last selection allowed it; setSelectedDevice() keeps that
    // answer in m_installAllowed.
    m_installAction->setEnabled(!working && m_installAllowed);
    for (QAction* action : std::as_const(m_viewActions))
        action->setEnabled(!working);
    // Dragging is only switched off here. autoEnableExporting() turns it on again after the run.
    if (working)
        m_dragExport->setDragEnabled(false);
}

void CDiagnovaMainWin::updateStatusLine()
{
    bool connected = false;
    QString name;
    QString serial;
    int type = 0;
    // What the labels need is copied out of the device record inside this block. The guard gives
    // the lock back at its end, and the pointer to the record must not be used after that.
    if (m_connector) {
        QReadWriteLock* lock = nullptr;
        const CSyncoraDevice* device = nullptr;
        const CSyncoraDeviceSelection selection = m_connector->currentSelection(&lock, &device);
        const CReadLockGuard guard(lock);
        connected = selection.isValid();
        serial = selection.serialNumber();
        type = selection.connectionType();
        // The record may be missing although the selection is valid; the name then stays empty and
        // the status text has only the serial number and the type. When the selection gives type
        // 0, the record's best connection type takes its place.
        if (device) {
            name = device->friendlyName();
            if (type == 0)
                type = device->bestConnectionType();
        }
    }
    m_connectionLabel->setFullText(StatusTexts::connection(connected, name, serial, type));
    m_refreshedLabel->setFullText(
        StatusTexts::lastRefreshed(m_lastRefreshed, QDateTime::currentDateTime()));
}

void CDiagnovaMainWin::activatePage(int index)
{
    // A failed page lookup gives a negative index, which ends here, so activateMcView() and its
    // siblings need no test of their own.
    if (index < 0 || index >= int(m_pages.size()))
        return;
    for (int i = 0; i < int(m_pages.size()); ++i)
        m_pages[i].button->setChecked(i == index);
    m_titleLabel->setText(tr(LogPages::all()[index].title));
    // The stack's change signal leads to followCurrentView(), which points the find bar at the new
    // view.
    m_viewStack->setCurrentIndex(index);
}

void CDiagnovaMainWin::activateMcView()
{
    activatePage(LogPages::indexOf(QStringLiteral("phone")));
}

void CDiagnovaMainWin::activatePcView()
{
    activatePage(LogPages::indexOf(QStringLiteral("pc")));
}

void CDiagnovaMainWin::activateUpdexView()
{
    activatePage(LogPages::indexOf(QStringLiteral("updater")));
}

void CDiagnovaMainWin::updateLogViews()
{
    for (const CPage& page : m_pages)
        page.view->updateView(true);
}

// The argument only decides whether the generic picture is shown. The refresh, the install entry
// and the report name follow from the selection read from the connector below.
void CDiagnovaMainWin::setSelectedDevice(CSyncoraDeviceSelection Selection)
{
    // The generic picture is shown at once; a picture that arrives later comes in through
    // setDeviceIcon() and replaces it.
    if (m_iconProvider) {
        if (Selection.isValid())
            setLabelPixmap(m_devicePicture, m_iconProvider->genericPicture(true));
        m_iconProvider->requestUpdate();
    }
    if (!m_connector)
        return;

    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection current = m_connector->currentSelection(&lock);
    // The guard lasts to the end of the method, so it also covers the refresh started at the
    // bottom.
    const CReadLockGuard guard(lock);
    // The state has to hear of the selection before reportFileName() is called below, because that
    // name comes from it.
    const CRefreshState::SelectionOutcome outcome =
        m_state.deviceSelected(current.isValid(), current.serialNumber(), m_mcContent);
    // During a retrieval the views wait for its end, which shows the new state anyway.
    if (outcome.showNotConnected && !m_state.isRetrieving())
        mcView()->updateView(false);
    if (m_processor)
        m_processor->setExportFileName(reportFileName());
    // The answer is stored apart from the action's own state. A run switches the action off, and
    // setWorking(false) needs to know whether it may come back.
    m_installAllowed = outcome.installEnabled;
    m_installAction->setEnabled(m_installAllowed && !isBusy());
    updateStatusLine();
    if (outcome.refresh)
        refreshLogs(current);
}

void CDiagnovaMainWin::refreshLogsOnConnection(CSyncoraDeviceSelection DeviceSelection)
{
    // The state object decides whether this connection leads to a refresh; if not, the logs shown
    // stay untouched.
    if (m_state.takeRefresh(DeviceSelection.isValid()))
        refreshLogs(DeviceSelection);
}

void CDiagnovaMainWin::forceRefreshLogsOnConnection()
{
    m_state.forceRefresh();
}

void CDiagnovaMainWin::refreshLogs()
{
    // Without a connector the logs are still refreshed, with a default selection in the place of a
    // phone's.
    if (!m_connector) {
        refreshLogs(CSyncoraDeviceSelection());
        return;
    }
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceSelection current = m_connector->currentSelection(&lock);
    const CReadLockGuard guard(lock);
    refreshLogs(current);
}

// Runs a refresh from the prompt to the filled views and returns when it is over. Printing puts it
// off; a retrieval or an installation under way drops it. From setRetrieving(true) to
// setRetrieving(false) the flag turns away calls that arrive through processed events, and the
// views stay off the log data until the worker is done.
void CDiagnovaMainWin::refreshLogs(CSyncoraDeviceSelection DeviceSelection)
{
    // Only the wish is kept, not the selection: printLogs() later calls the form without an
    // argument, which reads the selection of that moment.
    if (m_printing) {
        m_refreshAfterPrinting = true;
        return;
    }
    // A refresh asked for from the events a running one processes would read the views and
    // enable export half-way; the connector's lock keeps the selection as it is, so the
    // running refresh is the one asked for.
    if (m_state.isRetrieving() || m_installing)
        return;
    if (DeviceSelection.isValid() && WindowSettings::askBeforeRefresh()) {
        CConfirmationDialog prompt(this, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
        prompt.setText(
            tr("To get the most recent status from your mobile device, use the Diagnova "
               "application on your device.<br /><br />You will find the application in the menu "
               "Applications / My own on your mobile device.<br /><br />When Diagnova has "
               "finished, click Ok."));
        prompt.setCheckBoxText(tr("Do not ask again"));
        prompt.centerWindow();
        // A request to abort closes the open prompt the way Cancel does, so the branch below
        // handles both.
        connect(this, &CDiagnovaMainWin::abortRetrievalRequested, &prompt, &CTwinDialog::reject);
        if (!prompt.exec()) {
            // Turning the prompt down retrieves nothing, but exporting is still enabled, so the
            // user can export without a refresh.
            m_state.promptCancelled(m_mcContent);
            mcView()->updateView(false);
            autoEnableExporting();
            return;
        }
        // The box counts only together with OK: a cancelled prompt has returned above, whatever
        // was ticked.
        if (prompt.isChecked())
            setAskBeforeRefresh(false);
    }
    if (!m_processor) {
        autoEnableExporting();
        return;
    }

    // The flag goes up before the dialog is shown and events can run, so a second refresh cannot
    // slip in between.
    m_state.setRetrieving(true);
    setWorking(true);
    CProgressDialog progress(this, CTwinDialog::ButtonCancel);
    // Not modal: the window's own close button must still reach the window (it asks, then
    // stops the run); its content waits meanwhile.
    progress.setWindowModality(Qt::NonModal);
    progress.setMaxProgress(m_processor->stepCount());
    progress.centerWindow();
    connect(m_processor, &CLogProcessor::progressChanged, &progress, &CProgressDialog::setProgress);
    connect(m_processor, &CLogProcessor::actionTitleChanged, &progress,
            &CProgressDialog::setActionTitle);
    // A phone that stops answering must not hold the user: Cancel ends the run, and the logs
    // keep what they showed before it.
    bool cancelled = false;
    connect(&progress, &CTwinDialog::rejected, this, [this, &cancelled] {
        cancelled = true;
        m_processor->abortRetrieval();
    });
    progress.show();
    // The worker rewrites the logs while it runs, and an item view's rows point into them: the
    // views show their blank page until the run has ended, so that no repaint reads them.
    for (const CPage& page : m_pages) {
        page.view->statusTitleLabel()->hide();
        page.view->statusDescriptionLabel()->hide();
        page.view->setCurrentIndex(CLogView::StatusPage);
    }

    // The call comes back when the run has ended, finished or aborted. The dialog's signal may
    // have set the cancelled flag in the meantime.
    m_processor->retrieve();

    // The retrieval is over, so Cancel has nothing left to stop. The events processed below let
    // the new title be painted before the views are filled.
    if (progress.cancelButton())
        progress.cancelButton()->setEnabled(false);
    progress.setActionTitle(tr("Setting up log view..."));
    QCoreApplication::processEvents();
    // Closing the window aborts the run without going through the dialog, so that case is folded
    // into the flag here.
    cancelled = cancelled || m_closeRequested;
    // The phone log of another phone is not shown as current after a cancelled run.
    if (cancelled)
        m_state.promptCancelled(m_mcContent);
    // This is needed after a cancelled run too, because the views were switched to their blank
    // page before it started.
    updateLogViews();
    progress.hide();
    // A cancelled run leaves the time of the last refresh alone, so the status line goes on naming
    // the last complete one.
    if (!cancelled) {
        m_state.refreshEnded(m_mcContent);
        m_lastRefreshed = QDateTime::currentDateTime();
    }
    // The flag has to fall before autoEnableExporting() and closeIfRequested() are called, since
    // both do nothing while the window is busy.
    m_state.setRetrieving(false);
    setWorking(false);
    updateStatusLine();
    autoEnableExporting();
    closeIfRequested();
}

void CDiagnovaMainWin::autoEnableExporting()
{
    if (isBusy())
        return;
    // Nothing here looks for a processor or a report name. The export and mail methods deal with a
    // missing one themselves, with a message or by returning.
    m_dragExport->setDragEnabled(true);
    m_exportButton->setEnabled(true);
    m_exportAction->setEnabled(true);
    m_exportAsAction->setEnabled(true);
    m_mailAction->setEnabled(true);
    m_mailButton->setEnabled(true);
}

void CDiagnovaMainWin::setAskBeforeRefresh(bool bAsk)
{
    // Serves both the menu entry and the box in the refresh prompt. setChecked() emits toggled,
    // which calls this method again; the entry matches by then, so the test stops a further round.
    if (m_askAction->isChecked() != bAsk)
        m_askAction->setChecked(bAsk);
    WindowSettings::setAskBeforeRefresh(bAsk);
}

void CDiagnovaMainWin::showSavedMessage(const QString& text, const QString& folder, int width)
{
    CConfirmationDialog dialog(this, CTwinDialog::ButtonOk);
    dialog.setFixedWidth(width);
    dialog.setText(text);
    QPushButton* open = dialog.addButton(QStringLiteral("icon_folder"), tr("Open folder"));
    // The button opens the folder and also closes the message, since accept() ends the exec()
    // below.
    connect(open, &QPushButton::clicked, &dialog, [&dialog, folder] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        dialog.accept();
    });
    dialog.centerWindow();
    dialog.exec();
}

void CDiagnovaMainWin::showMessage(const QString& text, int width)
{
    CConfirmationDialog dialog(this, CTwinDialog::ButtonOk);
    // A width of zero or less sets no fixed width and leaves the size to the dialog.
    if (width > 0)
        dialog.setFixedWidth(width);
    dialog.setText(text);
    dialog.centerWindow();
    dialog.exec();
}

void CDiagnovaMainWin::exportLogs()
{
    exportReport(ReportFormats::standard());
}

void CDiagnovaMainWin::exportLogsInFormat(QString sFormat)
{
    // An unknown format name is ignored without a message.
    if (const CReportFormat* format = ReportFormats::find(sFormat))
        exportReport(*format);
}

void CDiagnovaMainWin::exportReport(const CReportFormat& format)
{
    // Pending events, repaints among them, are handled first, because the export then keeps the
    // thread to itself.
    QCoreApplication::processEvents();
    const QDir directory = ExportFileName::exportDirectory(QDir::home());
    const QString name = ExportFileName::inFormat(reportFileName(), format);
    // Before the first selection there is no name: the export fails as any other would.
    const bool saved =
        m_processor && !name.isEmpty() && m_processor->exportReport(directory, name, format);
    if (saved) {
        // The plain-text report keeps its words; other formats are not "text files" to a user.
        const QString savedTo = &format == &ReportFormats::standard()
                                    ? tr("The log information was saved to the text file")
                                    : tr("The log information was saved to the file");
        showSavedMessage(savedTo + QStringLiteral(" <b>") + name.toHtmlEscaped() +
                             QStringLiteral("</b> ") + tr("which was placed on your desktop.") +
                             QStringLiteral("<br /><br />") +
                             tr("You can use an email application of your choice to send the "
                                "file as an email attachment."),
                         directory.absolutePath(), 400);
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

void CDiagnovaMainWin::exportLogsAs()
{
    // The busy test comes after the events have run, because one of them may have started a
    // refresh or an installation.
    QCoreApplication::processEvents();
    if (!m_processor || isBusy())
        return;
    // The remembered folder may have been removed since the last export; the default export folder
    // takes over then.
    QString folder = WindowSettings::exportFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = ExportFileName::exportDirectory(QDir::home()).absolutePath();
    // The dialog always has a name to offer: before the first selection it is the one for an empty
    // serial number.
    const QString name =
        reportFileName().isEmpty() ? ExportFileName::forSerial(QString()) : reportFileName();
    // One filter per report format, in the list's order; the chosen filter is the format.
    const QList<CReportFormat>& formats = ReportFormats::all();
    QStringList filters;
    // The formats are told apart by address, so the loop has to take references into the list; a
    // copied format would never equal standard().
    for (const CReportFormat& format : formats)
        filters << (&format == &ReportFormats::standard()
                        ? tr("Text files (*.txt)")
                        : tr("%1 files (*.%2)").arg(format.title(), format.extension()));
    QFileDialog dialog(this, tr("Export information"), QDir(folder).filePath(name));
    CPlatformLook::apply(&dialog);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(formats.constFirst().extension());
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, &formats, filters](const QString& filter) {
                // The filters were added in the order of the formats, so a filter's position is
                // also its format's index.
                const qsizetype index = filters.indexOf(filter);
                if (index < 0)
                    return;
                const QString extension = formats.at(index).extension();
                dialog.setDefaultSuffix(extension);
                // A name that ends in another format's extension takes the chosen one.
                const QFileInfo named(dialog.selectedFiles().value(0));
                // If the chosen extension is json, "report.txt" becomes "report.json", because txt
                // belongs to another format. A name such as "report.old" is left alone when no
                // format has that extension, and "a.b.txt" keeps its "a.b", since only the last
                // suffix is dropped.
                for (const CReportFormat& other : formats) {
                    if (named.fileName().isEmpty() || named.suffix() != other.extension() ||
                        other.extension() == extension)
                        continue;
                    dialog.selectFile(named.completeBaseName() + u'.' + extension);
                    break;
                }
            });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A filter that is not in the list gives -1, which is raised to 0, the first format. That is
    // also the one whose extension serves as the default suffix at the start.
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    const CReportFormat& format = formats.at(chosen);
    const QString path = dialog.selectedFiles().constFirst();
    const QFileInfo target(path);
    // The folder is remembered before the file is written, so the next dialog opens there even if
    // this export fails.
    WindowSettings::setExportFolder(target.absolutePath());
    // The path is escaped because the messages below are rich text and put it between bold tags.
    const QString shown = QStringLiteral("<b>") +
                          QDir::toNativeSeparators(target.absoluteFilePath()).toHtmlEscaped() +
                          QStringLiteral("</b>");
    if (m_processor->exportToFile(path, format)) {
        showSavedMessage(&format == &ReportFormats::standard()
                             ? tr("The log information was saved to the text file %1.").arg(shown)
                             : tr("The log information was saved to the file %1.").arg(shown),
                         target.absolutePath(), 400);
    } else {
        showMessage(tr("The log information could not be saved to the file") + QLatin1Char(' ') +
                        shown + QStringLiteral(".<br /><br />") +
                        tr("Please check there is enough space on the disk and that you have "
                           "sufficient permissions."),
                    500);
    }
}

void CDiagnovaMainWin::sendLogsByMail()
{
    QCoreApplication::processEvents();
    if (!m_processor || isBusy() || m_mailSender->isBusy())
        return;
    // The attachment goes where the drag export puts it: the user's own temporary folder.
    QString error;
    const QString folder = FileSafety::privateTempFolder(&error);
    const QString name = reportFileName();
    const QDir directory(folder);
    // An empty path would make QDir mean the current directory, so the folder is tested before the
    // export can run; the || stops at the first failure.
    if (folder.isEmpty() || name.isEmpty() || !m_processor->exportToDirectory(directory)) {
        showMessage(tr("The log information could not be exported.") +
                    QStringLiteral("<br /><br />") +
                    tr("Please check that there is enough space on the disk."));
        return;
    }
    // The processor writes under the export name it was given. setSelectedDevice() and
    // setHidePersonalDetails() set that name from reportFileName(), so this path leads to the file
    // just written.
    const QString path = directory.absoluteFilePath(name);
    Platform::MailMessage message;
    message.subject = QString(APPLICATION_NAME + QLatin1Char(' ') + tr("report")).toStdU16String();
    message.body = tr("The report of %1 is attached.").arg(APPLICATION_NAME).toStdU16String();
    message.attachmentPath = QDir::toNativeSeparators(path).toStdU16String();
    // The button and the entry stay off until mailFinished() has the result.
    m_mailButton->setEnabled(false);
    m_mailAction->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // Connected anew for each message, because the lambda carries this report's path. The
    // single-shot type removes the connection after the answer; otherwise an earlier path would be
    // reported again with the next message.
    connect(
        m_mailSender, &CMailSender::finished, this,
        [this, path](int nResult) { mailFinished(nResult, path); }, Qt::SingleShotConnection);
    m_mailSender->send(message, Platform::WindowHandle(winId()));
}

void CDiagnovaMainWin::mailFinished(int result, const QString& path)
{
    unsetCursor();
    autoEnableExporting();
    // An opened message and a cancelled one need no words. The two failures leave the switch and
    // reach the message below, which tells the user where the report lies.
    switch (Platform::MailResult(result)) {
    case Platform::MailResult::Opened:
    case Platform::MailResult::Cancelled:
        return;
    case Platform::MailResult::NoMailProgram:
    case Platform::MailResult::Failed:
        break;
    }
    const QFileInfo file(path);
    showSavedMessage(
        (Platform::MailResult(result) == Platform::MailResult::NoMailProgram
             ? tr("No e-mail program could be found to send the report.")
             : tr("The e-mail program could not open a message with the report.")) +
            QStringLiteral("<br /><br />") +
            tr("The report was saved as %1; attach it to a message yourself.")
                .arg(QStringLiteral("<b>") +
                     QDir::toNativeSeparators(file.absoluteFilePath()).toHtmlEscaped() +
                     QStringLiteral("</b>")),
        file.absolutePath(), 400);
}

void CDiagnovaMainWin::printLogs()
{
    QCoreApplication::processEvents();
    if (!m_printer || isBusy())
        return;
    // The dialog offers a PDF file named after the report, in the folder it chooses.
    m_printer->setDocName(QFileInfo(reportFileName()).completeBaseName());
    QPrintDialog dialog(m_printer, this);
    CPlatformLook::apply(&dialog);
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
    // The callback moves the bar, lets events through so that a click on Cancel can arrive, and
    // returns false once it has, which tells the printer to stop.
    const CLogPrinter::Result result = m_printer->print([&](qint64 done, qint64 total) {
        // The multiplication comes first, so small jobs keep their steps: 3 of 8 gives 300 / 8 =
        // 37. A total of zero shows an empty bar instead of dividing by it.
        progress.setProgress(total > 0 ? int(done * PrintProgressSteps / total) : 0);
        QCoreApplication::processEvents();
        return !cancelled;
    });
    // Cleared before the end of the method, where a postponed refresh starts; with the flag still
    // set, refreshLogs() would only put it off again.
    m_printing = false;
    progress.hide();
    // A result that is neither Failed nor Printed ends without a message.
    if (result == CLogPrinter::Result::Failed) {
        showMessage(tr("The document could not be printed. Please make sure that the printer is "
                       "properly connected."));
    } else if (result == CLogPrinter::Result::Printed) {
        // A file written instead of paper must not go unnoticed.
        const QString pdf = m_printer->outputFileName();
        if (m_printer->outputFormat() == QPrinter::PdfFormat && !pdf.isEmpty())
            showMessage(tr("The document was saved as the PDF file %1.")
                            .arg(QStringLiteral("<b>") +
                                 QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath())
                                     .toHtmlEscaped() +
                                 QStringLiteral("</b>")),
                        400);
    }
    // Several requests made during the job lead to a single refresh. The flag is cleared before
    // the call, so the wish is not carried over to the next print.
    if (m_refreshAfterPrinting) {
        m_refreshAfterPrinting = false;
        refreshLogs();
    }
}

// Runs the transfer with the window disabled and a progress dialog beside it, and returns after
// the user has seen the outcome. A retrieval cannot start meanwhile, since refreshLogs() returns
// while m_installing is set.
void CDiagnovaMainWin::installSisPackage()
{
    if (!m_installer || isBusy())
        return;
    m_installing = true;
    setWorking(true);
    CProgressDialog progress(this, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
    // Not modal while the transfer runs, so the window's close button can stop it.
    progress.setWindowModality(Qt::NonModal);
    progress.setActionTitle(tr("Installing to mobile device..."));
    progress.setMaxProgress(10);
    progress.centerWindow();
    connect(m_installer, &CDiagnovaSisInstaller::progressChanged, &progress,
            &CProgressDialog::setProgress);
    // OK is of use only after the transfer, when it confirms the hint to finish on the phone.
    progress.setOkButtonEnabled(false);
    // A hung transfer must not trap the user: Cancel stops it through the middleware.
    bool cancelled = false;
    connect(&progress, &CTwinDialog::rejected, this, [this, &cancelled] {
        cancelled = true;
        m_installer->abortInstallSis();
    });
    progress.show();

    const bool installed = m_installer->install(QStringLiteral(":/sis/Diagnova.sis"), nullptr);
    // Cleared as soon as the transfer is back, so that the calls below find an idle window.
    m_installing = false;
    setWorking(false);
    autoEnableExporting();
    // The user has already asked to close the window, so no result message may hold it open.
    if (m_closeRequested) {
        progress.hide();
        closeIfRequested();
        return;
    }
    if (installed) {
        // A finished transfer may report one step beyond the maximum, which a bar ignores.
        progress.setProgress(10);
        progress.setActionTitle(tr("Please finish the installation on your mobile device."));
        // Nothing is left to cancel. The dialog that only showed progress until now waits in
        // exec() for OK.
        progress.cancelButton()->hide();
        progress.setOkButtonEnabled(true);
        progress.okButton()->setFocus(Qt::TabFocusReason);
        progress.exec();
    } else {
        progress.hide();
        // An abort also makes the installation fail, so the flag tells the user's own Cancel from
        // a real failure.
        if (cancelled)
            showMessage(tr("The installation was cancelled."));
        else
            showMessage(tr("Could not install the Diagnova application on the mobile device. "
                           "Please make sure the device is properly connected."));
    }
}

void CDiagnovaMainWin::showHelp()
{
    // Without the stored key this is an empty string, and HelpViewer has to work out the file from
    // that.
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
    // The map holds pointers to the connector's device records, so the lock is kept while
    // buildDeviceActions() reads them.
    CReadLockGuard guard(lock);
    // The actions belong to the window, so the menu's clear() would leave them alive.
    const QList<QAction*> old = m_deviceMenu->actions();
    m_deviceMenu->clear();
    qDeleteAll(old);
    const QList<QAction*> actions = buildDeviceActions(devices, this);
    m_deviceMenu->addActions(actions);
    // The current phone's entry is ticked, so the menu says what is selected.
    QReadWriteLock* again = nullptr;
    const CSyncoraDeviceSelection current = m_connector->currentSelection(&again);
    CReadLockGuard currentGuard(again);
    markCurrentDevice(actions, current);
    // Both locks are given back before updateStatusLine(), which asks the connector for the
    // selection again and takes a lock of its own.
    currentGuard.release();
    guard.release();
    updateStatusLine();
}

void CDiagnovaMainWin::requestDeviceSelection(QAction* pAction)
{
    if (!pAction || !m_connector)
        return;
    // This only asks the connector for the phone. The status line changes later, through
    // setSelectedDevice() or updateDeviceMenu().
    m_connector->selectConnection(CSyncoraDeviceSelection::fromVariant(pAction->data()));
}

void CDiagnovaMainWin::setDeviceIcon(QPixmap Icon)
{
    setLabelPixmap(m_devicePicture, Icon);
}

void CDiagnovaMainWin::addReportPrivacyEntries(QMenu* file)
{
    m_previewAction =
        file->addAction(tr("Pre&view report..."), this, &CDiagnovaMainWin::previewReport);
    m_hidePersonalAction = file->addAction(tr("&Hide personal details in reports"));
    // The style draws a checkable entry's box and tick.
    m_hidePersonalAction->setCheckable(true);
    // Until the user has made a choice this reads as false, and reports keep the personal details.
    const bool hide = QSettings().value(QLatin1String(hidePersonalDetailsKey), false).toBool();
    // Set before the connection below, so loading the choice does not run setHidePersonalDetails()
    // while the window is still being built.
    m_hidePersonalAction->setChecked(hide);
    connect(m_hidePersonalAction, &QAction::toggled, this,
            &CDiagnovaMainWin::setHidePersonalDetails);
}

void CDiagnovaMainWin::setHidePersonalDetails(bool bHide)
{
    // Brings the menu entry along when the call comes from elsewhere. The toggled signal then
    // enters this method again with the entry already right, which ends the round.
    if (m_hidePersonalAction->isChecked() != bHide)
        m_hidePersonalAction->setChecked(bHide);
    QSettings().setValue(QLatin1String(hidePersonalDetailsKey), bHide);
    applyHidePersonalDetails();
    // Before the first selection there is no name to change.
    if (m_processor && !m_state.exportFileName().isEmpty())
        m_processor->setExportFileName(reportFileName());
}

void CDiagnovaMainWin::applyHidePersonalDetails()
{
    // The entry's tick is the setting itself; the processor and the printer each get a copy, so
    // this has to run after a change of any of the three.
    const bool hide = m_hidePersonalAction->isChecked();
    if (m_processor)
        m_processor->setHidePersonalDetails(hide);
    if (m_printer)
        m_printer->setHidePersonalDetails(hide);
}

QString CDiagnovaMainWin::reportFileName() const
{
    // An empty name stays empty even with hiding on, because callers take it to mean that no
    // selection has been made yet. Otherwise hiding replaces the name with the one for an empty
    // serial number.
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
        // The inner block ends the stream before the dialog reads the string it wrote to.
        QTextStream stream(&report);
        m_processor->writeExport(stream);
    }
    // The placeholders are those of the last report, so writeExport() has to come first; its text
    // and these marks then belong together.
    CReportPreviewDialog dialog(report, m_processor->lastReportPlaceholders(),
                                m_processor->hidesPersonalDetails(), this);
    dialog.centerWindow();
    // Accepting writes the report anew in the standard format; the string shown in the dialog is
    // not what gets saved.
    if (dialog.exec())
        exportLogs();
}

void CDiagnovaMainWin::addFormatExportEntries(QMenu* file)
{
    for (const CReportFormat& format : ReportFormats::all()) {
        // The plain Export entry already covers the standard format.
        if (&format == &ReportFormats::standard())
            continue;
        // The title's first letter is the entry's mnemonic ("Export as &JSON...").
        QAction* action = file->addAction(tr("Export as %1...").arg(u'&' + format.title()));
        // The lambda keeps the format's name by value, and exportLogsInFormat() looks the format
        // up again when the entry is chosen.
        connect(action, &QAction::triggered, this,
                [this, name = format.name()] { exportLogsInFormat(name); });
        // Available exactly when Export is.
        action->setEnabled(m_exportAction->isEnabled());
        // The entry follows the Export action from here on, so setWorking() and
        // autoEnableExporting() need not know about it.
        connect(m_exportAction, &QAction::enabledChanged, action, &QAction::setEnabled);
    }
}
