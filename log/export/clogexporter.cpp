/*
 * Walks the sources in the order they were added and feeds their contents to a handler, which
 * alone decides the format. Both public paths meet in writeLogBlock: write covers all sources and
 * can mask personal details, while writeLog covers one content unmasked. exportTree then turns an
 * item tree into matching section and item calls. Success is judged from the stream's status after
 * a flush.
 */
#include "log/export/clogexporter.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/clogsource.h"
#include "log/export/clogexporthandler.h"
#include "log/privacy/cpersonaldetailsmasker.h"

#include <QTextStream>

#include <optional>

void CLogExporter::addSource(CLogSource* source)
{
    m_sources.append(source);
}

bool CLogExporter::write(QTextStream& stream)
{
    if (!m_handler)
        return false;
    return write(stream, *m_handler);
}

bool CLogExporter::write(QTextStream& stream, CLogExportHandler& handler)
{
    // One masker for the whole report, so that one phone reads the same in every log; it
    // first learns what all the logs mark as personal.
    std::optional<CPersonalDetailsMasker> masker;
    if (m_hidePersonalDetails) {
        masker.emplace();
        // Learning is a full pass before any output, so that a detail marked only in a later log
        // can already be masked in an earlier one. Only valid item trees are learned from.
        for (CLogSource* source : std::as_const(m_sources)) {
            const CLogContent* content = source->content();
            if (content->isValid() && !content->isDocument())
                masker->learnFrom(content->rootItem());
        }
    }

    handler.writeHeader(stream);
    for (CLogSource* source : std::as_const(m_sources))
        writeLogBlock(handler, stream, *source->content(), masker ? &*masker : nullptr);
    handler.writeFooter(stream);
    m_lastPlaceholders = masker ? masker->placeholders() : QStringList();
    // The stream may buffer: only what reached the device counts as written.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

bool CLogExporter::writeLog(QTextStream& stream, const CLogContent& content)
{
    if (!m_handler)
        return false;
    // A log copied from a view is what the view shows: the real values.
    writeLogBlock(*m_handler, stream, content, nullptr);
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

void CLogExporter::writeLogBlock(CLogExportHandler& handler, QTextStream& stream,
                                 const CLogContent& content, CPersonalDetailsMasker* masker)
{
    auto shown = [masker](const QString& text) { return masker ? masker->mask(text) : text; };
    // Masked once and reused, so beginLog and endLog receive the same name.
    const QString name = shown(content.name());
    handler.beginLog(stream, name);
    // Sent before any payload, since a handler may need the state to write what follows; the
    // values are positional and must keep the order of LogState's fields.
    handler.writeLogState(
        stream, {content.isValid(), content.isEmpty(), content.isDocument(), content.statusCode()});
    if (content.isValid()) {
        if (content.isDocument()) {
            if (content.document())
                handler.writeDocument(stream, shown(*content.document()));
        } else if (content.rootItem()) {
            exportTree(handler, stream, content.rootItem(), masker);
        }
    } else {
        handler.writeError(stream, shown(content.statusTitle()),
                           shown(content.statusDescription()));
    }
    handler.endLog(stream, name);
}

void CLogExporter::exportTree(CLogExportHandler& handler, QTextStream& stream, const CLogItem* root,
                              CPersonalDetailsMasker* masker)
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
        // An item with children is reported twice under one name: first as an item with its value,
        // then as a section holding the children.
        if (node->hasValue()) {
            if (masker)
                handler.writeItem(stream, masker->mask(node->name()),
                                  masker->maskValue(node->name(), node->value()));
            else
                handler.writeItem(stream, node->name(), node->value());
        }
        QList<CLogItem*> children = node->children();
        // A section without children produces no call at all, so empty sections do not appear in a
        // report.
        if (children.isEmpty())
            return;
        // The root's children go straight into the log's top level; the check on leaving a node
        // must mirror this one, or begin and end calls would not pair up.
        if (!isTop)
            handler.beginSection(stream, masker ? masker->mask(node->name()) : node->name());
        open.append(Frame{node, std::move(children), 0});
    };
    enter(root, true);
    while (!open.isEmpty()) {
        Frame& frame = open.last();
        if (frame.next < frame.children.size()) {
            // The position advances before enter, which may append to the stack and move its
            // frames; the frame reference must not be used after that call.
            const CLogItem* child = frame.children.at(frame.next++);
            enter(child, false);
            continue;
        }
        // Taken out first, because removeLast destroys the frame.
        const CLogItem* node = frame.node;
        open.removeLast();
        if (node != root)
            handler.endSection(stream, masker ? masker->mask(node->name()) : node->name());
    }
}
