#pragma once

#include <QString>
#include <QStringList>

class CLogItem;

/** What one log source currently holds: an item tree or a document text, with a status from
 *  the log status table for when there is no valid payload. Readers decide what to show in
 *  this order: empty shows nothing, valid shows the payload, otherwise the status. */
class CLogContent
{
public:
    CLogContent(bool structured, const QString& name);
    virtual ~CLogContent();

    CLogContent(const CLogContent&) = delete;
    CLogContent& operator=(const CLogContent&) = delete;

    QString name() const { return m_name; }
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    bool isEmpty() const { return m_empty; }
    bool isDocument() const { return !m_structured; }
    QString statusTitle() const { return m_statusTitle; }
    QString statusDescription() const { return m_statusDescription; }
    /** The code of the status texts (LogStatusCode), 0 while no status was set. */
    int statusCode() const { return m_statusCode; }
    /** Root of the item tree, null when no item was added since the last clear. */
    CLogItem* rootItem() const { return m_root; }
    /** The document text, may be null. */
    QString* document() const { return m_document; }

    /** Takes the status texts of \a code from the log status table; unknown codes and 0 change
     *  nothing. */
    void setStatus(int code);
    /** Appends \a node (taking ownership) to the section the path names below the root. */
    void addItem(const QStringList& sectionPath, CLogItem* node);
    /** Replaces the payload with the text (taking ownership); the item tree goes. */
    void setDocument(QString* text);
    /** Drops the payload; the status texts and the valid flag stay. */
    void clear();
    /** Exchanges flags, status texts and payload with \a other; names and kinds stay. */
    void swapState(CLogContent& other);

private:
    void destroyPayload();

    bool m_valid = false;
    bool m_empty = true;
    QString m_name;
    QString m_statusTitle;
    QString m_statusDescription;
    int m_statusCode = 0;
    bool m_structured;
    CLogItem* m_root = nullptr;
    QString* m_document = nullptr;
};
