#pragma once

#include <QByteArray>
#include <QString>

/** What the main window remembers between runs, in the per-user settings store: its place and
 *  size, the width of the name column, whether a refresh asks first, and where Export as...
 *  last wrote. Main thread only. */
namespace WindowSettings {

/** The window's saved geometry (QWidget::saveGeometry()); empty before the first save. */
QByteArray geometry();
void setGeometry(const QByteArray& geometry);

/** The name column as a share of the view's width, in (0, 1); -1 before the first save. */
double nameColumn();
void setNameColumn(double share);

/** Whether a refresh shows the prompt about the phone application first (true by default). */
bool askBeforeRefresh();
void setAskBeforeRefresh(bool ask);

/** The folder Export as... opened last; empty before the first one. */
QString exportFolder();
void setExportFolder(const QString& folder);

} // namespace WindowSettings
