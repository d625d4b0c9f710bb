#include "log/clogitem.h"

namespace {

// Below this many children a backward scan is cheaper than keeping an index.
constexpr qsizetype IndexThreshold = 16;

} // namespace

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
    // Children are taken over before they die, so that no destructor recurses on the depth.
    QList<CLogItem*> pending;
    pending.swap(m_children);
    while (!pending.isEmpty()) {
        CLogItem* node = pending.takeLast();
        pending.append(node->m_children);
        node->m_children.clear();
        delete node;
    }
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
        adopt(child);
}

CLogItem* CLogItem::findOrCreateSection(const QStringList& path)
{
    CLogItem* node = this;
    for (const QString& step : path) {
        CLogItem* match = node->lastChildNamed(step);
        if (!match) {
            match = new CLogItem(step);
            node->adopt(match);
        }
        node = match;
    }
    return node;
}

CLogItem* CLogItem::lastChildNamed(const QString& name) const
{
    if (m_lastByName)
        return m_lastByName->value(name, nullptr);
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        if (m_children.at(i)->m_name == name)
            return m_children.at(i);
    }
    return nullptr;
}

void CLogItem::adopt(CLogItem* child)
{
    m_children.append(child);
    if (m_lastByName) {
        m_lastByName->insert(child->m_name, child);
    } else if (m_children.size() > IndexThreshold) {
        m_lastByName = std::make_unique<QHash<QString, CLogItem*>>();
        for (CLogItem* known : std::as_const(m_children))
            m_lastByName->insert(known->m_name, known);
    }
}
