// diagnova-ui-demo: shows the log views, the device selection, the drag export object and the
// dialogs as the main window uses them, for looking at them under a virtual X server. Not a
// test; run by hand:
//
//   diagnova-ui-demo phone <log .xml> [page]   item view with a phone's log
//   diagnova-ui-demo pc [page]                 item view with this machine's PC log
//   diagnova-ui-demo rows                      item view with long, multi-line and nested values
//   diagnova-ui-demo document                  document view
//   diagnova-ui-demo status                    status page
//   diagnova-ui-demo devices                   device combo box with its list open (needs the
//                                              substitute middleware's environment)
//   diagnova-ui-demo drag                      drag export object, enabled and disabled
//   diagnova-ui-demo about | text              the dialogs
//   diagnova-ui-demo preview [shown]           the report preview of this machine's PC log,
//                                              personal details hidden (or shown)

#include "base/core/appidentity.h"
#include "base/gui/appfonts.h"
#include "base/gui/appstylesheet.h"
#include "base/gui/connectionicons.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/logstatus.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cosenvlogsource.h"
#include "log/sources/pc/pclogsource.h"
#include "twin/controls/ccomboboxmenu.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/style/ctwinstyle.h"
#include "ui/controls/cdragexportobject.h"
#include "ui/device/cdeviceselectioncombobox.h"
#include "ui/dialogs/caboutdialog.h"
#include "ui/dialogs/creportpreviewdialog.h"
#include "ui/dialogs/ctextdisplaydialog.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

/** A dark stand-in for the main window's navigation bar. */
QWidget* navigationBar()
{
    // The bar has no parent, so the caller owns it; both modes that use it hold it in a
    // unique_ptr.
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    // The colour is changed in a copy of the palette, which takes effect only once setPalette()
    // hands it back.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(40, 42, 40));
    bar->setPalette(palette);
    return bar;
}

// Shows the view and stays in the event loop until the application quits, so the caller's view and
// content must live that long. Callers create the content before the view; locals die in reverse
// order, so the view goes first.
int showView(CLogView* view, CLogContent* content, int page = 0)
{
    view->setLogContent(content);
    view->resize(760, 560);
    view->move(20, 20);
    view->show();
    view->updateView(true);
    // A view that is not a CLogItemView skips this block, and page then has no effect.
    if (auto* itemView = dynamic_cast<CLogItemView*>(view)) {
        // The "..." button and Enter show a long value as the main window does.
        QObject::connect(itemView, &CLogItemView::displayLogDetailRequested, itemView,
                         [itemView](const QString& text) {
                             // exec() runs its own event loop, so the dialog can live on the stack
                             // and the view stays as it is until it closes.
                             CTextDisplayDialog dialog(text, itemView);
                             dialog.centerWindow();
                             dialog.exec();
                         });
        itemView->initLayout();
        // Pages count from 0. With two pages only 1 passes this test; 0, negative numbers and 2
        // leave the tool box on the page it already shows.
        if (page > 0 && page < itemView->toolBox()->count())
            itemView->toolBox()->setCurrentIndex(page);
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    AppIdentity::applyIdentity();
    QApplication app(argc, argv);
    installApplicationFonts();
    // QApplication takes ownership of the style object, so nothing here deletes it.
    QApplication::setStyle(new CTwinStyle);
    app.setStyleSheet(applicationStyleSheet());
    loadConnectionIcons();
    // Without an argument the mode is "pc". QApplication has already removed the Qt options it
    // knows, such as -platform, so the mode is found at index 1 even when one of them comes first.
    const QString mode = app.arguments().value(1, QStringLiteral("pc"));

    if (mode == QLatin1String("phone")) {
        // A missing argument gives an empty file name, which fails to open just as an unreadable
        // file does, so both end in the same message and exit code 1.
        QFile file(app.arguments().value(2));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "diagnova-ui-demo: no device log given\n");
            return 1;
        }
        CLogContent content(true, QStringLiteral("Mobile device"));
        // The handler works on content through a plain pointer. The content is marked valid only
        // after parse() has succeeded.
        CMcLogSource::CMcLogXmlHandler handler(&content);
        if (!handler.parse(file.readAll())) {
            std::fprintf(stderr, "diagnova-ui-demo: %s\n", qPrintable(handler.errorString()));
            return 1;
        }
        content.setValid(true);
        CLogItemView view(nullptr);
        // The file name takes index 2, so the page is at index 3 here but at index 2 for "pc". A
        // missing page or one that is not a number becomes 0.
        return showView(&view, &content, app.arguments().value(3).toInt());
    }
    if (mode == QLatin1String("pc")) {
        // The PC log of the system it runs on, as the program shows it.
        const std::unique_ptr<COsEnvLogSource> pcSource = newPcLogSource();
        COsEnvLogSource& source = *pcSource;
        source.retrieve();
        CLogItemView view(nullptr);
        return showView(&view, source.content(), app.arguments().value(2).toInt());
    }
    if (mode == QLatin1String("rows")) {
        // Long, multi-line and nested values the other logs of this machine may lack.
        CLogContent content(true, QStringLiteral("PC"));
        // The list given to addItem() is a path from the outer section inwards: HOMEPATH goes one
        // level below Environment, USERPROFILE two levels.
        const QString section = QStringLiteral("Environment");
        content.addItem({section}, new CLogItem(QStringLiteral("PATH"),
                                                QStringLiteral("C:\\Tools;C:\\Windows\n"
                                                               "C:\\Windows\\System32")));
        // The value is 120 letters without a space, so it offers no word boundary to wrap at.
        content.addItem({section}, new CLogItem(QStringLiteral("A very long variable name that "
                                                               "does not fit the name column"),
                                                QString(120, QLatin1Char('v'))));
        content.addItem({section, QStringLiteral("Home")},
                        new CLogItem(QStringLiteral("HOMEPATH"), QStringLiteral("\\Users\\ada")));
        // This value ends in a line break, a different case from PATH above, which has its break
        // in the middle.
        content.addItem(
            {section, QStringLiteral("Home"), QStringLiteral("Profile")},
            new CLogItem(QStringLiteral("USERPROFILE"), QStringLiteral("C:\\Users\\ada\n")));
        content.addItem({QStringLiteral("Second page")},
                        new CLogItem(QStringLiteral("Item"), QStringLiteral("value")));
        content.setValid(true);
        CLogItemView view(nullptr);
        return showView(&view, &content);
    }
    if (mode == QLatin1String("document")) {
        CLogContent content(false, QStringLiteral("Updater"));
        QString text;
        // The first arg() pads to two digits with zeros, the second does not: i = 7 gives
        // "06:07:00 Flash step 7 finished". Staying below 60 keeps the minutes valid.
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("2026-12-22 06:%1:00 Flash step %2 finished\n")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i);
        content.setDocument(new QString(text));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        return showView(&view, &content);
    }
    if (mode == QLatin1String("status")) {
        CLogContent content(true, QStringLiteral("Mobile device"));
        // This content gets a status but no items, and unlike the other modes it is not marked
        // valid.
        content.setStatus(DeviceNotConnected);
        CLogItemView view(nullptr);
        return showView(&view, &content);
    }
    if (mode == QLatin1String("devices")) {
        CSyncoraClient client;
        // A failed open ends the run before any widget exists.
        if (!client.open()) {
            std::fprintf(stderr, "diagnova-ui-demo: the middleware did not open\n");
            return 1;
        }
        registerDeviceSelectionType();
        std::unique_ptr<QWidget> bar(navigationBar());
        bar->setGeometry(20, 20, 160, 300);
        // The combo box is a child of the bar and is deleted with it. It also holds the client's
        // connector, which decides the order of the teardown below.
        auto* combo = new CDeviceSelectionComboBox(client.connector(), false, bar.get());
        combo->setObjectName(QStringLiteral("deviceComboBox"));
        combo->setFixedWidth(120);
        combo->move(20, 20);
        bar->show();
        // The queued call runs only once exec() has started the event loop. It finds refresh by
        // name at run time, so renaming that method would not fail to compile here.
        QMetaObject::invokeMethod(client.connector(), "refresh", Qt::QueuedConnection);
        // The list opens 1.5 seconds later, leaving time for the refresh. With combo as the
        // context object, the timer does nothing if the combo box is gone by then.
        QTimer::singleShot(1500, combo, [combo] {
            // The point is the lower left corner of the combo box in screen coordinates. With the
            // bar at (20, 20) and the combo box at (20, 20) inside it, that is x 40 and y 40 plus
            // its height.
            combo->popup()->popup(combo->mapToGlobal(QPoint(0, combo->height())));
        });
        const int result = QApplication::exec();
        // The bar goes first, and the combo box with it, while the client and its connector are
        // still open.
        bar.reset();
        client.close();
        return result;
    }
    if (mode == QLatin1String("drag")) {
        std::unique_ptr<QWidget> bar(navigationBar());
        bar->setGeometry(20, 20, 360, 160);
        // Passing the bar to the constructor installs the layout on it, so the bar owns the layout
        // as well as the two objects.
        auto* layout = new QHBoxLayout(bar.get());
        for (bool enabled : {true, false}) {
            auto* object = new CDragExportObject(bar.get());
            object->setObjectName(QStringLiteral("dragObj"));
            object->setDragEnabled(enabled);
            layout->addWidget(object);
        }
        bar->show();
        return QApplication::exec();
    }
    if (mode == QLatin1String("about")) {
        // The dialog's exec() runs its own event loop, so QApplication::exec() is not needed, and
        // the exit code is 0 however the dialog is closed.
        CAboutDialog dialog(nullptr);
        dialog.centerWindow();
        dialog.exec();
        return 0;
    }
    if (mode == QLatin1String("text")) {
        QString text = QStringLiteral("C:\\Users\\ada\\AppData\\Local\\Temp\n");
        // Each of the 30 letters is replaced by the nine characters of "C:\Tools;", which gives
        // one line of 275 characters with "PATH=" and no spaces.
        text +=
            QStringLiteral("PATH=") +
            QString(30, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("C:\\Tools;"));
        text += QStringLiteral("\nlast line");
        CTextDisplayDialog dialog(text, nullptr);
        dialog.centerWindow();
        dialog.exec();
        return 0;
    }
    if (mode == QLatin1String("preview")) {
        // The count is tested first so that argv[2] is read only when it exists. Just the exact
        // word "shown" reveals the details; any other word keeps them hidden.
        const bool hide = argc < 3 || QLatin1String(argv[2]) != QLatin1String("shown");
        const std::unique_ptr<COsEnvLogSource> pcSource = newPcLogSource();
        COsEnvLogSource& source = *pcSource;
        source.retrieve();
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        // The exporter gets plain pointers to the handler and the source, so both are declared
        // before it and outlive it.
        exporter.setHandler(&handler);
        exporter.addSource(&source);
        exporter.setHidePersonalDetails(hide);
        QString report;
        {
            // The inner scope destroys the stream before the dialog reads report, so no output can
            // still be held back in it.
            QTextStream stream(&report);
            exporter.write(stream);
        }
        // The dialog gets the same hide flag as the exporter, so the two agree. The placeholders
        // are asked for only after the report has been written.
        CReportPreviewDialog dialog(report, exporter.lastPlaceholders(), hide, nullptr);
        dialog.centerWindow();
        dialog.exec();
        return 0;
    }
    // A mode that matched nothing above ends here, with 2 to tell it from the 1 of a failed phone
    // or devices run.
    std::fprintf(stderr, "usage: diagnova-ui-demo phone <log.xml>|pc|document|status|devices|"
                         "drag|about|text|preview\n");
    return 2;
}
