# One interface target carries the language level, the warnings and the Qt defines that every
# Diagnova target builds with.
add_library(diagnova_options INTERFACE)
add_library(Diagnova::options ALIAS diagnova_options)

target_compile_features(diagnova_options INTERFACE cxx_std_17)
# Every include names its folder from the top of the tree ("log/clogcontent.h").
target_include_directories(diagnova_options INTERFACE ${PROJECT_SOURCE_DIR})
set(CMAKE_CXX_EXTENSIONS OFF)

if(MSVC)
    target_compile_options(diagnova_options INTERFACE /W4 /permissive-)
else()
    target_compile_options(diagnova_options INTERFACE -Wall -Wextra)
endif()

target_compile_definitions(diagnova_options INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# DIAGNOVA_SANITIZE: a list of sanitizers, "address;undefined" or "thread" ("address" alone
# keeps meaning address and undefined). Undefined behaviour stops the program, so that a test
# with such a report fails instead of printing it and passing.
set(diagnova_sanitizers ${DIAGNOVA_SANITIZE})
if(diagnova_sanitizers STREQUAL "address")
    set(diagnova_sanitizers address undefined)
endif()
foreach(s IN LISTS diagnova_sanitizers)
    if(NOT s MATCHES "^(address|undefined|thread)$")
        message(FATAL_ERROR "DIAGNOVA_SANITIZE takes address, undefined and thread, not '${s}'")
    endif()
endforeach()
if("thread" IN_LIST diagnova_sanitizers AND "address" IN_LIST diagnova_sanitizers)
    message(FATAL_ERROR "DIAGNOVA_SANITIZE: thread and address do not build together")
endif()
if(diagnova_sanitizers)
    list(JOIN diagnova_sanitizers "," diagnova_sanitize_flag)
    target_compile_options(diagnova_options INTERFACE
        -fsanitize=${diagnova_sanitize_flag} -fno-omit-frame-pointer)
    target_link_options(diagnova_options INTERFACE -fsanitize=${diagnova_sanitize_flag})
    if("undefined" IN_LIST diagnova_sanitizers)
        target_compile_options(diagnova_options INTERFACE -fno-sanitize-recover=undefined)
    endif()
endif()

# add_diagnova_library(<name> [QT] SOURCES <files...> [PUBLIC_LIBS <targets...>] [PRIVATE_LIBS <targets...>])
#
# One static library per folder. Includes name their folder from the top of the tree (the
# include root comes with Diagnova::options); the layering check (cmake/CheckLayers.cmake)
# keeps each file to the folders its library links. Libraries marked QT have their texts
# collected into the translation catalogue.
function(add_diagnova_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS")
    add_library(${name} STATIC ${arg_SOURCES})
    string(REGEX REPLACE "^diagnova_" "" short ${name})
    add_library(Diagnova::${short} ALIAS ${name})
    target_link_libraries(${name} PUBLIC Diagnova::options ${arg_PUBLIC_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
    if(arg_QT)
        set_property(GLOBAL APPEND PROPERTY DIAGNOVA_TRANSLATED_TARGETS ${name})
    endif()
endfunction()
if(diagnova_sanitizers AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's own manual warns that instrumented code raises false warnings; its bounds and
    # initialisation checks misfire on the sanitizers' checks (QByteArray's shared empty byte
    # seen as the only possible target). The plain build keeps them.
    target_compile_options(diagnova_options INTERFACE -Wno-array-bounds -Wno-maybe-uninitialized)
endif()

# In a sanitizer build, the environment every Qt test runs with (add_diagnova_test adds it):
# the sanitizers' options and the suppression files of tests/sanitizers, which name only what
# lies in Qt or the system libraries. The plain self-checks need no suppressions.
set(DIAGNOVA_SANITIZER_ENVIRONMENT)
if(diagnova_sanitizers)
    set(supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
    # Qt as the system ships it is not built with ThreadSanitizer: what its own code allocates,
    # frees and synchronises (queued signals, posted events, implicitly shared data) would be
    # reported against itself, so the calls it makes into the sanitizer's run time are not
    # checked; our own code is, including where Qt calls it. The tests start the substitute's
    # tool with QProcess: a forked child that goes on to exec may start no threads of its own.
    set(tsan_qt "ignore_noninstrumented_modules=1:die_after_fork=0")
    set(DIAGNOVA_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1"
        "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${supp}/ubsan.supp"
        "TSAN_OPTIONS=suppressions=${supp}/tsan.supp:second_deadlock_stack=1:${tsan_qt}")
endif()
# A program the build runs (the picture painter) is not what a sanitizer build checks: the
# painter's races lie in Qt's own painting threads, its leaks in Qt's caches at exit.
set(DIAGNOVA_BUILD_TOOL_ENVIRONMENT)
if(diagnova_sanitizers)
    set(DIAGNOVA_BUILD_TOOL_ENVIRONMENT "TSAN_OPTIONS=report_bugs=0" "ASAN_OPTIONS=detect_leaks=0")
endif()
