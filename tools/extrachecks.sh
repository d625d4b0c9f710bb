#!/usr/bin/env bash
# The checks CI runs after the test suite (tools/bootstrap.sh test), each in a build folder of
# its own below the checkout:
#
#   tools/extrachecks.sh address    the whole suite built with AddressSanitizer and
#                                   UndefinedBehaviorSanitizer (build-asan/)
#   tools/extrachecks.sh thread     the threaded tests built with ThreadSanitizer (build-tsan/)
#   tools/extrachecks.sh windows    the plain C++ parts cross-built for Windows with mingw-w64,
#                                   their self-checks run under Wine (build-win/)
#
# Each installs what it needs with apt (as root or through sudo) on top of what
# tools/bootstrap.sh installs, and ends with CTest's summary. Suppressions for reports that lie
# in Qt or the system libraries are in tests/sanitizers/.
set -euo pipefail

stage=${1:-}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

install() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# The tests whose code runs on several threads: the log processor, the device connector and
# client, the icon provider, the installer, the middleware binding's watchers, the substitute
# and the fault table, each also as <name>_iphone (and <name>_android) where it runs on fake
# phones too; and the Android backends (the adb device tracker, the provider's watcher over the
# adb and MTP backends).
threaded_tests=(tst_logprocessor tst_syncoraconnector tst_syncoraclient tst_deviceicons
    tst_sisinstaller tst_middlewarebinding tst_middlewarenative tst_substitute tst_faults
    tst_adbclient tst_adbbackend tst_mtpbackend tst_mtphotplug)

# A build for the checks alone: no benchmarks or demos, and line tables for the reports' stack
# traces instead of full debug information, which a two-core machine compiles and links for
# much of the stage's time.
check_build=(-DDIAGNOVA_BUILD_BENCHMARKS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

case "$stage" in
address)
    # The sanitizers' run-time libraries come with the compiler (libasan8, libubsan1).
    cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDIAGNOVA_SANITIZE="address;undefined" "${check_build[@]}"
    cmake --build "$top/build-asan" --parallel "$jobs"
    cd "$top/build-asan"
    exec ctest --output-on-failure --parallel "$jobs" --timeout 900
    ;;
thread)
    cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDIAGNOVA_SANITIZE=thread "${check_build[@]}"
    cmake --build "$top/build-tsan" --parallel "$jobs" --target "${threaded_tests[@]}"
    cd "$top/build-tsan"
    regex="^($(IFS='|'; echo "${threaded_tests[*]}"))(_iphone|_android)?\$"
    exec ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$regex"
    ;;
windows)
    install g++-mingw-w64-x86-64-posix wine64
    cmake -S "$top" -B "$top/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
        -DDIAGNOVA_WITH_QT=OFF
    cmake --build "$top/build-win" --parallel "$jobs"
    cd "$top/build-win"
    exec ctest --output-on-failure --timeout 600
    ;;
*)
    echo "usage: $0 address|thread|windows" >&2
    exit 2
    ;;
esac
