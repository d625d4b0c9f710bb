#pragma once

#include "twin/controls/elidetext.h"

#include <QLabel>

/** A one-line label that shortens its text with "..." to the width it is given, so a long
 *  value never widens its column. */
class CResizableStringLabel : public QLabel
{
public:
    CResizableStringLabel(const QString& text, QWidget* parent,
                          Qt::WindowFlags f = Qt::WindowFlags());

    /** The text before any shortening. */
    QString fullText() const { return m_text.first; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShownText();

    TextPair m_text;
};
