# add_diagnova_test(<name> [NEEDS_GUI] [ON_IPHONES] [ON_ANDROID] [TIMEOUT <seconds>]
#                   SOURCES <files...> [LIBS <targets...>])
#
# Builds one Qt Test executable and registers it with CTest. Widget tests (NEEDS_GUI) run on
# the offscreen platform so they need no display. ON_IPHONES registers it a second time as
# <name>_iphone, on fake iPhones behind the phone library (DIAGNOVA_TEST_PHONES=iphone, see
# tests/support/phones), so that the same test runs against both middleware libraries;
# ON_ANDROID as <name>_android, on fake Android phones behind Debian's adb server
# (DIAGNOVA_TEST_PHONES=android).

# What a test that loads the phone library runs with unless it sets its own (tests that run the
# program with add_test directly add it too): its adb backend looks for a server on a port where
# none listens (9, discard) and never starts one, so no test reaches the user's server on 5037
# or leaves a server behind; the fake phones' fixtures set their own port.
set(DIAGNOVA_PHONE_TEST_ENVIRONMENT "ANDROID_ADB_SERVER_PORT=9" "DIAGNOVA_ADB=")

# The tests see no font of the machine: whatever they render is drawn with the fonts the
# program carries (tests that read text register them, tests/support/twin/programfonts.h) or
# with none, so that no test passes or fails by the fonts one machine happens to have.
set(DIAGNOVA_TEST_FONTCONFIG ${PROJECT_BINARY_DIR}/tests/fontconfig/fonts.conf)
file(WRITE ${DIAGNOVA_TEST_FONTCONFIG}
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
    "<fontconfig><cachedir>${PROJECT_BINARY_DIR}/tests/fontconfig/cache</cachedir></fontconfig>\n")

function(add_diagnova_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NEEDS_GUI;ON_IPHONES;ON_ANDROID" "TIMEOUT"
        "SOURCES;LIBS;ARGS")
    if(NOT arg_SOURCES)
        message(FATAL_ERROR "add_diagnova_test(${name}): no SOURCES")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()

    qt_add_executable(${name} ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    # diagnova_threadjoins (tests/sanitizers): what ThreadSanitizer needs to see of Qt's threads.
    target_link_libraries(${name} PRIVATE Diagnova::options Qt6::Test ${arg_LIBS} diagnova_threadjoins)
    target_compile_definitions(${name} PRIVATE
        DIAGNOVA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        DIAGNOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

    set(args ${arg_ARGS})
    if(arg_NEEDS_GUI)
        list(APPEND args -platform offscreen)
    endif()
    set(runs ${name})
    if(arg_ON_IPHONES AND TARGET DiagnovaPhones)
        list(APPEND runs ${name}_iphone)
    endif()
    if(arg_ON_ANDROID AND TARGET DiagnovaPhones)
        list(APPEND runs ${name}_android)
    endif()
    foreach(run IN LISTS runs)
        add_test(NAME ${run} COMMAND ${name} ${args})
        set_tests_properties(${run} PROPERTIES TIMEOUT ${arg_TIMEOUT})
        # Keep the user's real settings, and the user's own adb server, out of the tests.
        set_property(TEST ${run} APPEND PROPERTY ENVIRONMENT
            "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${run}.config"
            "QT_QPA_PLATFORM=offscreen" "FONTCONFIG_FILE=${DIAGNOVA_TEST_FONTCONFIG}"
            ${DIAGNOVA_SANITIZER_ENVIRONMENT} ${DIAGNOVA_PHONE_TEST_ENVIRONMENT})
    endforeach()
    if(arg_ON_IPHONES AND TARGET DiagnovaPhones)
        set_property(TEST ${name}_iphone APPEND PROPERTY ENVIRONMENT "DIAGNOVA_TEST_PHONES=iphone")
    endif()
    if(arg_ON_ANDROID AND TARGET DiagnovaPhones)
        set_property(TEST ${name}_android APPEND PROPERTY ENVIRONMENT "DIAGNOVA_TEST_PHONES=android")
    endif()
endfunction()
