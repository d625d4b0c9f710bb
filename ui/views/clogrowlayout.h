#pragma once

#include <QRect>

/** Where the parts of the item view's rows stand: a white name column with a margin on its
 *  left, then a grey band that holds the values, and the "..." button at the band's right end
 *  for a value that does not show whole. The rows are 25 pixels high below a margin of 10;
 *  one empty row's height stays free below the last. All in the coordinates of the rows'
 *  content (before scrolling). */
class CLogRowLayout
{
public:
    static constexpr int RowHeight = 25;
    static constexpr int TopMargin = 10;
    static constexpr int BottomSpace = 25;
    static constexpr int NameMargin = 21;
    static constexpr int NameGap = 5;
    static constexpr int ValueMargin = 21;
    static constexpr int ButtonWidth = 30;
    static constexpr int ButtonHeight = 20;
    static constexpr int ButtonGap = 5;
    static constexpr int RightMargin = 5;

    void setWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    void setNameColumnWidth(int width) { m_nameColumnWidth = width < 0 ? 0 : width; }
    int nameColumnWidth() const { return m_nameColumnWidth; }

    /** The height of \a rows rows with the margins. */
    static int contentHeight(int rows) { return TopMargin + rows * RowHeight + BottomSpace; }
    /** The top of row \a row. */
    static int rowTop(int row) { return TopMargin + row * RowHeight; }
    /** The row at height \a y, -1 above the first; may be past the last. */
    static int rowAt(int y) { return y < TopMargin ? -1 : (y - TopMargin) / RowHeight; }

    /** Where the grey band begins. */
    int bandLeft() const { return NameMargin + m_nameColumnWidth + NameGap; }
    /** The whole row \a row. */
    QRect rowRect(int row) const { return QRect(0, rowTop(row), m_width, RowHeight); }
    /** The name's cell in the row \a row stands in; its text begins at the row's indent. */
    QRect nameRect(const QRect& row) const
    {
        return QRect(row.left() + NameMargin, row.top(), m_nameColumnWidth, row.height());
    }
    /** The value's cell: to the right end, or to the button when there is one. */
    QRect valueRect(const QRect& row, bool withButton) const
    {
        const int left = row.left() + bandLeft() + ValueMargin;
        const int right = withButton ? buttonRect(row).left() - ButtonGap : row.left() + m_width;
        return QRect(left, row.top(), right > left ? right - left : 0, row.height());
    }
    /** The "..." button, centred in the row's height. */
    QRect buttonRect(const QRect& row) const
    {
        return QRect(row.left() + m_width - RightMargin - ButtonWidth,
                     row.top() + (row.height() - ButtonHeight) / 2, ButtonWidth, ButtonHeight);
    }

private:
    int m_width = 0;
    int m_nameColumnWidth = 0;
};
