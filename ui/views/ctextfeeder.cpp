#include "ui/views/ctextfeeder.h"

void CTextFeeder::reset(const QString& text)
{
    m_text = text;
    m_position = 0;
}

QStringView CTextFeeder::next(qsizetype size)
{
    if (atEnd())
        return {};
    const qsizetype from = m_position;
    // Past the first character, so that a piece that begins with a line feed moves on.
    const qsizetype wanted = qMin(m_text.size(), from + qMax<qsizetype>(size, 1));
    qsizetype end = wanted >= m_text.size() ? -1 : m_text.indexOf(QLatin1Char('\n'), wanted);
    if (end < 0)
        end = m_text.size();
    m_position = end;
    return QStringView(m_text).mid(from, end - from);
}
