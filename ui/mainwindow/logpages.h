#pragma once

#include <QString>

#include <vector>

/** The window's pages of logs, in the order of their buttons, their Ctrl+1, Ctrl+2, ... keys
 *  and their View menu entries. A page shows the log that the object graph lists under the
 *  same name; a new log is one row here. */
namespace LogPages {

/** How a page shows its log. */
enum class Kind
{
    Items,   ///< sections and items (CLogItemView)
    Document ///< one text (CLogDocumentView)
};

struct Page
{
    const char* name;     ///< the name of its log in the object graph's list
    const char* title;    ///< its button and the window's title bar (context CDiagnovaMainWin)
    const char* menuText; ///< its View menu entry, with its mnemonic (context CDiagnovaMainWin)
    Kind kind;
};

/** Every page, in order. */
const std::vector<Page>& all();
/** The index of the page of that name; -1 when there is none. */
int indexOf(const QString& name);

} // namespace LogPages
