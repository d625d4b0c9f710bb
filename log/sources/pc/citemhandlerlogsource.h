#pragma once

#include "log/clogsource.h"
#include "log/sources/pc/itemhandler.h"

#include <QList>
#include <QStringList>

/** A log built by item handlers: each registered handler adds its node under its section path,
 *  in registration order, one progress step per handler. */
class CItemHandlerLogSource : public CLogSource
{
public:
    int stepCount() override;
    void retrieve() override;

protected:
    /** One line of a registration table: the handler and the top-level section its node goes
     *  into, untranslated (translated with the context CProgressReporter when registered). */
    struct CTableEntry
    {
        const char* section;
        ItemHandler handler;
    };

    explicit CItemHandlerLogSource(const QString& title);

    /** Appends \a handler, whose node goes below the section \a sectionPath. */
    void registerHandler(const QStringList& sectionPath, ItemHandler handler);
    /** Appends the handlers of the table from \a begin to \a end, in order. */
    void registerTable(const CTableEntry* begin, const CTableEntry* end);

private:
    struct CEntry
    {
        QStringList sectionPath;
        ItemHandler handler;
    };

    QList<CEntry> m_handlers;
};
