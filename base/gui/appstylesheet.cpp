/*
 * Builds the style sheet that gives widgets their base look and then overrides it for particular
 * object names. The "*" rule reaches each widget directly, so a child does not take its colour
 * from a styled parent. That is why containers such as logItemContent have a second selector
 * ending in " *", which covers the widgets inside them.
 */
#include "base/gui/appstylesheet.h"

// An object name outranks "*", but two rules with one object name each weigh the same, and the
// later one wins. A logItemName inside logItemContent therefore gets 12px rather than 10px only
// because its rule comes after the container's.
QString applicationStyleSheet()
{
    // One string without line breaks; the rules are split here only for reading.
    return QStringLiteral("* { font-size: 12px; color: white }"
                          "*#twinWinTitle { font-size: 15px }"
                          "*#twinMenu { font-size: 11px }"
                          "*#navTitle { font-size: 14px }"
                          "*#navMenu { font-size: 12px }"
                          "*#logDocumentContent, *#logDocumentContent * { color: black }"
                          "*#logItemContent, *#logItemContent * { color: black; font-size: 10px }"
                          "*#logItemName { color: black; font-size: 12px }"
                          "*#logItemValue { color: black; font-size: 11px }"
                          "*#logErrorTitle { color: black; font-size: 14px }"
                          "*#logErrorDesc { color: black; font-size: 13px }"
                          "*#deviceComboBox { color: white; font-size: 11px }"
                          "*#dragObj, *#dragObj * { font-size: 11px }"
                          "*#dialogText, *#dialogText * { color: black; font-size: 13px }"
                          "*#wizardPageTitle { color: black; font-size: 15px }"
                          "*#progressBuddy { color: darkgrey; font-size: 11px }"
                          "*#textDisplay { color: black; font-size: 14 px }"
                          "*#textDisplayButton { background-color: white; border: 0px }"
                          "*#textDisplayButton:pressed { background-color: grey; border: 0px }"
                          // Dark on the light tip, as the white of "*" would not show.
                          "QToolTip { color: black; background: rgb(214,214,211); font-size: 11px; "
                          "margin: 0px; "
                          "border: 2px solid white; padding: 10px; }");
}
