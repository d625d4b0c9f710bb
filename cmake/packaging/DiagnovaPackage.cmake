# The Debian package: `cpack -G DEB` in the build folder. Its dependencies come from the
# libraries the program and the substitute link (dpkg-shlibdeps); it needs no maintainer
# scripts, since dpkg's triggers refresh the menu, icon and manual caches.
set(DIAGNOVA_INSTALL_DEBDOCDIR ${CMAKE_INSTALL_DATADIR}/doc/diagnova)

find_program(DIAGNOVA_GZIP gzip)
if(DIAGNOVA_GZIP)
    set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
    add_custom_command(
        OUTPUT ${changelog}
        COMMAND ${DIAGNOVA_GZIP} -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${changelog}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
        COMMENT "Compressing the package's change log")
    add_custom_target(diagnova_changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} DESTINATION ${DIAGNOVA_INSTALL_DEBDOCDIR})
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${DIAGNOVA_INSTALL_DEBDOCDIR})
if(TARGET DiagnovaPhones)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/diagnova-phones COMPONENT phones)
    if(DIAGNOVA_GZIP)
        install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/diagnova-phones
                COMPONENT phones)
    endif()
endif()

set(CPACK_GENERATOR DEB)
# Two packages: the program (with the substitute and its demo phones) and, where it is built,
# the phone library for real phones, which needs the usbmuxd daemon for iPhones.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL diagnova)
if(TARGET DiagnovaPhones)
    list(APPEND CPACK_COMPONENTS_ALL phones)
endif()
set(CPACK_DEBIAN_DIAGNOVA_PACKAGE_NAME diagnova)
set(CPACK_DEBIAN_PHONES_PACKAGE_NAME diagnova-phones)
set(CPACK_DEBIAN_DIAGNOVA_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PHONES_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PHONES_PACKAGE_SECTION libs)
# libimobiledevice6 only recommends usbmuxd; without the daemon no iPhone is seen. udev and
# libmtp's rules, not ours, give the user the phones (Debian's packages bring them). Android
# phones with USB debugging need the adb tool (its server); without it they are reached over
# MTP only, for which libmtp-runtime brings the udev rules.
set(CPACK_DEBIAN_PHONES_PACKAGE_DEPENDS "usbmuxd")
set(CPACK_DEBIAN_PHONES_PACKAGE_RECOMMENDS "udev, adb, libmtp-runtime")
set(CPACK_DEBIAN_PHONES_DESCRIPTION "The phone library of Trovane Diagnova: its middleware library for real phones,
iPhones through usbmuxd and libimobiledevice, Android phones through adb and MTP. The program
uses it when it is installed, unless told otherwise (diagnova --middleware demo).")
set(CPACK_PACKAGE_NAME diagnova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Trovane)
set(CPACK_PACKAGE_CONTACT "Diagnova developers <diagnova@trovane.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so dpkg-shlibdeps cannot see them: the window
# system's plugins of Qt.
set(CPACK_DEBIAN_DIAGNOVA_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The hardware database names the PC's device makers; xdg-open opens the help page.
# The phone library lets it reach real phones.
set(CPACK_DEBIAN_DIAGNOVA_PACKAGE_RECOMMENDS "diagnova-phones, udev, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gather the PC, phone and updater logs into one report")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Trovane Diagnova collects three kinds of status information for owners of
Trovane phones: facts about the PC, the log that a small application writes
on the phone, and the log of the phone software updater. It shows them in
one window and exports, prints or mails them as one plain-text report for
support staff; the same report can be written from the command line without
a display.
.
It talks to real phones through the phone library (package diagnova-phones)
and also runs on a substitute for the phone connectivity middleware that
simulates phones from folders; demo phones are included.")
set(CPACK_DEBIAN_DIAGNOVA_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# Only the program's own files; the build's tests are not installed.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
