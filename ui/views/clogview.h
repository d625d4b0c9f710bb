#pragma once

#include "ui/views/cfindable.h"

#include <QStackedWidget>

class CLogContent;
class QLabel;

/** Shows one log content: nothing while it is empty, its payload while it is valid, its
 *  status title and description otherwise. Page 0 is the status page, page 1 the payload that
 *  a subclass builds in rebuildContent(). A search sees only what the payload page shows.
 *  Main thread only; the content is not owned. */
class CLogView : public QStackedWidget, public CFindable
{
public:
    /** The page indexes. */
    enum Page
    {
        StatusPage = 0,
        ContentPage = 1
    };

    explicit CLogView(QWidget* parent);

    void setLogContent(CLogContent* content) { m_content = content; }
    CLogContent* logContent() const { return m_content; }

    /** Shows what the content asks for; with \a rebuild a valid content's page is built anew
     *  (the blank page is painted first). */
    void updateView(bool rebuild);

    QLabel* statusTitleLabel() const { return m_statusTitle; }
    QLabel* statusDescriptionLabel() const { return m_statusDescription; }

    quint64 findGeneration() const override { return m_generation; }

protected:
    /** Builds page 1 from the content. */
    virtual void rebuildContent() = 0;

private:
    QLabel* m_statusTitle;
    QLabel* m_statusDescription;
    CLogContent* m_content = nullptr;
    quint64 m_generation = 0;
};
