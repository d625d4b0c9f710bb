# add_middleware_library(<target> SOURCES <files...> [LIBS <targets...>] [OUTPUT_NAME <name>]
#                        [VERSION <x.y.z>])
#
# Makes a middleware shared library of the provider (middleware/provider): the exports the
# program calls, over the backends that SOURCES list in their definition of
# createPhoneBackends() and that LIBS bring. Only the middleware's functions are exported;
# calls inside the library stay inside it. VERSION gives the library a version in its file
# name and soname (libX.so.1 -> libX.so.1.0.0) so that a reader finds which one is in use; the
# library also answers DiagnovaProvider_Version() with "<name> <version>" (the project's version
# without VERSION).
function(add_middleware_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;VERSION" "SOURCES;LIBS")
    set(provider ${PROJECT_SOURCE_DIR}/middleware/provider)
    add_library(${target} SHARED ${provider}/providerexports.cpp ${arg_SOURCES})
    set(version ${arg_VERSION})
    if(NOT version)
        set(version ${PROJECT_VERSION})
    endif()
    set(name ${target})
    if(arg_OUTPUT_NAME)
        set(name ${arg_OUTPUT_NAME})
    endif()
    target_compile_definitions(${target} PRIVATE DIAGNOVA_MW_EXPORTS
        DIAGNOVA_MW_LIBRARY_VERSION="${name} ${version}")
    target_link_libraries(${target} PRIVATE Diagnova::options Diagnova::provider ${arg_LIBS})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(arg_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
    endif()
    if(arg_VERSION AND NOT WIN32)
        string(REGEX MATCH "^[0-9]+" major "${arg_VERSION}")
        set_target_properties(${target} PROPERTIES VERSION ${arg_VERSION} SOVERSION ${major})
    endif()
    if(WIN32)
        # "Name.dll", with plain export names also in a 32-bit build.
        set_target_properties(${target} PROPERTIES PREFIX "")
        target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -Wl,--kill-at)
    else()
        # Calls inside the library stay inside it, whatever the loading program defines.
        target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined
            -Wl,--version-script=${provider}/exports.map)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${provider}/exports.map)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
        # Unique symbols of the standard headers would keep the library loaded for good; it
        # must really go away when its users release it.
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
endfunction()
