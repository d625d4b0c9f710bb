/*
 * Keeps a stack of two pages in step with the log content: a status page built in the constructor
 * and a payload page built by the subclass. updateView() picks the page from the content's state
 * and can have the payload built anew first. Each rebuild raises the number that findGeneration()
 * reports.
 */
#include "ui/views/clogview.h"

#include "log/clogcontent.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

namespace {

QLabel* createStatusLabel(const char* objectName, const QMargins& margins)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    // QLabel fills no background by itself, so without this the white Window brush would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    label->setPalette(palette);
    label->setContentsMargins(margins);
    label->hide();
    return label;
}

} // namespace

CLogView::CLogView(QWidget* parent)
    : QStackedWidget(parent)
    , m_statusTitle(createStatusLabel("logErrorTitle", QMargins(25, 25, 25, 20)))
    , m_statusDescription(createStatusLabel("logErrorDesc", QMargins(25, 0, 25, 40)))
{
    auto* statusPage = new QLabel;
    auto* grid = new QGridLayout(statusPage);
    grid->setRowMinimumHeight(0, 148);
    grid->setRowStretch(0, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnMinimumWidth(0, 48);
    grid->setColumnMinimumWidth(2, 48);
    grid->addWidget(m_statusTitle, 1, 1);
    grid->addWidget(m_statusDescription, 2, 1);
    // The status texts carry "<br />"; plain text would show the markup.
    m_statusDescription->setTextFormat(Qt::AutoText);
    // The first page added gets index 0, which StatusPage relies on; the subclass's page has to
    // follow as index 1.
    addWidget(statusPage);
}

void CLogView::updateView(bool rebuild)
{
    if (!m_content || m_content->isEmpty()) {
        m_statusTitle->hide();
        m_statusDescription->hide();
        setCurrentIndex(StatusPage);
        return;
    }
    if (m_content->isValid()) {
        if (rebuild) {
            m_statusTitle->hide();
            m_statusDescription->hide();
            setCurrentIndex(StatusPage);
            repaint();
            // Lets the blank page reach the screen while the rows are built.
            QCoreApplication::processEvents();
            rebuildContent();
            // Counted once the new page is built; merely switching pages leaves the number as it
            // was.
            ++m_generation;
        }
        setCurrentIndex(ContentPage);
        repaint();
        return;
    }
    m_statusTitle->setText(m_content->statusTitle());
    m_statusDescription->setText(m_content->statusDescription());
    m_statusTitle->show();
    m_statusDescription->show();
    setCurrentIndex(StatusPage);
}
