# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (package mingw-w64):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDIAGNOVA_WITH_QT=OFF
#   cmake --build build-win
#
# Builds the parts written in plain C++ (platform layer, middleware binding, substitute
# middleware) for Windows. With Wine installed (package wine64), `ctest --test-dir build-win`
# runs their self-checks under it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The posix thread model gives std::thread and std::mutex.
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-posix ${mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-posix ${mingw_prefix}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Target Windows 7 and later: the calls used are all there.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE)
# Programs built here run without the compiler's own DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The self-checks run under Wine where it is installed.
find_program(DIAGNOVA_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(DIAGNOVA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DIAGNOVA_WINE})
endif()
