#pragma once

#include <QLabel>

/** A line of the window's status: its text shortened with "..." at the end to the width the
 *  layout gives it, the whole text in its tool tip. */
class CStatusLabel : public QLabel
{
public:
    explicit CStatusLabel(QWidget* parent);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }

    /** As wide as the whole text; the layout may give less, down to "...". */
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitting();

    QString m_fullText;
};
