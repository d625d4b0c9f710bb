# Where `cmake --install` puts the program's files below the prefix (GNU layout):
#   bin/diagnova                          the program
#   lib/diagnova/substitute/              the substitute middleware and its tool (private)
#   share/diagnova/                       registry stand-in, help page, demo phones and suite files
#   lib/diagnova/phones/, share/diagnova-phones/   the phone library and its stand-in (package
#                                         diagnova-phones)
#   share/applications, share/metainfo    the desktop entry and the AppStream description
#   share/icons/hicolor/<size>/apps       the program's icon
#   share/man/man1                        the manual page
include(GNUInstallDirs)

# A folder of its own below lib/diagnova: the library is found through the registry stand-in,
# never by the loader's search, so it needs no ldconfig (which CPack would call for a library
# directly in a subfolder of lib/).
set(DIAGNOVA_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/diagnova/substitute)
set(DIAGNOVA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/diagnova)
# The phone library's package: its library and its registry stand-in.
set(DIAGNOVA_INSTALL_PHONES_LIBDIR ${CMAKE_INSTALL_LIBDIR}/diagnova/phones)
set(DIAGNOVA_INSTALL_PHONES_DATADIR ${CMAKE_INSTALL_DATADIR}/diagnova-phones)
# Everything else is the program's package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME diagnova)
# The name of the desktop entry, the AppStream component and the icon.
set(DIAGNOVA_APP_ID com.trovane.Diagnova)

# The program finds its data folder from its own folder, so the installed tree can move.
file(RELATIVE_PATH DIAGNOVA_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/diagnova)
# The build tree keeps the help page at the same place from the program's folder (app/).
set(DIAGNOVA_BUILD_DATADIR ${PROJECT_BINARY_DIR}/app/${DIAGNOVA_DATA_FROM_BIN})
cmake_path(NORMAL_PATH DIAGNOVA_BUILD_DATADIR)
