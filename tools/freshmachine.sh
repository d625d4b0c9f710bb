#!/usr/bin/env bash
# The README's two set-up commands on a fresh Debian 12 system, as a newcomer runs them: a
# bookworm minbase root made with debootstrap, a clean export of the commit copied into it, and
# there, as root, `tools/bootstrap.sh test` (must pass) and `tools/bootstrap.sh run` (must show
# the main window on the demo phones, found with xdotool and checked in a screenshot). Then the
# Debian package built there is installed on a second fresh root and used as its user would
# (cmake/packaging/check-fresh-debian.sh).
#
#   sudo tools/freshmachine.sh [COMMIT]      (default: HEAD)
#
# DIAGNOVA_FRESH_DIR (default /var/tmp/diagnova-fresh) holds the roots, logs and screenshots of
# the last run; DIAGNOVA_FRESH_CACHE (default: its cache/ folder) keeps downloaded packages
# between runs, so that a run downloads only what changed. The roots themselves are made anew
# every time: nothing a run installed is there for the next one.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
work=${DIAGNOVA_FRESH_DIR:-/var/tmp/diagnova-fresh}
export DIAGNOVA_FRESH_CACHE=${DIAGNOVA_FRESH_CACHE:-$work/cache}
# shellcheck source=tools/freshroot.sh
. "$top/tools/freshroot.sh"

[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }

# What this side needs: debootstrap for the roots, and xdotool and ImageMagick to find and
# photograph the window the root's program shows. ImageMagick's import renders windows with an
# alpha channel; xwd would show them black.
host_packages=(debootstrap xdotool imagemagick xvfb)
missing=()
for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    env DEBIAN_FRONTEND=noninteractive apt-get update -q
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

started=$SECONDS
stamp() { printf '== %s (%d s into the stage)\n' "$*" $((SECONDS - started)); }

base=$work/base
dev=$work/dev
program_group=
cleanup() {
    [ -n "$program_group" ] && kill -- -"$program_group" 2>/dev/null || true
    fresh_unmount
}
trap cleanup EXIT

# A leftover of an interrupted run may still be mounted; never delete through a mount.
awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts | sort -r | xargs -r -n1 umount -l
rm -rf --one-file-system "$base" "$dev" "$work/package" "$work"/*.png "$work"/*.log
mkdir -p "$work"

stamp "a fresh Debian 12 root"
fresh_debootstrap "$base"
cp -a "$base" "$dev"

stamp "a clean export of $(git -C "$top" rev-parse --short "$commit") in /root/diagnova"
mkdir -p "$dev/root/diagnova"
git -C "$top" archive "$commit" | tar -x -C "$dev/root/diagnova"
fresh_mount "$dev"

in_root() {
    chroot "$dev" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb "$@"
}

stamp "tools/bootstrap.sh test"
test_started=$SECONDS
if ! in_root sh -c 'cd /root/diagnova && tools/bootstrap.sh test' > "$work/test.log" 2>&1; then
    grep -E 'tests passed|Failed|FAIL!|\*\*\*|Error' "$work/test.log" | tail -n 40 >&2
    echo "FAIL: the README's test command failed on a fresh system ($work/test.log)" >&2
    exit 1
fi
grep -E 'tests passed' "$work/test.log"
echo "PASS: the test command ($((SECONDS - test_started)) s)"

stamp "tools/bootstrap.sh run"
# Without a display the command starts the program on a virtual X server of its own
# (xvfb-run); its display and key are looked up in the root's /tmp.
setsid chroot "$dev" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
    sh -c 'cd /root/diagnova && exec tools/bootstrap.sh run' > "$work/run.log" 2>&1 &
program_group=$!
display=
auth=
windows=0
for _ in $(seq 120); do
    if [ -z "$display" ]; then
        lock=$(ls "$dev"/tmp/.X*-lock 2>/dev/null | head -n1 || true)
        auth=$(ls "$dev"/tmp/xvfb-run.*/Xauthority 2>/dev/null | head -n1 || true)
        if [ -n "$lock" ] && [ -n "$auth" ]; then
            display=:$(basename "$lock" | sed 's/^\.X\([0-9]*\)-lock$/\1/')
        fi
    fi
    if [ -n "$display" ]; then
        # The main window and, once the demo phone is found and selected, the prompt to run
        # the phone's application before the refresh: both are called "Trovane Diagnova".
        windows=$(DISPLAY=$display XAUTHORITY=$auth xdotool search --onlyvisible --name '^Trovane Diagnova$' \
            2>/dev/null | wc -l || true)
        [ "$windows" -ge 2 ] && break
    fi
    kill -0 "$program_group" 2>/dev/null || break
    sleep 0.5
done
x() { DISPLAY=$display XAUTHORITY=$auth "$@"; }
if [ "$windows" -lt 2 ]; then
    tail -n 20 "$work/run.log" >&2
    echo "FAIL: the run command showed $windows window(s) named 'Trovane Diagnova'; expected the main" \
         "window and the refresh prompt for the demo phone" >&2
    exit 1
fi
sleep 1
x import -window root "$work/window-prompt.png"
# Ok on the prompt: the refresh reads the demo phone's log into the view.
x xdotool key --clearmodifiers Return
sleep 4
x import -window root "$work/window.png"
main_window=$(x xdotool search --onlyvisible --name '^Trovane Diagnova$' | head -n1)
eval "$(x xdotool getwindowgeometry --shell "$main_window")"
# A window drawn by the program has the skin's many shades; a window that came out black or
# empty has a handful of colours.
colours=$(convert "$work/window.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format '%k' info:)
brightness=$(convert "$work/window.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace Gray \
    -format '%[fx:int(100*mean)]' info:)
echo "main window ${WIDTH}x${HEIGHT} at $X,$Y: $colours colours, mean brightness $brightness %"
if [ "$colours" -lt 200 ] || [ "$brightness" -lt 10 ]; then
    echo "FAIL: the screenshot of the main window looks empty ($work/window.png)" >&2
    exit 1
fi
kill -- -"$program_group" 2>/dev/null || true
wait "$program_group" 2>/dev/null || true
program_group=
echo "PASS: the run command showed the main window on the demo phone ($work/window-prompt.png, $work/window.png)"

stamp "the Debian package on a second fresh root"
in_root sh -c 'cd /root/diagnova/build && cpack -G DEB' > "$work/package.log" 2>&1 \
    || { tail -n 20 "$work/package.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$dev"/root/diagnova/build/diagnova_*_amd64.deb | head -n1)
fresh_unmount
cp -a "$base" "$work/package"
"$top/cmake/packaging/check-fresh-debian.sh" "$deb" "$work/package"

stamp "done"
echo "fresh-machine stage: $((SECONDS - started)) s"
