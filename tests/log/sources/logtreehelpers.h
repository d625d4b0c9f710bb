#pragma once

#include <QString>
#include <QStringList>

class CLogItem;

/** The names of the children of \a node, in order. */
QStringList childNames(const CLogItem* node);
/** The last child of \a node named \a name, or null. */
CLogItem* childNamed(const CLogItem* node, const QString& name);
/** The value of the child \a name of \a node; "<missing>" when there is no such child and
 *  "<section>" when it has no value. */
QString childValue(const CLogItem* node, const QString& name);
