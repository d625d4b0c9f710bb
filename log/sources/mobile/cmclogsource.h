#pragma once

#include "log/clogsource.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class CLogContent;
class CSyncoraConnector;
class CMcLogMarkupScanner;
class QXmlStreamAttributes;
class QXmlStreamReader;

/** The mobile device log: the XML file that the device-side application writes on the phone,
 *  copied from the selected phone through the connector and read into an item tree. Without a
 *  selected phone the log says that no device is connected.
 *
 *  Where a read percentage travels: retrieve() reads the file on the retrieval thread; the
 *  middleware reports the percentage to the connector, which posts it to itself and emits
 *  readFileProgress on the client thread; a queued connection, made only for the read, brings
 *  it to reportFileTransferSuccess on the main thread (where this object lives), whose step
 *  the retrieval thread relays on that same thread to the processor, queued once more. So a
 *  percentage's step takes more hops than the source's own steps 1 and 12 and may reach the
 *  processor after them; the processor's final total step ends every run all the same. */
class CMcLogSource : public CLogSource
{
    Q_OBJECT

public:
    /** Reads the device XML log into a content: the logsection and logitem elements inside an
     *  accepted origin element become sections and items. The document comes whole (parse())
     *  or in pieces as it is read (begin(), feed() each piece, finish()); either way it is
     *  parsed as it comes, and never held whole. Lives for one document. */
    class CMcLogXmlHandler
    {
    public:
        explicit CMcLogXmlHandler(CLogContent* content);
        ~CMcLogXmlHandler();
        CMcLogXmlHandler(const CMcLogXmlHandler&) = delete;
        CMcLogXmlHandler& operator=(const CMcLogXmlHandler&) = delete;

        /** Reads \a document with a stream reader that calls the four callbacks below. True
         *  when the document is well-formed, within the limits and endDocument() accepts it.
         *  The limits: at most 64 MiB, 256 levels of elements, start tags of at most 64 KiB
         *  and 256 attributes; the reader's limit on entity expansion stays in force, and the
         *  entities a DTD declares may add no more than XmlEntityBudget allows. */
        bool parse(const QByteArray& document);

        /** Starts a document of \a size bytes that comes in pieces; false (refused) when it
         *  is larger than the limit. */
        bool begin(qint64 size);
        /** Reads the next piece; false once the document is refused, when the rest need not
         *  come. */
        bool feed(QByteArrayView piece);
        /** After the last piece: whether the document read as parse() would accept it. */
        bool finish();

        /** Why the last parse failed. */
        QString errorString() const { return m_errorString; }

        /** False, and so a damaged log, for an origin element inside an accepted origin or a
         *  logitem inside a logitem: either would lose items. */
        bool startElement(const QString& namespaceURI, const QString& localName,
                          const QString& qName, const QXmlStreamAttributes& atts);
        bool endElement(const QString& namespaceURI, const QString& localName,
                        const QString& qName);
        /** One piece of character data; an item's value is all of its pieces joined. */
        bool characters(const QString& text);
        /** Accepts the document only when it held an accepted origin element. */
        bool endDocument();

    private:
        QString sharedName(QStringView name);
        /** Hands the bytes gathered so far to the reader (all of them when \a last) and reads
         *  the tokens they complete. */
        bool pump(bool last);
        bool refuse(const QString& why);

        CLogContent* m_content;
        bool m_originSeen = false;
        bool m_inOrigin = false;
        bool m_inItem = false;
        QString m_itemName;
        QString m_itemValue;
        QStringList m_sectionPath;
        QString m_errorString;
        QSet<QString> m_names;

        // The reading of one document, from begin() to finish().
        std::unique_ptr<QXmlStreamReader> m_reader;
        std::unique_ptr<CMcLogMarkupScanner> m_scanner;
        QByteArray m_pending;
        qint64 m_size = 0;
        qint64 m_received = 0;
        qsizetype m_pieceSize = 0;
        bool m_tokenSincePiece = true;
        int m_depth = 0;
        qsizetype m_references = 0;
        qsizetype m_longestExpansion = 0;
        // 0 reading, 1 accepted, -1 refused.
        int m_outcome = 0;
    };

    explicit CMcLogSource(CSyncoraConnector* connector);

    int stepCount() override;
    /** Copies the log of the selected phone and reads it, holding the connector's read lock
     *  from the selection until the end. */
    void retrieve() override;

    /** Where the log of the phone \a serialNumber lies on the phone. */
    static QString deviceLogPath(const QString& serialNumber);
    /** Whether \a serialNumber can name a file in the log folder without leaving it: no path
     *  separators, drive or stream colons, "..", wildcards or control characters. */
    static bool isUsableSerialNumber(const QString& serialNumber);

public Q_SLOTS:
    /** Turns the read's percentage (0 to 100) into steps 1 to 11; negative values are ignored.
     *  Runs on the main thread. */
    void reportFileTransferSuccess(int nSuccess);

private:
    CSyncoraConnector* m_connector;
};
