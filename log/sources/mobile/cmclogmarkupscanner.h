#pragma once

#include <QByteArray>
#include <QString>

/** Watches the bytes of a device log before the stream reader sees them and refuses a start
 *  tag that is longer or has more attributes than any real log writes, so that the reader is
 *  never handed one (it compares every attribute with every other). Knows just enough of the
 *  markup to find start tags: comments, CDATA sections, processing instructions, declarations
 *  and quoted attribute values are passed over. Reads UTF-16 by its byte-order mark or its
 *  first character, every other encoding as bytes. Lives for one document. */
class CMcLogMarkupScanner
{
public:
    CMcLogMarkupScanner(qsizetype maxStartTagSize, int maxAttributes);

    /** Looks at the next piece of the document; false once a start tag broke a limit, and
     *  from then on. */
    bool scan(QByteArrayView piece);
    /** Which limit was broken. */
    QString errorString() const { return m_errorString; }

private:
    enum class State
    {
        Text,
        Open,
        Bang,
        StartTag,
        EndTag,
        Comment,
        CData,
        Instruction,
        Declaration
    };

    bool scanUnit(char16_t unit);
    bool fail(const QString& why);
    void declarationUnit(char16_t unit);
    void chooseWidth(QByteArrayView piece);

    qsizetype m_maxStartTagSize;
    int m_maxAttributes;
    State m_state = State::Text;
    // 0 until the first bytes tell; then 1 (bytes), 2 (UTF-16 little-endian) or 3 (big-endian).
    int m_width = 0;
    bool m_oddByteHeld = false;
    unsigned char m_oddByte = 0;
    char16_t m_quote = 0;
    qsizetype m_tagSize = 0;
    int m_attributes = 0;
    int m_repeated = 0;
    int m_bracketDepth = 0;
    QByteArray m_bang;
    bool m_failed = false;
    QString m_errorString;
};
