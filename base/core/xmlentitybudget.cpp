#include "base/core/xmlentitybudget.h"

#include <QXmlStreamReader>

namespace XmlEntityBudget {

qsizetype budgetFor(QByteArrayView document)
{
    return qMax(MinimumBudget, document.size());
}

qsizetype longestExpansion(const QXmlStreamReader& reader)
{
    qsizetype longestExpansion = 0;
    const QXmlStreamEntityDeclarations declarations = reader.entityDeclarations();
    for (const QXmlStreamEntityDeclaration& declaration : declarations) {
        const QStringView value = declaration.value();
        // A reference inside the value may expand as far as the reader lets one entity go;
        // external entities are never fetched and add nothing.
        const qsizetype expansion =
            value.contains(u'&') ? qMax<qsizetype>(value.size(), reader.entityExpansionLimit())
                                 : value.size();
        longestExpansion = qMax(longestExpansion, expansion);
    }
    return longestExpansion;
}

bool referencesFit(qsizetype references, qsizetype longestExpansion, qsizetype documentSize)
{
    if (longestExpansion <= 0)
        return true;
    return references <= qMax(MinimumBudget, documentSize) / longestExpansion;
}

bool fits(const QXmlStreamReader& reader, QByteArrayView document)
{
    return referencesFit(document.count('&'), longestExpansion(reader), document.size());
}

} // namespace XmlEntityBudget
