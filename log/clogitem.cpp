/*
 * Stores a log as a tree whose nodes own their children through raw pointers and keep their values
 * as compact character blocks. storeValue picks the block's encoding, and the reading methods
 * follow the flags it sets. All children enter through adopt, which keeps the list and the
 * optional name index in step, and lastChildNamed gives the same answer with or without that
 * index.
 */
#include "log/clogitem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Below this many children a backward scan is cheaper than keeping an index.
constexpr qsizetype IndexThreshold = 16;
// Shorter values are not worth the conversion.
constexpr qsizetype Latin1Threshold = 32;
} // namespace

CLogItem::CLogItem() = default;

CLogItem::CLogItem(const QString& name)
    : m_name(name)
{
}

CLogItem::CLogItem(const QString& name, const QString& value)
    : m_name(name)
    , m_hasValue(true)
{
    storeValue(value);
}

CLogItem::~CLogItem()
{
    // Children are taken over before they die, so that no destructor recurses on the depth.
    if (!m_children)
        return;
    QList<CLogItem*> pending;
    pending.swap(m_children->list);
    while (!pending.isEmpty()) {
        // Each node's children join the pending list before it is deleted, so its own destructor
        // finds none and returns at once; resetting Children frees only the list, not the nodes in
        // it.
        CLogItem* node = pending.takeLast();
        if (node->m_children) {
            pending.append(node->m_children->list);
            node->m_children.reset();
        }
        delete node;
    }
}

QList<CLogItem*> CLogItem::children() const
{
    return m_children ? m_children->list : QList<CLogItem*>();
}

QString CLogItem::value() const
{
    // Null and empty values both have size 0 and no block; only the flag tells them apart.
    if (m_valueSize == 0)
        return m_nullValue ? QString() : QString(QLatin1String(""));
    return m_latin1 ? QString(latin1Value()) : utf16Value().toString();
}

QString CLogItem::firstValueLine(qsizetype maxLength, bool* cut) const
{
    const qsizetype size = qsizetype(m_valueSize);
    qsizetype end = m_latin1 ? latin1Value().indexOf(QLatin1Char('\n'))
                             : utf16Value().indexOf(QLatin1Char('\n'));
    if (end < 0)
        end = size;
    const qsizetype length = qMin(end, qMax<qsizetype>(maxLength, 0));
    // Text from the line feed on counts as cut: "ab\ncd" with maxLength 5 returns "ab" and sets
    // cut, and so does "ab\n".
    if (cut)
        *cut = length < size;
    return m_latin1 ? QString(latin1Value().left(length)) : utf16Value().left(length).toString();
}

void CLogItem::setValue(const QString& value)
{
    m_hasValue = true;
    storeValue(value);
}

void CLogItem::clearValue()
{
    m_hasValue = false;
    m_valueData.reset();
    m_valueSize = 0;
    m_latin1 = false;
    m_nullValue = true;
}

void CLogItem::storeValue(const QString& value)
{
    // Values come from logs of at most a few dozen megabytes; a larger one keeps its start.
    const qsizetype size = qMin<qsizetype>(value.size(), std::numeric_limits<quint32>::max());
    // The clamp above keeps this narrowing to 32 bits from wrapping.
    m_valueSize = quint32(size);
    m_nullValue = value.isNull();
    m_latin1 = false;
    if (size == 0) {
        m_valueData.reset();
        return;
    }
    const auto* characters = reinterpret_cast<const char16_t*>(value.utf16());
    if (size >= Latin1Threshold) {
        // Narrowed as it is checked: one pass for the usual value.
        std::unique_ptr<char[]> bytes(new char[size_t(size)]);
        qsizetype i = 0;
        // The first character of 0x100 or more stops the pass and the value is stored as UTF-16
        // below; a fitting value of 40 characters takes 40 bytes instead of 80.
        for (; i < size && characters[i] < 0x100; ++i)
            bytes[i] = char(characters[i]);
        if (i == size) {
            m_valueData = std::move(bytes);
            m_latin1 = true;
            return;
        }
    }
    m_valueData.reset(new char[size_t(size) * sizeof(char16_t)]);
    std::memcpy(m_valueData.get(), characters, size_t(size) * sizeof(char16_t));
}

void CLogItem::appendChild(CLogItem* child)
{
    if (child)
        adopt(child);
}

CLogItem* CLogItem::findOrCreateSection(const QStringList& path)
{
    CLogItem* node = this;
    // An empty path returns this node itself.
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
    if (!m_children)
        return nullptr;
    if (m_children->lastByName)
        return m_children->lastByName->value(name, nullptr);
    const QList<CLogItem*>& list = m_children->list;
    // Scanning backward finds the newest of several equal names, as the index does.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i)->m_name == name)
            return list.at(i);
    }
    return nullptr;
}

void CLogItem::adopt(CLogItem* child)
{
    if (!m_children)
        m_children = std::make_unique<Children>();
    QList<CLogItem*>& list = m_children->list;
    list.append(child);
    auto& index = m_children->lastByName;
    if (index) {
        // Replaces an older child of the same name, so the last one wins.
        index->insert(child->m_name, child);
    } else if (list.size() > IndexThreshold) {
        // Built once, at the 17th child, in list order so that later duplicates overwrite earlier
        // ones. Names are never changed after construction, so the keys stay right.
        index = std::make_unique<QHash<QString, CLogItem*>>();
        for (CLogItem* known : std::as_const(list))
            index->insert(known->m_name, known);
    }
}
