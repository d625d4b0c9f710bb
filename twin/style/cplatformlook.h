#pragma once

class QWidget;

/** The look of the dialogs that Qt or the platform supply (print, files): the platform's
 *  palette and the plain style underneath the skin, not the skin's white text and dark panels,
 *  which would leave their texts white on light grey. Main thread only. */
class CPlatformLook
{
public:
    /** Gives \a window (a dialog not built from Twin parts) and everything in it, its
     *  popups and sub-dialogs too, the platform's colours. */
    static void apply(QWidget* window);
    /** Whether \a widget lies in a window given the platform's look. */
    static bool isPlatformLook(const QWidget* widget);
};
