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

if(DIAGNOVA_SANITIZE STREQUAL "address")
    target_compile_options(diagnova_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(diagnova_options INTERFACE -fsanitize=address,undefined)
elseif(DIAGNOVA_SANITIZE STREQUAL "thread")
    target_compile_options(diagnova_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(diagnova_options INTERFACE -fsanitize=thread)
elseif(NOT DIAGNOVA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DIAGNOVA_SANITIZE must be address, thread or empty, not '${DIAGNOVA_SANITIZE}'")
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
