#pragma once

#include <QString>

/** The user's locale settings as the C library applies them: which locale each category
 *  takes from the environment (LC_ALL, else LC_<category>, else LANG, else POSIX, as the
 *  locale tool shows them), and the formats of a locale from the C library's locale data.
 *  Read from the process's environment. Plain value object. */
class CLocaleSettings
{
public:
    /** The categories of a locale, in the locale tool's order: "LC_CTYPE", "LC_NUMERIC", ... */
    static int categoryCount();
    static const char* categoryName(int index);

    /** The locale that the category \a categoryName ("LC_TIME") takes from the environment;
     *  "POSIX" when nothing sets it. */
    static QString effectiveName(const char* categoryName);

    /** Formats of an installed locale. */
    struct Formats
    {
        QString decimalPoint;
        QString thousandsSeparator;
        QString dateFormat; // strftime pattern, "%d.%m.%Y"
        QString timeFormat; // "%T"
        QString characterSet;
        int measurement = 0; // 1 metric, 2 U.S., 0 unknown
    };
    /** The formats that the locales of the categories give: numbers from \a numeric, dates
     *  and times from \a time, the character set from \a ctype, the measurement system from
     *  \a measurement; a category whose locale is not installed has the C locale's, as the
     *  C library then uses. False when not even those can be read. */
    static bool formats(const QString& numeric, const QString& time, const QString& ctype,
                        const QString& measurement, Formats& formats);
    /** Whether the locale \a name is installed for the category \a categoryName. */
    static bool isInstalled(const QString& name, const char* categoryName);
};
