#pragma once

#include "twin/ctwindialog.h"

/** The About box: a header picture, the program's name, version and notice, and the bottom
 *  picture carrying the OK button. Fixed to the header picture's width. */
class CAboutDialog : public CTwinDialog
{
public:
    explicit CAboutDialog(QWidget* parent);
};
