#include "log/export/clogexporter.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/clogexporthandler.h"

#include <QTextStream>

void CLogExporter::addSource(CLogSource* source)
{
    m_sources.append(source);
}

bool CLogExporter::write(QTextStream& stream)
{
    if (!m_handler)
        return false;

    m_handler->writeHeader(stream);
    for (CLogSource* source : std::as_const(m_sources)) {
        const CLogContent* content = source->content();
        const QString name = content->name();
        m_handler->beginLog(stream, name);
        if (content->isValid()) {
            if (content->isDocument()) {
                if (content->document())
                    m_handler->writeDocument(stream, *content->document());
            } else if (content->rootItem()) {
                exportItem(stream, content->rootItem(), true);
            }
        } else {
            m_handler->writeError(stream, content->statusTitle(), content->statusDescription());
        }
        m_handler->endLog(stream, name);
    }
    m_handler->writeFooter(stream);
    // The stream may buffer: only what reached the device counts as written.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

void CLogExporter::exportItem(QTextStream& stream, const CLogItem* node, bool isTop)
{
    if (node->hasValue())
        m_handler->writeItem(stream, node->name(), node->value());

    const QList<CLogItem*> children = node->children();
    if (children.isEmpty())
        return;
    if (!isTop)
        m_handler->beginSection(stream, node->name());
    for (const CLogItem* child : children)
        exportItem(stream, child, false);
    if (!isTop)
        m_handler->endSection(stream, node->name());
}
