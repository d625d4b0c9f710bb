/*
 * Holds one log's payload through two owning raw pointers beside its flags and status texts.
 * Adding an item or setting a document or a known status marks it non-empty, and swapState hands a
 * payload over by exchanging pointers, without copying it.
 */
#include "log/clogcontent.h"

#include "log/clogitem.h"
#include "log/logstatus.h"

#include <QCoreApplication>

#include <utility>

CLogContent::CLogContent(bool structured, const QString& name)
    : m_name(name)
    , m_structured(structured)
{
}

CLogContent::~CLogContent()
{
    destroyPayload();
}

void CLogContent::setStatus(int code)
{
    // The table ends at a row with code 0, which is why 0 can never match.
    for (const LogStatusRow* row = logStatusTable; row->code != 0; ++row) {
        if (row->code == code) {
            m_statusTitle = QCoreApplication::translate("QObject", row->title);
            m_statusDescription = QCoreApplication::translate("QObject", row->description);
            m_statusCode = code;
            m_empty = false;
            return;
        }
    }
}

void CLogContent::addItem(const QStringList& sectionPath, CLogItem* node)
{
    if (!m_root)
        m_root = new CLogItem();
    m_root->findOrCreateSection(sectionPath)->appendChild(node);
    m_empty = false;
}

void CLogContent::setDocument(QString* text)
{
    delete m_root;
    m_root = nullptr;
    // Handing in the pointer already held must not delete it, or m_document would dangle.
    if (text != m_document) {
        delete m_document;
        m_document = text;
    }
    m_empty = false;
}

void CLogContent::clear()
{
    destroyPayload();
    m_empty = true;
}

void CLogContent::swapState(CLogContent& other)
{
    std::swap(m_valid, other.m_valid);
    std::swap(m_empty, other.m_empty);
    m_statusTitle.swap(other.m_statusTitle);
    m_statusDescription.swap(other.m_statusDescription);
    std::swap(m_statusCode, other.m_statusCode);
    // Each side now frees the payload it received, so ownership stays single.
    std::swap(m_root, other.m_root);
    std::swap(m_document, other.m_document);
}

void CLogContent::destroyPayload()
{
    // Nulling both pointers keeps a later clear or the destructor from deleting twice.
    delete m_root;
    m_root = nullptr;
    delete m_document;
    m_document = nullptr;
}
