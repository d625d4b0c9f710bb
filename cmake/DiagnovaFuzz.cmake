# The fuzz build (DIAGNOVA_FUZZ): every library is compiled with libFuzzer's coverage
# instrumentation and with AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzz
# targets of tests/fuzz see the code they drive and any fault in it stops the run. Undefined
# behaviour aborts instead of printing and going on, so the fuzzer counts it as a crash.
if(NOT DIAGNOVA_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DIAGNOVA_FUZZ needs clang with libFuzzer (CXX=clang++-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()
if(NOT DIAGNOVA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DIAGNOVA_FUZZ brings its own sanitizers; leave DIAGNOVA_SANITIZE empty")
endif()
if(NOT DIAGNOVA_WITH_QT)
    message(FATAL_ERROR "DIAGNOVA_FUZZ needs the Qt build (most parsers are Qt code)")
endif()
set(diagnova_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
target_compile_options(diagnova_options INTERFACE
    -fsanitize=fuzzer-no-link ${diagnova_fuzz_sanitizers} -fno-omit-frame-pointer)
target_link_options(diagnova_options INTERFACE ${diagnova_fuzz_sanitizers})
# clang leaves the sanitizer runtimes to the executable, so a shared library (the substitute
# middleware, the test stubs) may not insist that every symbol be defined when it is linked.
target_link_options(diagnova_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-z,undefs>)
