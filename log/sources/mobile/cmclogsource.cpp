#include "log/sources/mobile/cmclogsource.h"

#include "base/core/filesafety.h"
#include "base/core/xmlentitybudget.h"
#include "device/creadlockguard.h"
#include "device/csyncoraconnector.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "log/sources/mobile/cmclogmarkupscanner.h"

#include <QDebug>
#include <QReadWriteLock>
#include <QXmlStreamReader>

#include <cstring>

namespace {

constexpr int StepCount = 12;
// The document is handed to the reader in pieces of this size, so that it never decodes the
// whole file at once.
constexpr qsizetype FeedSize = 64 * 1024;

// Limits far beyond any log the device application writes (a few levels, two attributes, a
// few megabytes), so that a damaged or hostile file costs neither the stack nor minutes.
constexpr qsizetype MaxDocumentSize = 64 * 1024 * 1024;
constexpr int MaxDepth = 256;
constexpr qsizetype MaxStartTagSize = 64 * 1024;
constexpr int MaxAttributes = 256;
constexpr qsizetype MaxSharedNames = 4096;

const QString OriginElement = QStringLiteral("origin");
const QString OriginAttribute = QStringLiteral("id");
const QString AcceptedOrigin = QStringLiteral("Diagnova");
const QString SectionElement = QStringLiteral("logsection");
const QString ItemElement = QStringLiteral("logitem");
const QString NameAttribute = QStringLiteral("name");

// The element names the log repeats, passed on without a new string for each element.
QString knownName(QStringView name)
{
    for (const QString* known : {&ItemElement, &SectionElement, &OriginElement}) {
        if (name == *known)
            return *known;
    }
    return name.toString();
}

/** The "&" bytes of \a data (references are rare: memchr finds them fast). */
qsizetype ampersands(QByteArrayView data)
{
    qsizetype count = 0;
    const char* at = data.data();
    const char* const end = at + data.size();
    while (const void* found = std::memchr(at, '&', size_t(end - at))) {
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

QString qualifiedName(const QXmlStreamReader& reader, const QString& localName)
{
    return reader.prefix().isEmpty() ? localName : reader.qualifiedName().toString();
}

} // namespace

CMcLogSource::CMcLogXmlHandler::CMcLogXmlHandler(CLogContent* content)
    : m_content(content)
{
}

CMcLogSource::CMcLogXmlHandler::~CMcLogXmlHandler() = default;

bool CMcLogSource::CMcLogXmlHandler::parse(const QByteArray& document)
{
    if (!begin(document.size()))
        return false;
    for (qsizetype at = 0; at < document.size(); at += FeedSize) {
        if (!feed(QByteArrayView(document).sliced(at, qMin(FeedSize, document.size() - at))))
            return false;
    }
    return finish();
}

bool CMcLogSource::CMcLogXmlHandler::refuse(const QString& why)
{
    m_errorString = why;
    m_outcome = -1;
    qDebug().noquote() << "Error: Device log refused:" << why;
    return false;
}

bool CMcLogSource::CMcLogXmlHandler::begin(qint64 size)
{
    m_errorString.clear();
    m_reader = std::make_unique<QXmlStreamReader>();
    m_scanner = std::make_unique<CMcLogMarkupScanner>(MaxStartTagSize, MaxAttributes);
    m_pending.clear();
    m_size = size;
    m_received = 0;
    m_pieceSize = FeedSize;
    m_tokenSincePiece = true;
    m_depth = 0;
    m_references = 0;
    m_longestExpansion = 0;
    m_outcome = 0;
    if (size > MaxDocumentSize)
        return refuse(QStringLiteral("the document is larger than %1 bytes").arg(MaxDocumentSize));
    return true;
}

bool CMcLogSource::CMcLogXmlHandler::feed(QByteArrayView piece)
{
    if (m_outcome != 0 || !m_reader)
        return m_outcome > 0;
    m_received += piece.size();
    // More bytes than the size told at the start count as they come, against the limit too.
    m_size = qMax(m_size, m_received);
    if (m_size > MaxDocumentSize)
        return refuse(QStringLiteral("the document is larger than %1 bytes").arg(MaxDocumentSize));
    m_pending.append(piece.data(), piece.size());
    return pump(false) || m_outcome > 0;
}

bool CMcLogSource::CMcLogXmlHandler::finish()
{
    if (m_outcome == 0 && m_reader)
        pump(true);
    m_reader.reset();
    m_scanner.reset();
    m_pending = QByteArray();
    if (m_outcome == 0)
        m_outcome = -1;
    return m_outcome > 0;
}

bool CMcLogSource::CMcLogXmlHandler::pump(bool last)
{
    // A token longer than a piece (a large text or CDATA section) makes the reader start it
    // again with every piece: gathering twice as much before the next one keeps that linear.
    if (!last && m_pending.size() < m_pieceSize)
        return true;
    if (!m_pending.isEmpty()) {
        if (!m_scanner->scan(m_pending))
            return refuse(m_scanner->errorString());
        // Counted before the reader sees them, so that no reference expands beyond the
        // budget before it is refused.
        m_references += ampersands(m_pending);
        if (!XmlEntityBudget::referencesFit(m_references, m_longestExpansion, m_size))
            return refuse(QStringLiteral("entities that expand beyond %1 characters")
                              .arg(qMax<qint64>(XmlEntityBudget::MinimumBudget, m_size)));
        m_reader->addData(m_pending);
        m_pending.clear();
    }
    QXmlStreamReader& reader = *m_reader;
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError()) {
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !last) {
                m_pieceSize = m_tokenSincePiece ? FeedSize : 2 * m_pieceSize;
                m_tokenSincePiece = false;
                return true;
            }
            m_errorString = reader.errorString();
            m_outcome = -1;
            return false;
        }
        m_tokenSincePiece = true;
        bool accepted = true;
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > MaxDepth)
                return refuse(
                    QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth));
            {
                const QString localName = knownName(reader.name());
                accepted = startElement(reader.namespaceUri().toString(), localName,
                                        qualifiedName(reader, localName), reader.attributes());
                break;
            }
        case QXmlStreamReader::EndElement: {
            --m_depth;
            const QString localName = knownName(reader.name());
            accepted = endElement(reader.namespaceUri().toString(), localName,
                                  qualifiedName(reader, localName));
            break;
        }
        case QXmlStreamReader::Characters:
            accepted = characters(reader.text().toString());
            break;
        case QXmlStreamReader::DTD:
            // Before any content: entities that would blow the log up are refused here, and
            // references that come later as soon as there are too many.
            m_longestExpansion = XmlEntityBudget::longestExpansion(reader);
            if (!XmlEntityBudget::referencesFit(m_references, m_longestExpansion, m_size))
                return refuse(QStringLiteral("entities that expand beyond %1 characters")
                                  .arg(qMax<qint64>(XmlEntityBudget::MinimumBudget, m_size)));
            break;
        case QXmlStreamReader::EndDocument:
            if (!endDocument()) {
                m_errorString = QStringLiteral("no accepted origin element");
                m_outcome = -1;
                return false;
            }
            m_outcome = 1;
            return true;
        default:
            break;
        }
        if (!accepted) {
            if (m_errorString.isEmpty())
                m_errorString = QStringLiteral("the handler refused the document");
            return refuse(m_errorString);
        }
    }
}

bool CMcLogSource::CMcLogXmlHandler::startElement(const QString&, const QString& localName,
                                                  const QString&, const QXmlStreamAttributes& atts)
{
    // An origin inside the read part would end it at its own end tag, and a logitem inside a
    // logitem would take the outer one's place: either loses items, so the log counts as
    // damaged instead.
    if (m_inOrigin && localName == OriginElement) {
        m_errorString = QStringLiteral("an origin element inside an accepted origin");
        return false;
    }
    if (m_inItem && localName == ItemElement) {
        m_errorString = QStringLiteral("a logitem element inside a logitem");
        return false;
    }
    if (localName == OriginElement && atts.value(OriginAttribute) == AcceptedOrigin) {
        m_originSeen = true;
        m_inOrigin = true;
        return true;
    }
    if (m_inOrigin) {
        if (localName == SectionElement) {
            m_sectionPath.append(sharedName(atts.value(NameAttribute)));
        } else if (localName == ItemElement) {
            m_itemName = sharedName(atts.value(NameAttribute));
            m_itemValue.clear();
            m_inItem = true;
        }
    }
    return true;
}

QString CMcLogSource::CMcLogXmlHandler::sharedName(QStringView name)
{
    // A log repeats a few names many times: one copy of each keeps the tree small. A log of
    // many different names gets no more entries than MaxSharedNames.
    QString text = name.toString();
    const auto known = m_names.constFind(text);
    if (known != m_names.constEnd())
        return *known;
    if (m_names.size() < MaxSharedNames)
        m_names.insert(text);
    return text;
}

bool CMcLogSource::CMcLogXmlHandler::endElement(const QString&, const QString& localName,
                                                const QString&)
{
    if (!m_inOrigin)
        return true;
    if (localName == OriginElement) {
        m_inOrigin = false;
    } else if (localName == SectionElement) {
        if (!m_sectionPath.isEmpty())
            m_sectionPath.removeLast();
    } else if (localName == ItemElement) {
        m_content->addItem(m_sectionPath, new CLogItem(m_itemName, m_itemValue));
        m_inItem = false;
    }
    return true;
}

bool CMcLogSource::CMcLogXmlHandler::characters(const QString& text)
{
    // The reader may deliver an item's text in several pieces (around comments, entity
    // references, CDATA sections or child elements); keeping only the last one would lose text.
    if (m_inOrigin && m_inItem)
        m_itemValue += text;
    return true;
}

bool CMcLogSource::CMcLogXmlHandler::endDocument()
{
    return m_originSeen;
}

CMcLogSource::CMcLogSource(CSyncoraConnector* connector)
    : CLogSource(tr("Mobile device log"), true)
    , m_connector(connector)
{
}

int CMcLogSource::stepCount()
{
    return StepCount;
}

QString CMcLogSource::deviceLogPath(const QString& serialNumber)
{
    return QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_") + serialNumber +
           QStringLiteral(".xml");
}

bool CMcLogSource::isUsableSerialNumber(const QString& serialNumber)
{
    return FileSafety::isSafeFileNamePart(serialNumber);
}

void CMcLogSource::reportFileTransferSuccess(int nSuccess)
{
    if (nSuccess >= 0)
        setStep(nSuccess / 10 + 1);
}

void CMcLogSource::abortRetrieval()
{
    if (m_connector)
        m_connector->cancelReads();
}

void CMcLogSource::retrieve()
{
    // The content is always reached through content(): a run that may be dropped fills a
    // stand-in that only this thread sees.
    content()->setValid(false);

    QReadWriteLock* lock = nullptr;
    bool locked = false;
    const CSyncoraDeviceSelection selection =
        m_connector ? m_connector->tryCurrentSelection(&lock, &locked) : CSyncoraDeviceSelection();
    const CReadLockGuard guard(locked ? lock : nullptr);

    if (!locked || !selection.isValid()) {
        // The previous tree stays; it is not shown.
        content()->setStatus(DeviceNotConnected);
    } else {
        content()->clear();
        const QString serial = selection.serialNumber();
        if (!isUsableSerialNumber(serial)) {
            // A serial number must not choose another folder on the phone.
            qDebug().noquote() << "Error: Serial number not usable in a phone path:" << serial;
            content()->setStatus(LogFileNotRetrieved);
        } else {
            connect(m_connector, &CSyncoraConnector::readFileProgress, this,
                    &CMcLogSource::reportFileTransferSuccess, Qt::QueuedConnection);
            setStep(1);
            // The log is read as the connector hands it over, never copied whole.
            CMcLogXmlHandler handler(content());
            bool retrieved = false;
            const bool read = m_connector->readFile(
                deviceLogPath(serial), true,
                [&](qint64 size) {
                    retrieved = true;
                    return handler.begin(size);
                },
                [&](QByteArrayView piece) { return handler.feed(piece); });
            disconnect(m_connector, &CSyncoraConnector::readFileProgress, this,
                       &CMcLogSource::reportFileTransferSuccess);
            if (!retrieved)
                content()->setStatus(LogFileNotRetrieved);
            else if (read && handler.finish())
                content()->setValid(true);
            else
                content()->setStatus(LogFileHasErrors);
        }
    }

    setStep(StepCount);
}
