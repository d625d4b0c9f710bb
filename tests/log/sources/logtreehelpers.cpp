/*
 * Looks up children of a log tree node, one level at a time, for comparison in tests. A null node
 * counts as childless, so a failed lookup can be passed on unchecked, and childValue turns an
 * absent child or value into a marker text.
 */
#include "tests/log/sources/logtreehelpers.h"

#include "log/clogitem.h"

QStringList childNames(const CLogItem* node)
{
    QStringList names;
    if (!node)
        return names;
    const QList<CLogItem*> children = node->children();
    for (const CLogItem* child : children)
        names.append(child->name());
    return names;
}

CLogItem* childNamed(const CLogItem* node, const QString& name)
{
    CLogItem* found = nullptr;
    if (!node)
        return found;
    const QList<CLogItem*> children = node->children();
    for (CLogItem* child : children) {
        if (child->name() == name)
            found = child;
    }
    return found;
}

QString childValue(const CLogItem* node, const QString& name)
{
    const CLogItem* child = childNamed(node, name);
    if (!child)
        return QStringLiteral("<missing>");
    if (!child->hasValue())
        return QStringLiteral("<section>");
    return child->value();
}
