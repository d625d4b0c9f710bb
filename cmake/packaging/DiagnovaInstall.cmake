# Install rules for what the program runs on: the substitute middleware and its tool in a
# private folder, the demo phones and suite files, and a registry stand-in that names the
# installed library. The program's own files are installed where they are built (app/,
# resources/).

install(TARGETS ZezaDEZ LIBRARY DESTINATION ${DIAGNOVA_INSTALL_PRIVATE_LIBDIR})
install(TARGETS diagnova-sim RUNTIME DESTINATION ${DIAGNOVA_INSTALL_PRIVATE_LIBDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/substitute/demo/phones ${PROJECT_SOURCE_DIR}/substitute/demo/appdata
        DESTINATION ${DIAGNOVA_INSTALL_DATADIR}/demo)

# The stand-in names the library by its final path, which is known only at install time
# (`cmake --install --prefix`, CPack's /usr). Its suite entries are the demo's.
file(STRINGS ${PROJECT_SOURCE_DIR}/substitute/demo/registry.ini.in demo_registry_lines)
set(demo_registry "; The registry stand-in of an installed Diagnova: the substitute middleware installed
; with it, and the suite products of the demo. /etc/diagnova/registry.ini, when it exists, is
; read instead (and the file DIAGNOVA_REGISTRY_FILE names before both).
")
foreach(line IN LISTS demo_registry_lines)
    if(line MATCHES "^\\[")
        string(APPEND demo_registry "\n")
    endif()
    if(NOT line MATCHES "^;")
        string(APPEND demo_registry "${line}\n")
    endif()
endforeach()
string(REPLACE "$<TARGET_FILE:ZezaDEZ>" "@library@" demo_registry "${demo_registry}")
set(DIAGNOVA_REGISTRY_TEMPLATE ${PROJECT_BINARY_DIR}/packaging/registry.ini.in)
file(WRITE ${DIAGNOVA_REGISTRY_TEMPLATE} "${demo_registry}")
install(CODE "
    set(library \"\${CMAKE_INSTALL_PREFIX}/${DIAGNOVA_INSTALL_PRIVATE_LIBDIR}/$<TARGET_FILE_NAME:ZezaDEZ>\")
    set(registry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DIAGNOVA_INSTALL_DATADIR}/registry.ini\")
    configure_file(\"${DIAGNOVA_REGISTRY_TEMPLATE}\" \"\${registry}\" @ONLY)
    message(STATUS \"Installing: \${registry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${registry}\")")

# The phone library, in a package of its own (diagnova-phones): the library in a private
# folder and a registry stand-in naming it beside the program's data folder, where the program
# looks for it (app/shell/installeddefaults.cpp).
if(TARGET DiagnovaPhones)
    install(TARGETS DiagnovaPhones LIBRARY DESTINATION ${DIAGNOVA_INSTALL_PHONES_LIBDIR}
            COMPONENT phones NAMELINK_SKIP)
    set(DIAGNOVA_PHONES_REGISTRY_TEMPLATE ${PROJECT_BINARY_DIR}/packaging/registry-phones.ini.in)
    file(WRITE ${DIAGNOVA_PHONES_REGISTRY_TEMPLATE} "; The registry stand-in of Diagnova's phone library, for real phones. The program uses
; it unless told otherwise (diagnova --middleware demo, or the setting middleware=demo).
[SOFTWARE\\Tethra\\API]
FSAPI=@library@
DMAPI=@library@
MCAPI=@library@
")
    install(CODE "
        set(library \"\${CMAKE_INSTALL_PREFIX}/${DIAGNOVA_INSTALL_PHONES_LIBDIR}/$<TARGET_SONAME_FILE_NAME:DiagnovaPhones>\")
        set(registry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DIAGNOVA_INSTALL_PHONES_DATADIR}/registry.ini\")
        configure_file(\"${DIAGNOVA_PHONES_REGISTRY_TEMPLATE}\" \"\${registry}\" @ONLY)
        message(STATUS \"Installing: \${registry}\")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${registry}\")" COMPONENT phones)
endif()
