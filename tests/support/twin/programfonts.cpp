#include "tests/support/twin/programfonts.h"

#include "app/base/appfonts.h"

void useProgramFonts()
{
    static const bool installed = [] {
        installApplicationFonts();
        installFixedPitchFont();
        return true;
    }();
    Q_UNUSED(installed);
}
