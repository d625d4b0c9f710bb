#include "log/clogitem.h"

CLogItem::CLogItem() = default;

CLogItem::CLogItem(const QString& name)
    : m_name(name)
{
}

CLogItem::CLogItem(const QString& name, const QString& value)
    : m_name(name)
    , m_hasValue(true)
    , m_value(value)
{
}

CLogItem::~CLogItem()
{
    while (!m_children.isEmpty())
        delete m_children.takeFirst();
}

void CLogItem::setValue(const QString& value)
{
    m_hasValue = true;
    m_value = value;
}

void CLogItem::clearValue()
{
    m_hasValue = false;
    m_value.clear();
}

void CLogItem::appendChild(CLogItem* child)
{
    if (child)
        m_children.append(child);
}

CLogItem* CLogItem::findOrCreateSection(const QStringList& path)
{
    CLogItem* node = this;
    for (const QString& step : path) {
        CLogItem* match = nullptr;
        for (CLogItem* child : std::as_const(node->m_children)) {
            if (child->m_name == step)
                match = child;
        }
        if (!match) {
            match = new CLogItem(step);
            node->m_children.append(match);
        }
        node = match;
    }
    return node;
}
