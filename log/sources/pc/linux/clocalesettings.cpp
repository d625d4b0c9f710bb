/*
 * Finds out which locale the environment names for a category and reads formats from the C
 * library's locale data, without changing the process's own locale. A table turns category names
 * into the masks that newlocale() takes, and a short-lived handle owns each locale object.
 * effectiveName() gives names fit for isInstalled() and formats(), but does not check that such a
 * locale exists.
 */
#include "log/sources/pc/linux/clocalesettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <iterator>

#include <langinfo.h>
#include <locale.h>

namespace {

// The names are the labels of the PC log's locale items, so the catalogue holds them.
struct CCategory
{
    const char* name;
    int mask;
};

// The order here is the order of the indexes that categoryName() takes.
constexpr CCategory categories[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_CTYPE"), LC_CTYPE_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_NUMERIC"), LC_NUMERIC_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_TIME"), LC_TIME_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_COLLATE"), LC_COLLATE_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_MONETARY"), LC_MONETARY_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_MESSAGES"), LC_MESSAGES_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_PAPER"), LC_PAPER_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_NAME"), LC_NAME_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_ADDRESS"), LC_ADDRESS_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_TELEPHONE"), LC_TELEPHONE_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_MEASUREMENT"), LC_MEASUREMENT_MASK},
    {QT_TRANSLATE_NOOP("CProgressReporter", "LC_IDENTIFICATION"), LC_IDENTIFICATION_MASK},
};

int maskOf(const char* categoryName)
{
    for (const CCategory& category : categories) {
        if (std::strcmp(category.name, categoryName) == 0)
            return category.mask;
    }
    // An unknown name gives an empty mask, for which CLocaleHandle stays null, so isInstalled()
    // answers false.
    return 0;
}

/** A locale object of one category; null when the locale is not installed. */
class CLocaleHandle
{
public:
    // With no base locale, newlocale() takes only the categories in the mask from the named locale
    // and the rest from the C locale. Items read from a handle must therefore belong to its own
    // category.
    CLocaleHandle(const QString& name, int mask)
        : m_locale(mask ? newlocale(mask, QFile::encodeName(name).constData(), locale_t(0))
                        : locale_t(0))
    {
    }
    ~CLocaleHandle()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    // A copy would free the same locale object twice.
    CLocaleHandle(const CLocaleHandle&) = delete;
    CLocaleHandle& operator=(const CLocaleHandle&) = delete;

    bool isValid() const { return m_locale != locale_t(0); }
    // Needs a valid handle. The text is copied into the QString, so it may outlive the locale
    // object whose memory nl_langinfo_l() points to.
    QString text(nl_item item) const
    {
        // The locale data is in the locale's own character set; UTF-8 everywhere that matters.
        return QString::fromUtf8(nl_langinfo_l(item, m_locale));
    }
    int byte(nl_item item) const
    {
        // This kind of item is a number in the first byte, not text. The cast keeps a value above
        // 127 from turning negative where char is signed.
        return static_cast<unsigned char>(nl_langinfo_l(item, m_locale)[0]);
    }

private:
    locale_t m_locale;
};

} // namespace

int CLocaleSettings::categoryCount()
{
    return int(std::size(categories));
}

// The index has to lie between 0 and categoryCount() - 1; it is not checked here.
const char* CLocaleSettings::categoryName(int index)
{
    return categories[index].name;
}

QString CLocaleSettings::effectiveName(const char* categoryName)
{
    // A variable that is set but empty counts as not set. With LC_ALL empty, LC_TIME "de_DE.UTF-8"
    // and LANG "en_US.UTF-8", the category LC_TIME gets "de_DE.UTF-8".
    for (const char* variable : {"LC_ALL", categoryName, "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("POSIX");
}

bool CLocaleSettings::isInstalled(const QString& name, const char* categoryName)
{
    return CLocaleHandle(name, maskOf(categoryName)).isValid();
}

bool CLocaleSettings::formats(const QString& numeric, const QString& time, const QString& ctype,
                              const QString& measurement, Formats& formats)
{
    // A category whose locale is not installed keeps the C locale, as setlocale leaves it.
    const auto usable = [](const QString& name, int mask) {
        // The handle made here only tests the name and is freed at once; the locale is opened
        // again below.
        return CLocaleHandle(name, mask).isValid() ? name : QStringLiteral("C");
    };
    // One handle for each category, as the four names may differ: numbers can follow one locale
    // and dates another.
    const CLocaleHandle numbers(usable(numeric, LC_NUMERIC_MASK), LC_NUMERIC_MASK);
    const CLocaleHandle times(usable(time, LC_TIME_MASK), LC_TIME_MASK);
    const CLocaleHandle characters(usable(ctype, LC_CTYPE_MASK), LC_CTYPE_MASK);
    const CLocaleHandle measures(usable(measurement, LC_MEASUREMENT_MASK), LC_MEASUREMENT_MASK);
    if (!numbers.isValid() || !times.isValid() || !characters.isValid() || !measures.isValid())
        return false;
    // Written only after all four handles proved valid, so on false the caller's formats are
    // unchanged. In the C locale the decimal point is "." and the thousands separator is empty.
    formats.decimalPoint = numbers.text(RADIXCHAR);
    formats.thousandsSeparator = numbers.text(THOUSEP);
    formats.dateFormat = times.text(D_FMT);
    formats.timeFormat = times.text(T_FMT);
    formats.characterSet = characters.text(CODESET);
    formats.measurement = measures.byte(_NL_MEASUREMENT_MEASUREMENT);
    return true;
}
