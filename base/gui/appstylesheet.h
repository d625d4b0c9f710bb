#pragma once

#include <QString>

/** The application style sheet: fonts and colours of the widgets, selected by object name. */
QString applicationStyleSheet();
