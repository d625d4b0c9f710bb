/*
 * Redraws one terminal line in place: each slot stores its value and draws title, bar and
 * percentage anew, and the length kept from the last drawing tells how much to blank.
 */
#include "app/shell/cterminalprogress.h"

#if defined(Q_OS_WIN)
#include <io.h>
#define DIAGNOVA_ISATTY(fd) _isatty(fd)
#define DIAGNOVA_FILENO(stream) _fileno(stream)
#else
#include <unistd.h>
#define DIAGNOVA_ISATTY(fd) isatty(fd)
#define DIAGNOVA_FILENO(stream) fileno(stream)
#endif

namespace {
constexpr int TitleWidth = 36;
constexpr int BarWidth = 32;
} // namespace

// A null stream is tested before its descriptor is asked for, and it leaves the bar hidden.
CTerminalProgress::CTerminalProgress(std::FILE* stream, int maximum)
    : m_stream(stream)
    , m_maximum(maximum > 0 ? maximum : 1)
    , m_shown(stream && DIAGNOVA_ISATTY(DIAGNOVA_FILENO(stream)))
{
}

CTerminalProgress::~CTerminalProgress()
{
    finish();
}

QString CTerminalProgress::line(const QString& title, int step, int maximum)
{
    maximum = maximum > 0 ? maximum : 1;
    step = qBound(0, step, maximum);
    // The 64-bit product cannot overflow, and the division rounds down: step 5 of 12 fills 13 of
    // the 32 cells and shows 41%.
    const int filled = int(qint64(step) * BarWidth / maximum);
    const int percent = int(qint64(step) * 100 / maximum);
    QString text = title.left(TitleWidth).leftJustified(TitleWidth);
    text += QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
            QString(BarWidth - filled, QLatin1Char('-')) + QStringLiteral("] ") +
            QString::number(percent).rightJustified(3) + QLatin1Char('%');
    return text;
}

void CTerminalProgress::setProgress(int nProgress)
{
    m_step = nProgress;
    draw();
}

void CTerminalProgress::setActionTitle(const QString& sActionTitle)
{
    m_title = sActionTitle;
    draw();
}

void CTerminalProgress::draw()
{
    if (!m_shown)
        return;
    const QByteArray text = line(m_title, m_step, m_maximum).toLocal8Bit();
    // Back to the line's start; blanks wipe whatever a longer line left.
    const int wipe = qMax(0, m_drawnLength - int(text.size()));
    // An empty string padded to the width gives the blanks: 80 bytes drawn after 84 get 4.
    std::fprintf(m_stream, "\r%s%*s", text.constData(), wipe, "");
    std::fflush(m_stream);
    m_drawnLength = int(text.size());
}

void CTerminalProgress::finish()
{
    // A zero length means that nothing is drawn, so the destructor prints nothing after an
    // explicit finish().
    if (!m_shown || m_drawnLength == 0)
        return;
    std::fprintf(m_stream, "\r%*s\r", m_drawnLength, "");
    std::fflush(m_stream);
    m_drawnLength = 0;
}
