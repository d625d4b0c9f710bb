#pragma once

#include "twin/window/ctwinwindow.h"

class QAbstractButton;
class QEventLoop;
class QGridLayout;
class QHBoxLayout;
class QPushButton;

/** A skinned dialog: a light-grey body with the caller's widget above big pixmap OK and
 *  Cancel buttons, and a modal run of its own (exec()). */
class CTwinDialog : public CTwinWindow
{
    Q_OBJECT

public:
    /** Button flags. */
    enum Buttons
    {
        ButtonOk = 1,
        ButtonCancel = 2
    };

    CTwinDialog(const QString& title, QWidget* parent, bool modal, int buttons, bool bMinMax,
                bool bClose);
    ~CTwinDialog() override;

    /** Shows the dialog and returns once accept() (true) or reject() (false) ended it. Events
     *  of every window go on meanwhile. */
    bool exec();
    /** True after accept(), false after reject(). */
    bool result() const { return m_result; }

    /** Places \a w above the buttons; a previous widget is only taken out of the layout. */
    void setDialogWidget(QWidget* w);
    QWidget* dialogWidget() const { return m_dialogWidget; }

    void setOkButtonEnabled(bool enabled);
    void setOkButtonToolTip(const QString& toolTip);
    void setCancelButtonToolTip(const QString& toolTip);
    /** A further big button before OK and Cancel, showing the icon ":/graphics/<icon>.png"
     *  with \a caption as its tool tip; the caller connects it. Owned by the dialog. */
    QPushButton* addButton(const QString& icon, const QString& caption);
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    int buttons() const { return m_buttons; }

    void centerWindow() override;

public Q_SLOTS:
    virtual void accept();
    virtual void reject();

Q_SIGNALS:
    void accepted();
    void rejected();

protected:
    /** A new OK button of the dialog, wired to accept(). */
    QPushButton* createOkButton();
    /** A new Cancel button of the dialog, wired to reject(). */
    QPushButton* createCancelButton();
    /** The icon of a big button: ":/graphics/<name>.png", dimmed when disabled. */
    static QIcon buttonIcon(const QString& name);
    /** Makes \a button the dialog's OK button (the wizard's Finish button). */
    void setOkButton(QPushButton* button) { m_okButton = button; }

    /** The button Return presses when no button has the focus; null for none. */
    virtual QAbstractButton* defaultButton() const;
    /** Gives the focus to the default button, else to the dialog itself. */
    void focusDefaultButton();

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    /** Return and Enter press the focused button, else the default one; Escape cancels (or
     *  closes a dialog without Cancel that may be closed). */
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createBody();
    void finish(bool result);

    QWidget* m_dialogWidget = nullptr;
    QGridLayout* m_dialogGrid = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    int m_buttons;
    bool m_result = false;
    QEventLoop* m_eventLoop = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
