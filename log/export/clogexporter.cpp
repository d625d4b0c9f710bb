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
    for (CLogSource* source : std::as_const(m_sources))
        writeLogBlock(stream, *source->content());
    m_handler->writeFooter(stream);
    // The stream may buffer: only what reached the device counts as written.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool CLogExporter::writeLog(QTextStream& stream, const CLogContent& content)
{
    if (!m_handler)
        return false;
    writeLogBlock(stream, content);
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

void CLogExporter::writeLogBlock(QTextStream& stream, const CLogContent& content)
{
    const QString name = content.name();
    m_handler->beginLog(stream, name);
    if (content.isValid()) {
        if (content.isDocument()) {
            if (content.document())
                m_handler->writeDocument(stream, *content.document());
        } else if (content.rootItem()) {
            exportTree(stream, content.rootItem());
        }
    } else {
        m_handler->writeError(stream, content.statusTitle(), content.statusDescription());
    }
    m_handler->endLog(stream, name);
}

void CLogExporter::exportTree(QTextStream& stream, const CLogItem* root)
{
    // An explicit stack instead of recursion: a tree may be deeper than the call stack.
    struct Frame
    {
        const CLogItem* node;
        QList<CLogItem*> children;
        qsizetype next;
    };
    QList<Frame> open;
    auto enter = [&](const CLogItem* node, bool isTop) {
        if (node->hasValue())
            m_handler->writeItem(stream, node->name(), node->value());
        QList<CLogItem*> children = node->children();
        if (children.isEmpty())
            return;
        if (!isTop)
            m_handler->beginSection(stream, node->name());
        open.append(Frame{node, std::move(children), 0});
    };
    enter(root, true);
    while (!open.isEmpty()) {
        Frame& frame = open.last();
        if (frame.next < frame.children.size()) {
            const CLogItem* child = frame.children.at(frame.next++);
            enter(child, false);
            continue;
        }
        const CLogItem* node = frame.node;
        open.removeLast();
        if (node != root)
            m_handler->endSection(stream, node->name());
    }
}
