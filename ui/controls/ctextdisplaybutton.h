#pragma once

#include <QPushButton>

/** The small "..." button behind a value of several lines: a click asks for the whole text to
 *  be shown. */
class CTextDisplayButton : public QPushButton
{
    Q_OBJECT

public:
    CTextDisplayButton(const QString& text, QWidget* parent);

    QString fullText() const { return m_text; }

Q_SIGNALS:
    void displayTextRequested(const QString& sText);

public Q_SLOTS:
    void requestDisplayText();

private:
    QString m_text;
};
