#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 system and uses it there as its user would:
# the report from the shell, the same with the phone library's package (diagnova-phones, when
# it lies beside the program's), and the window started the way the menu entry starts it
# (shown on a virtual X server of this machine).
#
#   sudo cmake/packaging/check-fresh-debian.sh build/diagnova_1.0.0_amd64.deb [ROOT]
#
# ROOT (default: a new folder below /tmp) is made with debootstrap (bookworm, minbase) from the
# Debian mirror that apt uses on this machine, unless it already holds a system; it is kept
# for a later run. Needs root and debootstrap; the window needs Xvfb and xdotool.
set -euo pipefail

deb=$(realpath "${1:?usage: $0 PACKAGE.deb [ROOT]}")
root=${2:-$(mktemp -d /tmp/diagnova-debian.XXXXXX)}
root=$(realpath "$root")

top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/freshroot.sh
. "$top/tools/freshroot.sh"
fresh_debootstrap "$root"

server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    fresh_unmount
}
trap cleanup EXIT
mount -t proc proc "$root/proc" && fresh_mounts+=("$root/proc")

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/diagnova.deb"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -q > /dev/null
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall /tmp/diagnova.deb \
    | grep -E 'newly installed|reinstalled|^Setting up diagnova'
chroot "$root" id tester > /dev/null 2>&1 || chroot "$root" useradd -m tester

as_tester() {
    chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin \
        LANG=C.UTF-8 "$@"
}

echo "== diagnova --report out.txt (as the user tester, no display)"
rm -f "$root/home/tester/out.txt"
status=0
as_tester sh -c 'cd && diagnova --report out.txt' || status=$?
report="$root/home/tester/out.txt"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; exit 1; }
grep -q 'Software version: V 21.0.045, 14-03-2007' "$report" \
    || { echo "FAIL: no demo phone log in the report" >&2; exit 1; }
grep -q '^\*  PC log$' "$report" || { echo "FAIL: no PC log in the report" >&2; exit 1; }
echo "PASS: report of $(wc -l < "$report") lines, with the demo phone's log"

# The phone library's package, where it was built beside the program's: apt brings usbmuxd
# and Debian's phone libraries with it, and the program then talks to real phones (none here)
# unless told to use the demo phones.
phones_deb=$(ls "$(dirname "$deb")"/diagnova-phones_*_amd64.deb 2> /dev/null | head -n1 || true)
if [ -n "$phones_deb" ]; then
    echo "== apt install ./$(basename "$phones_deb")"
    cp "$phones_deb" "$root/tmp/diagnova-phones.deb"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall \
        /tmp/diagnova-phones.deb | grep -E 'newly installed|reinstalled|^Setting up diagnova'
    chroot "$root" dpkg-query -W -f='${Status}' usbmuxd | grep -q 'install ok installed' \
        || { echo "FAIL: usbmuxd came not with the phone library" >&2; exit 1; }
    rm -f "$report"
    status=0
    as_tester sh -c 'cd && diagnova --report out.txt' || status=$?
    { [ "$status" -eq 0 ] || [ "$status" -eq 3 ]; } && [ -f "$report" ] \
        || { echo "FAIL: exit status $status on the phone library" >&2; exit 1; }
    ! grep -q 'V 21.0.045' "$report" \
        || { echo "FAIL: the demo phones, not the phone library" >&2; exit 1; }
    as_tester sh -c 'cd && diagnova --middleware demo --report out.txt' \
        || { echo "FAIL: --middleware demo" >&2; exit 1; }
    grep -q 'Software version: V 21.0.045, 14-03-2007' "$report" \
        || { echo "FAIL: --middleware demo showed no demo phone" >&2; exit 1; }
    echo "PASS: with diagnova-phones the program uses the phone library; --middleware demo the demo"
fi

if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
    echo "SKIP: the window (Xvfb or xdotool missing)"
    exit 0
fi
echo "== the menu entry's command, on a virtual X server"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/com.trovane.Diagnova.desktop")
exec 3< <(Xvfb -noreset -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2> /dev/null & echo "pid $!")
read -r _ server <&3
read -r number <&3
display=":$number"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && fresh_mounts+=("$root/tmp/.X11-unix")
as_tester DISPLAY="$display" sh -c "cd && exec $exec_line" > /dev/null 2>&1 &
program=$!
shown=
for _ in $(seq 40); do
    if DISPLAY="$display" xdotool search --onlyvisible --name '^Trovane Diagnova$' > /dev/null; then
        shown=yes
        break
    fi
    sleep 0.5
done
sleep 2
if command -v import > /dev/null; then
    DISPLAY="$display" import -window root "$root.window.png" && echo "screenshot: $root.window.png"
fi
kill "$program" 2> /dev/null || true
wait "$program" 2> /dev/null || true
[ -n "$shown" ] || { echo "FAIL: no window" >&2; exit 1; }
echo "PASS: '$exec_line' showed the window"
