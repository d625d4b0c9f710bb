#!/usr/bin/env bash
# Sets up a Debian 12 machine for Diagnova, builds it, and then either starts the program on
# the substitute middleware with its demo phones (run) or runs the whole test suite (test).
#
#   tools/bootstrap.sh run     install, build, start the program
#   tools/bootstrap.sh test    install, build, run every test through CTest
#
# Runs as root or through sudo. BUILD_DIR (default: build) chooses the build folder.
set -euo pipefail

mode=${1:-}
case "$mode" in
    run|test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libgl-dev libxkbcommon-dev libvulkan-dev
    libudev-dev udev
    libimobiledevice-dev libplist-dev libusbmuxd-dev umockdev
    adb libmtp-dev
    fonts-liberation
    xvfb xauth xdotool
    xdg-utils
    dbus-daemon dbus-bin at-spi2-core
    locales
    poppler-utils python3-jsonschema
    desktop-file-utils appstream dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

if [ "$mode" = test ]; then
    cd "$build"
    exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600
fi

program="$build/app/diagnova"
# The demo set: a registry stand-in naming the substitute middleware, simulated phones, and the
# suite's shared data folder. Set any of them beforehand to use your own.
demo="$build/substitute/demo"
export DIAGNOVA_REGISTRY_FILE=${DIAGNOVA_REGISTRY_FILE:-$demo/registry.ini}
export DIAGNOVA_SIM_PHONES=${DIAGNOVA_SIM_PHONES:-$demo/phones}
export DIAGNOVA_COMMON_APPDATA=${DIAGNOVA_COMMON_APPDATA:-$demo/appdata}
echo "Simulated phones: $DIAGNOVA_SIM_PHONES (plug more in with $build/substitute/diagnova-sim)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "${@:2}"
fi
echo "No display: starting the program on a virtual X server (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "${@:2}"
