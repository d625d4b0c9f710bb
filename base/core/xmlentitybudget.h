#pragma once

#include <QByteArrayView>
#include <QtGlobal>

class QXmlStreamReader;

/** Keeps entity references from blowing a small XML document up into a huge text. The stream
 *  reader limits what one entity expands to, but not how often a document refers to it: a
 *  100 KB file that names a 4000-character entity at every turn becomes hundreds of megabytes
 *  of text inside the reader before any parser sees a token. */
namespace XmlEntityBudget {

/** Characters that entities may add to any document; a larger document may add as many
 *  characters as it has. */
constexpr qsizetype MinimumBudget = 4 * 1024 * 1024;

/** The characters entities may add to \a document: qMax(MinimumBudget, its size). */
qsizetype budgetFor(QByteArrayView document);

/** On the reader's DTD token: the most characters one reference to an entity the DTD declares
 *  can expand to, 0 when it declares none. */
qsizetype longestExpansion(const QXmlStreamReader& reader);

/** Whether \a references references, each expanding to \a longestExpansion characters, stay
 *  within the budget of a document of \a documentSize bytes. */
bool referencesFit(qsizetype references, qsizetype longestExpansion, qsizetype documentSize);

/** On the reader's DTD token for \a document: whether the entities the DTD declares, each
 *  reference expanded as far as it can go, add no more than budgetFor(document) characters.
 *  Every "&" byte of the document counts as a reference (in UTF-16 a few more bytes may look
 *  like one), so this never underestimates. A DTD without entities always fits. */
bool fits(const QXmlStreamReader& reader, QByteArrayView document);

} // namespace XmlEntityBudget
