/*
 * Holds the fixed table of log pages and finds a page's index by its name.
 */
#include "ui/mainwindow/logpages.h"

#include <QCoreApplication>

namespace LogPages {

const std::vector<Page>& all()
{
    // The macro only marks the texts for translation; the table keeps the source strings, so they
    // have to be translated where they are shown.
    static const std::vector<Page> pages{
        {"phone", QT_TRANSLATE_NOOP("CDiagnovaMainWin", "Mobile device"),
         QT_TRANSLATE_NOOP("CDiagnovaMainWin", "&Mobile device"), Kind::Items},
        {"pc", QT_TRANSLATE_NOOP("CDiagnovaMainWin", "PC"),
         QT_TRANSLATE_NOOP("CDiagnovaMainWin", "P&C"), Kind::Items},
        {"updater", QT_TRANSLATE_NOOP("CDiagnovaMainWin", "Updex log"),
         QT_TRANSLATE_NOOP("CDiagnovaMainWin", "&Updex log"), Kind::Document},
    };
    return pages;
}

int indexOf(const QString& name)
{
    const std::vector<Page>& pages = all();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The comparison is case-sensitive: "updater" gives 2, "PC" gives -1.
        if (name == QLatin1String(pages[i].name))
            return int(i);
    }
    return -1;
}

} // namespace LogPages
