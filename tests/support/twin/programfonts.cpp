/*
 * Installs the program's fonts once per process, on the first call only.
 */
#include "tests/support/twin/programfonts.h"

#include "base/gui/appfonts.h"

void useProgramFonts()
{
    static const bool installed = [] {
        installApplicationFonts();
        installFixedPitchFont();
        return true;
    }();
    Q_UNUSED(installed);
}
