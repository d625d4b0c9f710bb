#pragma once

#include <QObject>
#include <QString>

class QWidget;

/** One page of a CWizardDialog: its widget, its title and its answers to whether the user
 *  may go on, go back or close the wizard now. */
class CWizardPage : public QObject
{
    Q_OBJECT

public:
    /** \a widget is created without parent; the wizard adopts it. */
    CWizardPage(QObject* parent, const QString& title, QWidget* widget);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QWidget* widget() const { return m_widget; }
    void setWidget(QWidget* widget) { m_widget = widget; }

    /** Whether Next (or OK on the last page) is enabled. */
    virtual bool canGoNext();
    /** Whether Previous is enabled. */
    virtual bool canGoBack();
    /** Whether the wizard window may be closed. */
    virtual bool canClose();
    /** Called after the page has become the current one. */
    virtual void pageShown();

Q_SIGNALS:
    /** One of the answers above changed; the wizard asks again. */
    void requestUpdateState();

private:
    QWidget* m_widget;
    QString m_title;
};
