#pragma once

#include <QIcon>

class QPixmap;
class QSplashScreen;

/** The program's entry frame: identity, application object, splash, fonts, style sheet,
 *  window icon, the start-up sequence and the event loop. Returns the process exit code. */
int runDiagnova(int argc, char* argv[]);

/** Prepares a splash screen that shows only the opaque area of \a picture. */
void shapeSplashScreen(QSplashScreen& splash, const QPixmap& picture);

/** The application window icon in its four sizes. */
QIcon applicationWindowIcon();
