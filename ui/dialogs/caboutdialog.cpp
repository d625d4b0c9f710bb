/*
 * Builds a dialog body from two pictures with a white text panel between them and puts it in the
 * place of the body the base class made. The OK button is created here on the bottom picture, so
 * it is handed to the base once the new body is in place.
 */
#include "ui/dialogs/caboutdialog.h"

#include "base/core/appidentity.h"
#include "twin/controls/pixmapwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDialog::CAboutDialog(QWidget* parent)
    : CTwinDialog(tr("About ") + APPLICATION_NAME, parent, true, ButtonOk, false, true)
{
    // The pictures take the standard body's place; it stays a hidden child, since the dialog
    // base keeps pointing into it.
    QWidget* standardBody = contentWidget();

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel* header = createPixmapLabel(nullptr, QStringLiteral(":/graphics/about_dlg_header.png"));
    layout->addWidget(header);

    auto* notice = new QLabel;
    notice->setObjectName(QStringLiteral("dialogText"));
    notice->setWordWrap(true);
    // The white brush set below is painted only because the label fills its own background.
    notice->setAutoFillBackground(true);
    QPalette palette = notice->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    notice->setPalette(palette);
    notice->setContentsMargins(25, 15, 25, 15);
    // The label reads this as rich text, so the name is escaped; a "&" or "<" in it would
    // otherwise count as markup.
    notice->setText(
        QLatin1String("<b>") + APPLICATION_NAME.toHtmlEscaped() + QLatin1String("</b><br />") +
        tr("Version %1").arg(QLatin1String(DIAGNOVA_VERSION)) + QLatin1String("<br /><br />") +
        tr("Gathers the status of your PC and your phone for the support staff."));
    layout->addWidget(notice);

    QLabel* bottom =
        createPixmapLabel(nullptr, QStringLiteral(":/graphics/about_dlg_bottom_pane.png"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch();
    QPushButton* ok = createOkButton();
    bottomLayout->addWidget(ok);
    layout->addWidget(bottom);

    setContentWidget(content);
    setOkButton(ok);
    if (standardBody)
        standardBody->hide();

    setFixedWidth(header->pixmap().width());
}
