#pragma once

#include "twin/dialogs/ctwindialog.h"

#include <QCoreApplication>

/** The About box: a header picture, the program's name, version and notice, and the bottom
 *  picture carrying the OK button. Fixed to the header picture's width. */
class CAboutDialog : public CTwinDialog
{
    // Its texts are its own, without a meta-object of its own.
    Q_DECLARE_TR_FUNCTIONS(CAboutDialog)

public:
    explicit CAboutDialog(QWidget* parent);
};
