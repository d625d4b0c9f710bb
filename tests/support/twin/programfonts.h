#pragma once

/** Registers the fonts the program carries and makes its sans-serif face the application
 *  font, as the program does at start-up. Tests that read painted or printed text call it, so
 *  that they see the program's own faces; the tests run with no font of the machine at all. */
void useProgramFonts();
