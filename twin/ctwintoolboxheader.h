#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

/** The header of one page of a CTwinToolBox: a painted tab that opens or closes its page.
 *  It keeps the page in a scroll area that the tool box lays out below the header. */
class CTwinToolBoxHeader : public QWidget
{
    Q_OBJECT

public:
    CTwinToolBoxHeader(int index, const QString& title, QWidget* page, QWidget* parent);
    ~CTwinToolBoxHeader() override;

    bool isActive() const { return m_active; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QString title() const { return m_title; }
    QWidget* page() const { return m_page; }
    /** The scroll area that holds the page; it owns the page. */
    QScrollArea* scrollArea() const { return m_scrollArea; }

public Q_SLOTS:
    /** Opens (shows the page) or closes the header's page. */
    void setActive(bool bActive);

Q_SIGNALS:
    /** The user clicked the header at position \a nPos of the tool box. */
    void userActivated(int nPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
    int m_index;
    QString m_title;
    QWidget* m_page;
    QPointer<QScrollArea> m_scrollArea;
};
