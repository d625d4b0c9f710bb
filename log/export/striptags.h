#pragma once

#include <QString>

/** Removes every markup tag ("<" up to the next ">", or up to the end when unclosed) without
 *  putting anything in its place; a ">" outside a tag stays. */
QString stripTags(const QString& text);
