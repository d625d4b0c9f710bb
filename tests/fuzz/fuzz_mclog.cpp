// The device XML log, as the phone delivers it, read into an item tree.

#include "base/core/xmlentitybudget.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/mobile/cmclogsource.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray document = FuzzSupport::bytes(data, size);
    CLogContent content(true, QStringLiteral("Mobile device log"));
    CMcLogSource::CMcLogXmlHandler handler(&content);
    const bool accepted = handler.parse(document);
    FuzzSupport::check(accepted || !handler.errorString().isEmpty(), "a refused log says why");

    // Every node the views would show is reachable and readable; walked without recursion,
    // as the views do.
    qsizetype textSize = 0;
    QList<const CLogItem*> pending;
    if (content.rootItem())
        pending.append(content.rootItem());
    while (!pending.isEmpty()) {
        const CLogItem* item = pending.takeLast();
        textSize += item->name().size() + item->value().size();
        const QList<CLogItem*> children = item->children();
        for (const CLogItem* child : children)
            pending.append(child);
    }
    // Names and values come from the log's own characters and what its entities may add.
    FuzzSupport::check(textSize <= document.size() + XmlEntityBudget::budgetFor(document),
                       "entities stay within their budget");
    return 0;
}
