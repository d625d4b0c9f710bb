#include "app/base/xmlentitybudget.h"

#include <QXmlStreamReader>

namespace XmlEntityBudget {

qsizetype budgetFor(QByteArrayView document)
{
    return qMax(MinimumBudget, document.size());
}

bool fits(const QXmlStreamReader& reader, QByteArrayView document)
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
    if (longestExpansion == 0)
        return true;
    const qsizetype references = document.count('&');
    return references <= budgetFor(document) / longestExpansion;
}

} // namespace XmlEntityBudget
