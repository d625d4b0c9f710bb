#include "twin/controls/pixmapwidgets.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

QPushButton* createPixmapButton(QWidget* parent, const QString& name, const QString& toolTip,
                                const QIcon* icon)
{
    auto* button = new QPushButton(parent);
    setupPixmapButton(button, name, toolTip, icon);
    return button;
}

void setupPixmapButton(QAbstractButton* button, const QString& name, const QString& toolTip,
                       const QIcon* icon)
{
    const QString base = QStringLiteral(":/graphics/") + name;
    const QString png = QStringLiteral(".png");
    const QString up = base + QStringLiteral("_up") + png;
    const QString over = base + QStringLiteral("_over") + png;
    const QString down = base + QStringLiteral("_down") + png;

    const QPixmap upPixmap(up);
    button->setToolTip(toolTip);
    // Scoped to the button: an unscoped rule also reaches the tool tip, whose style sheet is
    // the button's, and tiles the button's picture behind the caption.
    button->setStyleSheet(QStringLiteral("QAbstractButton { background-image: url(") + up +
                          QStringLiteral("); border: 0px; spacing: 0; margin: 0 }"
                                         "QAbstractButton:hover { background-image: url(") +
                          over +
                          QStringLiteral(") }QAbstractButton:pressed { background-image: url(") +
                          down + QStringLiteral(") }"));
    button->setFixedSize(upPixmap.size());
    // Reached by Tab, not taken by a click, so a click keeps the keys where they were.
    button->setFocusPolicy(Qt::TabFocus);
    if (icon) {
        button->setIcon(*icon);
        button->setIconSize(icon->actualSize(button->size(), QIcon::Normal, QIcon::Off));
    }
}

QLabel* createPixmapLabel(QWidget* parent, const QString& path)
{
    auto* label = new QLabel(parent);
    loadLabelPixmap(label, path);
    return label;
}

void loadLabelPixmap(QLabel* label, const QString& path)
{
    setLabelPixmap(label, QPixmap(path));
}

void setLabelPixmap(QLabel* label, const QPixmap& pixmap)
{
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.size());
}
