/*
 * Turns a left-button drag on the label into a report file carried by a drag-and-drop operation.
 * The press stores a start point, and the first move far enough away from it runs the export,
 * builds the URL and starts the drag, inside the move handler. An empty path from the export ends
 * the attempt with a message instead of a drag. A plain click stays below the threshold and so
 * writes no file.
 */
#include "ui/controls/cdragexportobject.h"

#include "base/core/filesafety.h"
#include "log/processor/clogprocessor.h"
#include "twin/dialogs/cconfirmationdialog.h"

#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A move shorter than this (Manhattan length) is still a click.
constexpr int DragStartDistance = 4;

} // namespace

CDragExportObject::CDragExportObject(QWidget* parent)
    : QLabel(parent)
    , m_caption(new QLabel(QLabel::tr("Drag this to an email to attach Diagnova data"), this))
{
    const QPixmap picture(QStringLiteral(":/graphics/window_dragobj.png"));
    setPixmap(picture);
    // The label is exactly as large as its picture, so the layout below only places the caption
    // inside it.
    setFixedSize(picture.size());

    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 10, 10, 10);
    // Below the 25 pixel gap the spare height is split 1 to 2 above and under the caption.
    layout->addSpacing(25);
    layout->addStretch(1);
    layout->addWidget(m_caption, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

void CDragExportObject::setDragEnabled(bool enabled)
{
    m_dragEnabled = enabled;
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, enabled ? Qt::white : Qt::darkGray);
    m_caption->setPalette(palette);
    // The application style sheet gives every text a colour, which wins over the palette.
    m_caption->setStyleSheet(enabled ? QStringLiteral("color: rgb(255, 255, 255)")
                                     : QStringLiteral("color: rgb(128, 128, 128)"));
    m_caption->update();
}

QUrl CDragExportObject::dragUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void CDragExportObject::mousePressEvent(QMouseEvent* event)
{
    if (m_dragEnabled && event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

void CDragExportObject::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no button() of its own; buttons() tells what is held down.
    if (!m_dragEnabled || !(event->buttons() & Qt::LeftButton) || !m_processor)
        return;
    // A move of 2 right and 2 down has length 4 and is still a click; 3 right and 2 down makes 5
    // and exports.
    if ((m_pressPosition - event->position().toPoint()).manhattanLength() <= DragStartDistance)
        return;

    const QString path = exportForDrag();
    if (path.isEmpty()) {
        showExportFailure();
        return;
    }
    auto* mimeData = new QMimeData;
    mimeData->setUrls({dragUrl(path)});
    startDrag(mimeData);
}

QString CDragExportObject::exportForDrag()
{
    // The shared temporary folder is open to everybody: the report goes into the user's own.
    QString error;
    const QString folder = FileSafety::privateTempFolder(&error);
    if (folder.isEmpty()) {
        qDebug() << "No private temporary folder for the drag export:" << error;
        return QString();
    }
    const QDir directory(folder);
    // Only the folder is passed, so the path below is rebuilt from the processor's own file name.
    if (!m_processor->exportToDirectory(directory))
        return QString();
    return directory.absoluteFilePath(m_processor->exportFileName());
}

void CDragExportObject::startDrag(QMimeData* mimeData)
{
    // The drag takes over the mime data, and Qt deletes the drag object itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData);
    drag->exec(Qt::CopyAction);
}

void CDragExportObject::showExportFailure()
{
    CConfirmationDialog dialog(parentWidget(), CTwinDialog::ButtonOk);
    dialog.setText(QLabel::tr("The log information could not be exported.") +
                   QLatin1String("<br /><br />") +
                   QLabel::tr("Please check that there is enough space on the disk."));
    dialog.exec();
}
