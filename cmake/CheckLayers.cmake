# Reads the include lines of every source file named in MANIFEST (written by
# diagnova_add_layering_check) and fails when
#   - a project header is included by its bare name instead of its folder from the root,
#   - a file includes a header of a folder that its target does not link,
#   - a file includes a header of a layer above its own,
#   - code outside the device layer calls a middleware function (CONA...) itself,
#   - a source file of the project belongs to no target (it would go unchecked).
#
#   cmake -DSOURCE_ROOT=<top of the tree> -DMANIFEST=<build>/layering.manifest -P CheckLayers.cmake

cmake_policy(VERSION 3.22)

# The layers from the bottom up; a folder belongs to the longest entry that starts it.
set(layers
    "platform/native=1"
    "platform=2" "middleware/api=2"
    "base/core=3" "device/middleware=3" "middleware/provider=3" "substitute=3" "phonelib=3"
    "resources=4" "tools=4"
    "base/gui=5"
    "log=6" "twin=6" "device=6"
    "log/sources=7" "log/privacy=7" "log/export=7" "device/icons=7"
    "log/processor=8"
    "install=9" "ui=9"
    "app/shell=10" "app=10"
    "tests=11")

# Where the raw middleware functions may be called: the binding and its scoped handles, the
# provider and the libraries that provide them, and the tests of those.
set(middleware_callers device/middleware/ middleware/ substitute/ phonelib/
    tests/device/ tests/substitute/ tests/middleware/ tests/phonelib/
    tests/support/middleware/ tests/support/device/ tests/support/phones/
    tests/log/sources/pclogmediastub.cpp)

function(layer_of folder out)
    set(best_len -1)
    set(best 0)
    foreach(entry IN LISTS layers)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 prefix)
        list(GET pair 1 number)
        string(LENGTH "${prefix}" len)
        if((folder STREQUAL prefix OR folder MATCHES "^${prefix}/") AND len GREATER best_len)
            set(best_len ${len})
            set(best ${number})
        endif()
    endforeach()
    set(${out} ${best} PARENT_SCOPE)
endfunction()

# Checks one file's include lines and middleware calls; `allowed` is the folders it may
# include, or "*" where its target is not built here (the Windows self-checks).
function(check_file file target allowed)
    set(errors)
    get_filename_component(own_folder "${file}" DIRECTORY)
    layer_of("${own_folder}" own_layer)
    file(STRINGS "${SOURCE_ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        if(header MATCHES "\\.moc$")
            continue()
        endif()
        if(NOT header MATCHES "/")
            if(EXISTS "${SOURCE_ROOT}/${own_folder}/${header}")
                list(APPEND errors "${file}: \"${header}\" is included by its bare name: name its folder from the root")
            endif()
            continue()
        endif()
        if(NOT EXISTS "${SOURCE_ROOT}/${header}")
            continue()
        endif()
        get_filename_component(folder "${header}" DIRECTORY)
        if(NOT allowed STREQUAL "*" AND NOT folder IN_LIST allowed)
            list(APPEND errors "${file}: includes ${header}, but ${target} does not link the library of ${folder}/")
        endif()
        layer_of("${folder}" header_layer)
        if(header_layer GREATER own_layer)
            list(APPEND errors "${file}: includes ${header} of layer ${header_layer} from layer ${own_layer}")
        endif()
    endforeach()

    set(may_call_middleware FALSE)
    foreach(prefix IN LISTS middleware_callers)
        string(FIND "${file}" "${prefix}" at)
        if(at EQUAL 0)
            set(may_call_middleware TRUE)
        endif()
    endforeach()
    if(NOT may_call_middleware)
        file(STRINGS "${SOURCE_ROOT}/${file}" calls REGEX "CONA[A-Za-z]+[ \t]*\\(")
        if(calls)
            list(APPEND errors "${file}: calls the middleware itself instead of through the scoped handles of device/middleware")
        endif()
    endif()
    set(file_errors ${errors} PARENT_SCOPE)
endfunction()

file(STRINGS "${MANIFEST}" entries)
set(errors)
set(checked)
foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 file)
    list(GET fields 2 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
    list(APPEND checked ${file})
    get_filename_component(own_folder "${file}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${own_folder}" key)
    if(NOT DEFINED folder_target_${key})
        # What a file of this folder that no target here builds (the other system's
        # realisation) is held to.
        set(folder_target_${key} ${target})
        set(folder_allowed_${key} ${allowed})
    endif()
    check_file("${file}" "${target}" "${allowed}")
    list(APPEND errors ${file_errors})
endforeach()

# Files that no target of this build compiles are held to their folder's library; a source
# file of the project that belongs to no folder library would go unchecked.
set(project_folders app device install log middleware phonelib platform resources substitute tests tools
    twin ui)
foreach(folder IN LISTS project_folders)
    if(NOT IS_DIRECTORY "${SOURCE_ROOT}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/${folder}/*.cpp"
         "${SOURCE_ROOT}/${folder}/*.h")
    foreach(src IN LISTS sources)
        if(src IN_LIST checked OR src MATCHES "^tests/data/")
            continue()
        endif()
        get_filename_component(own_folder "${src}" DIRECTORY)
        string(MAKE_C_IDENTIFIER "${own_folder}" key)
        if(DEFINED folder_target_${key})
            check_file("${src}" "${folder_target_${key}}" "${folder_allowed_${key}}")
        elseif(own_folder MATCHES "/plain$")
            check_file("${src}" "self-check" "*")
        else()
            set(file_errors "${src}: belongs to no target")
        endif()
        list(APPEND errors ${file_errors})
        list(APPEND checked ${src})
    endforeach()
endforeach()

list(REMOVE_DUPLICATES errors)
list(LENGTH errors count)
if(count GREATER 0)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "Layering check: ${count} problem(s)\n${text}")
endif()
list(REMOVE_DUPLICATES checked)
list(LENGTH checked files)
message(STATUS "Layering check: ${files} files keep to their layers")
