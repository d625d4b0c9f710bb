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
    explicit CItemHandlerLogSource(const QString& title);

    /** Appends \a handler, whose node goes below the section \a sectionPath. */
    void registerHandler(const QStringList& sectionPath, ItemHandler handler);

private:
    struct CEntry
    {
        QStringList sectionPath;
        ItemHandler handler;
    };

    QList<CEntry> m_handlers;
};
