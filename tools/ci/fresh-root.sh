#!/usr/bin/env bash
# Proves that the README's two commands pass on a new Debian machine in either order.
#
# A minimal Debian root of the same release is made once with debootstrap and kept as a cached
# base (nothing of the project installed in it). Each run copies the base afresh, puts a clean
# clone of the committed tree in it and runs, inside a chroot, the commands in the order given:
#   make test && make demo
#   make demo && make test
# The base reaches only Debian's archive, which is all `make deps` needs.
#
# Needs root and debootstrap (`apt-get install debootstrap`). Usage:
#   tools/ci/fresh-root.sh [ORDER...]      ORDER is test-demo or demo-test (default: both)
#   tools/ci/fresh-root.sh --base-only     only makes the cached base
# Environment: FRESH_ROOT_CACHE (where the base is kept, default /var/cache/pelmora-fresh-root),
#   FRESH_ROOT_WORK (where the runs' roots go, default $FRESH_ROOT_CACHE/runs),
#   MIRROR (default: the first Debian archive address in this machine's apt sources),
#   JOBS (parallel build jobs inside the root, default 8), KEEP=1 keeps each run's root,
#   REV (the commit to clone, default HEAD).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
cache=${FRESH_ROOT_CACHE:-/var/cache/pelmora-fresh-root}
work=${FRESH_ROOT_WORK:-$cache/runs}
jobs=${JOBS:-8}
base=$cache/$release-base
orders=("$@")
[ ${#orders[@]} -gt 0 ] || orders=(test-demo demo-test)

[ "$(id -u)" = 0 ] || { echo "fresh-root: needs root (chroot, mounts)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-root: apt-get install debootstrap" >&2; exit 2; }

# The archive this machine installs from, so the root sees the same packages.
mirror_of_host() {
    local uri
    uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -v security | head -n1)
    [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | head -n1)
    echo "$uri"
}
mirror=${MIRROR:-$(mirror_of_host)}
[ -n "$mirror" ] || { echo "fresh-root: no Debian archive in the apt sources; set MIRROR" >&2; exit 2; }

if [ ! -f "$base/.complete" ]; then
    echo "== making the base root of $release in $base from $mirror"
    rm -rf "$base.tmp"
    mkdir -p "$cache"
    # minbase plus what the README takes for granted on a machine: make, git for the clone's
    # metadata, sudo as on a developer's machine.
    debootstrap --variant=minbase --include=make,git,ca-certificates,sudo "$release" "$base.tmp" "$mirror"
    # The same apt sources and settings as this machine (security updates included).
    rm -f "$base.tmp/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/*.sources "$base.tmp/etc/apt/sources.list.d/" 2>/dev/null || true
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$base.tmp/etc/apt/"
    cp /etc/apt/apt.conf.d/* "$base.tmp/etc/apt/apt.conf.d/" 2>/dev/null || true
    chroot "$base.tmp" apt-get clean
    touch "$base.tmp/.complete"
    mv "$base.tmp" "$base"
fi

[ "${1:-}" = --base-only ] && exit 0

mounted=()
cleanup() {
    local m
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    mounted=()
}
trap cleanup EXIT

# A clean clone of what is committed: no build folders, no untracked files.
clone=$(mktemp -d)
git clone -q --no-local "$repo" "$clone/pelmora"
git -C "$clone/pelmora" checkout -q --detach "$(git -C "$repo" rev-parse "${REV:-HEAD}")"
git -C "$clone/pelmora" log -1 --format='== commit %H %s'

status=0
for order in "${orders[@]}"; do
    case $order in
    test-demo) cmds="make test JOBS=$jobs && make demo JOBS=$jobs" ;;
    demo-test) cmds="make demo JOBS=$jobs && make test JOBS=$jobs" ;;
    *) echo "fresh-root: unknown order $order" >&2; exit 2 ;;
    esac
    root=$work/$order
    echo "== $order: fresh copy of the base in $root"
    rm -rf "$root"
    mkdir -p "$work"
    cp -a "$base" "$root"
    cp -a "$clone/pelmora" "$root/root/pelmora"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    for m in proc sys dev dev/pts; do
        mount --bind "/$m" "$root/$m"
        mounted+=("$root/$m")
    done
    echo "== $order: $cmds"
    start=$(date +%s)
    if chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        bash -c "cd /root/pelmora && $cmds"; then
        echo "== $order: PASSED in $(($(date +%s) - start)) s"
    else
        echo "== $order: FAILED after $(($(date +%s) - start)) s"
        status=1
    fi
    cleanup
    [ "${KEEP:-0}" = 1 ] || rm -rf "$root"
done
rm -rf "$clone"
exit $status
