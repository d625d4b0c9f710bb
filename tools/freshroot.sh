# Helpers for checks on a fresh Debian 12 system (sourced, not run): a bookworm minbase root
# made with debootstrap from this machine's own apt mirror, and the mounts a root needs to
# build, test and show windows. Needs root.

# The mirror of this machine's apt sources that carries bookworm.
fresh_mirror() {
    local mirror
    mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
    if [ -z "$mirror" ]; then
        mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
    fi
    [ -n "$mirror" ] || { echo "no Debian mirror in the apt sources" >&2; return 1; }
    printf '%s\n' "$mirror"
}

# fresh_debootstrap ROOT: a bookworm minbase system in ROOT, unless ROOT already holds one.
# The downloaded packages are kept in DIAGNOVA_FRESH_CACHE (when set) for the next run; what
# ends up installed is the same either way.
fresh_debootstrap() {
    local root=$1 mirror cache=()
    [ -x "$root/usr/bin/apt-get" ] && return 0
    mirror=$(fresh_mirror)
    if [ -n "${DIAGNOVA_FRESH_CACHE:-}" ]; then
        mkdir -p "$DIAGNOVA_FRESH_CACHE/debootstrap"
        cache=(--cache-dir="$DIAGNOVA_FRESH_CACHE/debootstrap")
    fi
    echo "== debootstrap bookworm (minbase) into $root"
    mkdir -p "$root"
    debootstrap --variant=minbase "${cache[@]}" bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 \
        || { tail -n 20 "$root.debootstrap.log" >&2; return 1; }
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

# fresh_mount ROOT: /proc, /dev, /dev/pts, /dev/shm, /sys and udev's database (read-only) inside
# ROOT, and apt's download folder from DIAGNOVA_FRESH_CACHE when set. Each mount is noted
# in fresh_mounts for fresh_unmount.
fresh_mounts=()
fresh_mount() {
    local root=$1
    mount -t proc proc "$root/proc" && fresh_mounts+=("$root/proc")
    mount --bind /dev "$root/dev" && fresh_mounts+=("$root/dev")
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" && fresh_mounts+=("$root/dev/pts")
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && fresh_mounts+=("$root/dev/shm")
    # A Debian machine has its sysfs and udev's database: the PC log and its tests read them.
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys" && fresh_mounts+=("$root/sys")
    if [ -d /run/udev ]; then
        mkdir -p "$root/run/udev"
        mount --bind -o ro /run/udev "$root/run/udev" && fresh_mounts+=("$root/run/udev")
    fi
    if [ -n "${DIAGNOVA_FRESH_CACHE:-}" ]; then
        mkdir -p "$DIAGNOVA_FRESH_CACHE/apt" "$root/var/cache/apt/archives"
        mount --bind "$DIAGNOVA_FRESH_CACHE/apt" "$root/var/cache/apt/archives" \
            && fresh_mounts+=("$root/var/cache/apt/archives")
    fi
}

fresh_unmount() {
    local i
    for ((i = ${#fresh_mounts[@]} - 1; i >= 0; i--)); do
        umount "${fresh_mounts[i]}" 2>/dev/null || umount -l "${fresh_mounts[i]}" 2>/dev/null || true
    done
    fresh_mounts=()
}
