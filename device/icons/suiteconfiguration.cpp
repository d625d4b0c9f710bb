/*
 * Finds, from two XML files, where on the phone the picture lies. Each find function builds a file
 * name from the device's data, checks it, reads the file within a size limit and hands the bytes
 * to its parser. The parsers are single passes over a stream reader that track the element depth
 * by hand, so each start tag must be matched by one decrement, also where readText() has consumed
 * the end tag. Failures of every kind come back as an empty string. isPlainPhonePath() then judges
 * the two results together before they are joined to a path.
 */
#include "device/icons/suiteconfiguration.h"

#include "base/core/filesafety.h"
#include "base/core/xmlentitybudget.h"

#include <QList>
#include <QXmlStreamReader>

namespace {

// Real suite files nest a few levels; deeper ones are refused as damaged.
constexpr int MaxDepth = 32;

// The suite's folder lies in the data all users share: a link or a FIFO planted there is
// skipped, never followed or waited for.
bool readSmallFile(const QString& path, QByteArray& data)
{
    return FileSafety::readOutsideFile(path,
                                       FileSafety::inSharedData(SuiteConfiguration::MaxFileSize),
                                       data) == Platform::FileRefusal::None;
}

/** One "Ext" element of a service: its first "XNam" text and its "XVal" texts. */
struct Extension
{
    // Tells an empty first "XNam" from none at all, so that a later one cannot replace it.
    bool named = false;
    QString name;
    QStringList values;
};

/** Reads the text of the element the reader stands on; false when it nests too deep. */
bool readText(QXmlStreamReader& reader, int depth, QString& text)
{
    text.clear();
    int level = depth;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++level > MaxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            // For an element at level 4, a nested end tag brings level from 5 back to 4 and
            // reading goes on; its own end tag gives 3 and finishes.
            if (--level < depth)
                return true;
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        default:
            break;
        }
    }
    // The input ended or failed before the element was closed.
    return false;
}

} // namespace

QString SuiteConfiguration::folderOfFileValue(const QString& xval)
{
    static const QString prefix = QStringLiteral("File=");
    if (!xval.startsWith(prefix))
        return QString();
    QString value = xval.mid(xval.indexOf(QLatin1Char('=')) + 1);
    const qsizetype backslash = value.lastIndexOf(QLatin1Char('\\'));
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    // "File=C:\Data\Syncora\conf.xml" gives "C:\Data\Syncora". In "File=C:\My.App\Data" the last
    // dot comes before the last backslash, so the whole folder is kept.
    if (backslash >= 0 && backslash < dot)
        value.truncate(backslash);
    return value;
}

bool SuiteConfiguration::isPlainPhonePath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !FileSafety::isSafeFileNamePart(fileName))
        return false;
    // Both slashes count as separators, so "C:/Data/../Other" is refused too. Only whole steps are
    // compared; a folder called "a..b" passes.
    const QStringList steps =
        QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    for (const QString& step : steps) {
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    return true;
}

QString SuiteConfiguration::deviceFolderOf(const QByteArray& xml)
{
    // The document element is level 1, a service 2, its children 3, an extension's 4.
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool inService = false;
    bool serviceNamed = false;
    QString serviceName;
    QList<Extension> extensions;
    Extension* extension = nullptr;
    QString text;
    QString found;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Checked as soon as the DTD is read, before any text that could expand its entities.
        if (token == QXmlStreamReader::DTD && !XmlEntityBudget::fits(reader, xml))
            return QString();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaxDepth)
                return QString();
            const QStringView name = reader.name();
            if (depth == 2 && name == u"Service") {
                inService = true;
                serviceNamed = false;
                serviceName.clear();
                extensions.clear();
            } else if (inService && depth == 3 && name == u"Name" && !serviceNamed) {
                if (!readText(reader, depth, text))
                    return QString();
                // readText() has consumed the end tag, so the EndElement branch will not see it
                // and the level is taken back here.
                --depth;
                serviceNamed = true;
                serviceName = text;
            } else if (inService && depth == 3 && name == u"Ext") {
                extensions.append(Extension());
                // Points into the list and is valid until the next append or clear; it is set
                // again after each append and reset when the level 3 element ends.
                extension = &extensions.last();
            } else if (extension && depth == 4 && (name == u"XNam" || name == u"XVal")) {
                // Worked out before readText(), because name is a view into the reader's current
                // token and does not survive the next one.
                const bool isName = name == u"XNam";
                if (!readText(reader, depth, text))
                    return QString();
                --depth;
                if (isName && !extension->named) {
                    extension->named = true;
                    extension->name = text;
                } else if (!isName) {
                    extension->values.append(text);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth still counts the element that is ending; it is lowered only after these
            // tests.
            if (depth == 3)
                extension = nullptr;
            if (depth == 2 && inService) {
                inService = false;
                // Judged at the end of the service, because its "Name" may follow its "Ext"
                // elements. The first service that yields a folder wins, and within it the first
                // usable value.
                if (found.isEmpty() && serviceName == u"Syncora-Settings") {
                    for (const Extension& ext : std::as_const(extensions)) {
                        if (!found.isEmpty())
                            break;
                        if (ext.name != u"SuiteConf")
                            continue;
                        for (const QString& value : ext.values) {
                            found = folderOfFileValue(value);
                            if (!found.isEmpty())
                                break;
                        }
                    }
                }
            }
            --depth;
        }
    }
    // A document that does not parse as a whole names nothing.
    return reader.hasError() ? QString() : found;
}

QString SuiteConfiguration::iconFileNameOf(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool inPhone = false;
    bool phoneSeen = false;
    QString found;
    bool foundOne = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD && !XmlEntityBudget::fits(reader, xml))
            return QString();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaxDepth)
                return QString();
            // Only the first "Phone" is looked at; later ones are passed over even if it held no
            // "DEV" property.
            if (depth == 2 && !phoneSeen && reader.name() == u"Phone") {
                inPhone = true;
                phoneSeen = true;
            } else if (inPhone && depth == 3 && reader.name() == u"Property" && !foundOne &&
                       reader.attributes().value(QLatin1String("Name")) == u"DEV") {
                found = reader.attributes().value(QLatin1String("Value")).toString();
                // A separate flag, so that a first "DEV" property with an empty value still ends
                // the search.
                foundOne = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inPhone = false;
            --depth;
        }
    }
    return reader.hasError() ? QString() : found;
}

QString SuiteConfiguration::findDeviceFolder(const QString& directory, const QString& serial)
{
    if (directory.isEmpty())
        return QString();
    const QString coName = QStringLiteral("Conf_CO") + serial + QStringLiteral(".xml");
    const QString tmpName = QStringLiteral("ConfSTmp") + serial + QStringLiteral(".xml");
    // The second name differs only in its fixed prefix, so this check of the serial serves for
    // both.
    if (!FileSafety::isSafeFileNamePart(coName))
        return QString();
    QByteArray xml;
    // The second file is tried only when the first cannot be read. A first file that is read but
    // names no folder ends the search.
    if (!readSmallFile(directory + u'/' + coName, xml) &&
        !readSmallFile(directory + u'/' + tmpName, xml))
        return QString();
    return deviceFolderOf(xml);
}

QString SuiteConfiguration::findIconFileName(const QString& directory, const QString& manufacturer,
                                             const QString& model, const QString& serial)
{
    if (directory.isEmpty())
        return QString();
    const QString name = manufacturer + QStringLiteral(";SuiteConf;") + model +
                         QStringLiteral(";") + serial + QStringLiteral(".xml");
    // The parts come from the device record, so each is checked alone as well as in the joined
    // name, which looks like "Maker;SuiteConf;M1;123.xml".
    if (!FileSafety::isSafeFileNamePart(manufacturer) || !FileSafety::isSafeFileNamePart(model) ||
        !FileSafety::isSafeFileNamePart(serial) || !FileSafety::isSafeFileNamePart(name))
        return QString();
    QByteArray xml;
    if (!readSmallFile(directory + u'/' + name, xml))
        return QString();
    return iconFileNameOf(xml);
}
