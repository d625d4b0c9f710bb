#pragma once

// The item handlers of the "Installed software" section of a Linux PC's log.

class CLogItem;

/** "<program> version": the version of this program. */
CLogItem* programVersionItem();
/** Section "Middleware library": the library the program loaded for the phones, what kind it
 *  is, its version, and the registry stand-in that names it. */
CLogItem* middlewareLibraryItem();
/** Section "Demo set": the simulated phones, when the library is the substitute; null
 *  otherwise. */
CLogItem* demoSetItem();
/** Section "Phone connection software": the versions of the phone libraries and services,
 *  whether the services run, whether the udev rules for phones are installed, and whether
 *  this user may open each phone on the bus. */
CLogItem* phoneSoftwareItem();
/** "Tethra version" when the registry stand-in enters the product; null otherwise. */
CLogItem* registeredTethraVersionItem();
/** "Wirelet version" when the registry stand-in enters the product; null otherwise. */
CLogItem* registeredWireletVersionItem();
