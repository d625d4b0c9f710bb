// diagnova-twin-demo: shows the skinned toolkit as the program uses it, for looking at it
// under a virtual X server. Not a test; run by hand:
//
//   diagnova-twin-demo [window|dialogs|menus|popups]

#include "base/core/appidentity.h"
#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "twin/controls/ccomboboxbutton.h"
#include "twin/controls/ccomboboxmenu.h"
#include "twin/controls/cresizablestringlabel.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/controls/pixmapwidgets.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cprogressdialog.h"
#include "twin/dialogs/cwizarddialog.h"
#include "twin/dialogs/cwizardpage.h"
#include "twin/style/ctwinstyle.h"
#include "twin/window/ctwinmainwindow.h"
#include "twin/window/ctwintitlebar.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds one main window and three dialogs on each run, then uses the first command-line argument
// to choose what appears beside the window. The widgets are filled with fixed sample data by two
// helper functions, and main sets up the application style before calling them. Menus and popups
// are opened from single-shot timers, so they appear only once the event loop is running. The
// combo box gets its popup menu in its constructor, because the popups mode later fills that menu
// without checking that it exists. The icon shared by the menu entry, the combo box and that mode
// lives on main's stack until the loop ends.
class CDemoComboBox : public CComboBoxButton
{
public:
    explicit CDemoComboBox(QWidget* parent)
        : CComboBoxButton(parent)
    {
        setPopup(new CComboBoxMenu(this));
    }
};

// Returns a widget without a parent, which the caller must place. Each name takes one grid row, so
// {"USB", "Bluetooth"} fills rows 0 and 1. The labels start with a null parent and are adopted by
// the table when its layout takes them.
QWidget* itemTable(const QStringList& names)
{
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("logItemContent"));
    auto* grid = new QGridLayout(table);
    int row = 0;
    for (const QString& name : names) {
        auto* n = new CResizableStringLabel(name + QLatin1Char(':'), nullptr);
        n->setObjectName(QStringLiteral("logItemName"));
        auto* v = new CResizableStringLabel(
            QStringLiteral("A value long enough to be shortened when the column is narrow"),
            nullptr);
        v->setObjectName(QStringLiteral("logItemValue"));
        grid->addWidget(n, row, 0);
        grid->addWidget(v, row, 1);
        ++row;
    }
    return table;
}

// Returns the window still hidden, leaving the caller to show it. usbIcon is dereferenced for the
// device entry, so it must not be null.
CTwinMainWindow* mainWindow(QIcon* usbIcon)
{
    auto* window = new CTwinMainWindow(APPLICATION_NAME);
    auto* menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Save to desktop"));
    file->addAction(QStringLiteral("Print..."))->setEnabled(false);
    QMenu* select = file->addMenu(QStringLiteral("Select device"));
    select->addAction(*usbIcon, QStringLiteral("Phone T100 (model A)"));
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    menuBar->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("About"));
    window->setMenuWidget(menuBar);

    auto* content = new QWidget;
    auto* layout = new QGridLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* box = new CTwinToolBox(nullptr);
    box->addItem(itemTable({QStringLiteral("Windows version"), QStringLiteral("Service pack")}),
                 QStringLiteral("Operating system"));
    box->addItem(itemTable({QStringLiteral("USB"), QStringLiteral("Bluetooth")}),
                 QStringLiteral("Hardware"));
    box->addItem(itemTable({QStringLiteral("Suite")}), QStringLiteral("Installed software"));
    box->setHeaderHeight(17);
    // Spans rows 0 to 3 of the left column, matching the four rows filled on the right. Another
    // row on the right needs a larger span here.
    layout->addWidget(box, 0, 0, 4, 1);

    auto* combo = new CDemoComboBox(nullptr);
    // The popups mode finds the combo box by this name, so change both together.
    combo->setObjectName(QStringLiteral("deviceComboBox"));
    combo->setFixedWidth(120);
    combo->setText(QStringLiteral("Phone T100 with a long name"));
    combo->setIcon(usbIcon);
    layout->addWidget(combo, 0, 1);

    auto* progress = new QProgressBar;
    progress->setValue(60);
    layout->addWidget(progress, 1, 1);

    auto* scroll = new QScrollArea;
    auto* tall = new QLabel(QStringLiteral("Scrolled content"));
    // At 600 pixels the label is taller than the whole 420-pixel window, which forces vertical
    // scrolling.
    tall->setMinimumSize(400, 600);
    tall->setAlignment(Qt::AlignCenter);
    scroll->setWidget(tall);
    layout->addWidget(scroll, 2, 1);

    auto* buttons = new QHBoxLayout;
    auto* plain = new QPushButton(QStringLiteral("Focused"));
    buttons->addWidget(plain);
    const QIcon refresh(QStringLiteral(":/graphics/icon_refresh.png"));
    buttons->addWidget(createPixmapButton(nullptr, QStringLiteral("btn_big"),
                                          QStringLiteral("Refresh"), &refresh));
    layout->addLayout(buttons, 3, 1);

    window->setContentWidget(content);
    window->resize(640, 420);
    window->move(20, 20);
    // Called after the content has been handed to the window, so the request is remembered there
    // and takes effect when the window becomes active.
    plain->setFocus();
    return window;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt requires this call before the QApplication object is constructed.
    QApplication::setDesktopSettingsAware(false);
    QApplication app(argc, argv);
    // Index 0 is the program name. Without an argument the mode is "window", which matches no
    // branch below, as does an unknown word, so just the main window appears.
    const QString mode = app.arguments().value(1, QStringLiteral("window"));

    installApplicationFonts();
    // QApplication takes ownership of the style. Style and sheet are both in place before the
    // first widget is created.
    QApplication::setStyle(new CTwinStyle);
    app.setStyleSheet(applicationStyleSheet());
    QIcon windowIcon;
    for (const char* file : {":/graphics/icon_16x16.png", ":/graphics/icon_32x32.png"})
        windowIcon.addFile(QLatin1String(file));
    QApplication::setWindowIcon(windowIcon);
    QIcon usb;
    usb.addFile(QStringLiteral(":/graphics/conn_usb.png"));

    CTwinMainWindow* window = mainWindow(&usb);
    window->show();

    CConfirmationDialog confirmation(window, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
    confirmation.setText(
        QStringLiteral("To get the most recent status from your mobile device, use the "
                       "Diagnova application on your device.<br /><br />When Diagnova has "
                       "finished, click Ok."));
    CProgressDialog progress(window, 0);
    progress.setMaxProgress(10);
    progress.setProgress(4);
    progress.setActionTitle(QStringLiteral("Retrieving PC log..."));
    CWizardDialog wizard(nullptr);
    for (int i = 1; i <= 4; ++i) {
        auto* text = new QLabel(QStringLiteral("Page %1 of the wizard.").arg(i));
        text->setObjectName(QStringLiteral("dialogText"));
        text->setWordWrap(true);
        wizard.addPage(
            new CWizardPage(&wizard, QStringLiteral("Connect your device (%1)").arg(i), text));
    }
    // Comes after the loop because a page has to be added before it can be selected.
    wizard.goToPage(1);

    if (mode == QLatin1String("dialogs")) {
        confirmation.centerWindow();
        confirmation.show();
        progress.centerWindow();
        // Overrides the centred position. The main window starts at x 20 and is 640 wide, ending
        // near 660, so 700 clears it.
        progress.move(700, 60);
        progress.show();
        wizard.centerWindow();
        wizard.setFixedHeight(400);
        wizard.move(700, 440);
        wizard.show();
    } else if (mode == QLatin1String("menus")) {
        // Passing window as the context object cancels the callback if the window is destroyed
        // first.
        QTimer::singleShot(300, window, [window] {
            if (auto* bar = qobject_cast<QMenuBar*>(window->menuWidget()))
                bar->setActiveAction(bar->actions().first());
        });
    } else if (mode == QLatin1String("popups")) {
        QTimer::singleShot(300, window, [window] {
            CTwinTitleBar* bar = window->titleBar();
            bar->windowMenu()->popup(bar->mapToGlobal(QPoint(10, 30)));
        });
        // Capturing usb by reference works because main stays inside exec() while the callback can
        // run.
        QTimer::singleShot(600, window, [window, &usb] {
            // CDemoComboBox declares no Q_OBJECT, so the lookup uses QPushButton and the name. The
            // cast is unchecked, so no other button may carry that name.
            auto* combo = static_cast<CDemoComboBox*>(
                window->findChild<QPushButton*>(QStringLiteral("deviceComboBox")));
            QList<QAction*> entries;
            // addActions() does not take ownership, so the combo box is made the parent that frees
            // the entries.
            entries.append(new QAction(usb, QStringLiteral("Phone T100 (model A) via USB"), combo));
            entries.append(
                new QAction(QStringLiteral("Phone T200 (model B) via Bluetooth"), combo));
            entries.append(new QAction(QStringLiteral("No devices connected"), combo));
            entries.last()->setEnabled(false);
            combo->popup()->addActions(entries);
            // popup() expects global coordinates. With a height of 20, the menu opens at y 19 + 2
            // = 21 below the combo box's top, one pixel left of its edge.
            combo->popup()->popup(combo->mapToGlobal(QPoint(0, combo->height() - 1)) +
                                  QPoint(-1, 2));
        });
    }
    return QApplication::exec();
}
