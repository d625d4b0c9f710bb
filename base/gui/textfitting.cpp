/*
 * Searches for the longest fitting beginning by measuring a guess, moving away from it in doubling
 * steps until the answer is enclosed, then bisecting. It relies on a longer beginning never being
 * narrower.
 */
#include "base/gui/textfitting.h"

#include <QFontMetrics>

#include <algorithm>

qsizetype fittingPrefixLength(const QString& text, int width, const QFontMetrics& metrics)
{
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.left(length)) <= width;
    };
    // Galloping out from a guess, then halving.
    const int average = std::max(1, metrics.averageCharWidth());
    // Width 100 with an average of 7 starts at 14 characters.
    qsizetype guess = std::clamp<qsizetype>(width / average, 1, size);
    qsizetype low = 0;     // known to fit (the empty beginning always does)
    qsizetype high = size; // fits only if the whole text fits
    if (fits(guess)) {
        low = guess;
        for (qsizetype step = 1; low < size; step *= 2) {
            const qsizetype next = std::min(size, low + step);
            if (!fits(next)) {
                high = next - 1;
                break;
            }
            low = next;
        }
        if (low == size)
            return size;
    } else {
        high = guess - 1;
        for (qsizetype step = 1; high > 0; step *= 2) {
            const qsizetype next = std::max<qsizetype>(0, high - step);
            if (fits(next)) {
                low = next;
                break;
            }
            high = next - 1;
        }
    }
    while (low < high) {
        // Rounding up keeps mid above low. With low 4 and high 5, rounding down would give 4
        // again, and a fit there would repeat for ever.
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}
