#pragma once

#include <QString>

class QAbstractButton;
class QIcon;
class QLabel;
class QPixmap;
class QPushButton;
class QWidget;

/** A new push button of \a parent skinned as setupPixmapButton() does. */
QPushButton* createPixmapButton(QWidget* parent, const QString& name, const QString& toolTip,
                                const QIcon* icon);

/** Skins \a button with the three pictures of \a name below ":/graphics/": name_up, name_over
 *  and name_down (normal, hover, pressed), fixed to their size. The button carries no text:
 *  \a toolTip is its caption. \a icon (optional) is shown on top of the pictures. */
void setupPixmapButton(QAbstractButton* button, const QString& name, const QString& toolTip,
                       const QIcon* icon);

/** A new label of \a parent showing the picture at \a path. */
QLabel* createPixmapLabel(QWidget* parent, const QString& path);

/** Shows the picture at \a path in \a label and fixes the label to its size. */
void loadLabelPixmap(QLabel* label, const QString& path);

/** Shows \a pixmap in \a label and fixes the label to its size. */
void setLabelPixmap(QLabel* label, const QPixmap& pixmap);
