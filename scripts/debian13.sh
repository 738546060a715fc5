#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a Debian 13 (trixie) chroot made from Debian's own packages, in this checkout's
# committed state: by default the README's test command, `bash scripts/test.sh`.
#
#   bash scripts/debian13.sh [command ...]        (as root)
#
# VELLMORA_CHROOT   the chroot's folder (default /var/tmp/vellmora-debian13): made with mmdebstrap when it
#                   holds no chroot yet, reused as it is when it does.
# VELLMORA_CHROOT_PACKAGES   more Debian packages to install there, beside scripts/packages.txt.
# VELLMORA_CHROOT_REMOVE=1   remove the chroot afterwards (once nothing is mounted under it).
#
# HEAD comes in as a git bundle, cloned (or, in a reused chroot, checked out anew) at /root/vellmora;
# changes not committed stay outside. The packages are installed with the network; the command then runs
# in a network namespace of its own with only loopback, so the X servers and Xwayland the tests start
# never meet the machine's display numbers. Everything runs in private mount and process namespaces:
# the mounts are undone when the command ends, and nothing it started outlives it.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CHROOT=$(realpath -m "${VELLMORA_CHROOT:-/var/tmp/vellmora-debian13}")
MIRROR=http://deb.debian.org/debian
MARK=.vellmora-chroot # written once mmdebstrap has finished
CHECKOUT=/root/vellmora

die() { echo "debian13: $*" >&2; exit 1; }

# Inside the namespaces: mount what a system needs, install, run, unmount.
if [ "${VELLMORA_CHROOT_STAGE:-}" = inside ]; then
  unmount() {
    local m
    for m in run tmp dev/shm dev/ptmx dev/pts dev sys proc; do
      ! mountpoint -q "$CHROOT/$m" || umount -l "$CHROOT/$m" || true
    done
  }
  trap unmount EXIT
  mount -t proc -o nosuid,nodev,noexec proc "$CHROOT/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$CHROOT/sys"
  mount --bind /dev "$CHROOT/dev"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$CHROOT/dev/pts"
  mount --bind "$CHROOT/dev/pts/ptmx" "$CHROOT/dev/ptmx"
  mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$CHROOT/dev/shm"
  mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$CHROOT/tmp"
  mount -t tmpfs -o nosuid,nodev,mode=755 tmpfs "$CHROOT/run"
  mkdir -p "$CHROOT/run/lock"

  in_chroot() {
    chroot "$CHROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
  }
  in_chroot bash -euc '
    if [ -d "$1/.git" ]; then
      git -C "$1" fetch -q /root/vellmora.bundle HEAD
      git -C "$1" checkout -q -f --detach FETCH_HEAD
      git -C "$1" clean -q -ffd  # ignored build folders stay, so a reused chroot builds anew only what changed
    else
      git clone -q /root/vellmora.bundle "$1"
    fi
    echo "debian13: $(. /etc/os-release; echo "$PRETTY_NAME"), checkout at $(git -C "$1" log -1 --format="%h %s")"
    cd "$1"
    source scripts/common.sh
    vellmora_install_packages
    if [ -n "$2" ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $2
    fi' setup "$CHECKOUT" "${VELLMORA_CHROOT_PACKAGES:-}"
  echo "debian13: set up in ${SECONDS} s; running: $*"
  # The command: no network beyond loopback.
  unshare --net -- bash -c 'ip link set lo up && exec "$@"' net \
    chroot "$CHROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd "$1" && shift && exec "$@"' command "$CHECKOUT" "$@"
  exit
fi

[ "$(id -u)" -eq 0 ] || die "needs root (chroot, mounts and namespaces)"
for tool in mmdebstrap unshare ip git; do
  command -v "$tool" >/dev/null || die "'$tool' is missing; install the packages in scripts/packages.txt"
done
[ $# -gt 0 ] || set -- bash scripts/test.sh

mounted_under() { findmnt -rn -o TARGET | grep -E "^$(realpath -m "$CHROOT")(/|$)" || true; }

remove_chroot() {
  local left
  left=$(mounted_under)
  [ -z "$left" ] || { echo "debian13: not removing $CHROOT: still mounted there: $left" >&2; return 1; }
  rm -rf --one-file-system "$CHROOT"
  echo "debian13: removed $CHROOT"
}

if [ ! -e "$CHROOT/$MARK" ]; then
  # Never anything but an empty folder: a chroot left half made, or any other folder, is not ours to clear.
  [ ! -e "$CHROOT" ] || [ -z "$(ls -A "$CHROOT")" ] ||
    die "$CHROOT is not empty and holds no finished chroot; remove it or set VELLMORA_CHROOT elsewhere"
  [ "${VELLMORA_CHROOT_REMOVE:-0}" != 1 ] || trap remove_chroot EXIT
  echo "debian13: making a Debian 13 chroot in $CHROOT from $MIRROR"
  mkdir -p "$CHROOT"
  chmod 755 "$CHROOT" # its /: a folder from mktemp -d would keep every user but root out of the chroot
  # Recommends stay out, as on minimal installs and CI images: the package list has to name all. No
  # package's service starts in the chroot (policy-rc.d).
  mmdebstrap --quiet --variant=apt --include=git,ca-certificates \
    --aptopt='APT::Install-Recommends "false"' \
    --customize-hook='printf "#!/bin/sh\nexit 101\n" >"$1/usr/sbin/policy-rc.d" && chmod 755 "$1/usr/sbin/policy-rc.d"' \
    trixie "$CHROOT" "$MIRROR"
  touch "$CHROOT/$MARK"
else
  [ "${VELLMORA_CHROOT_REMOVE:-0}" != 1 ] || trap remove_chroot EXIT
  echo "debian13: reusing the chroot in $CHROOT"
fi

[ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] ||
  echo "debian13: the checkout has changes not committed; the chroot gets HEAD without them" >&2
git -C "$ROOT" bundle create -q "$CHROOT/root/vellmora.bundle" HEAD

echo "debian13: chroot ready after ${SECONDS} s"
status=0
VELLMORA_CHROOT_STAGE=inside VELLMORA_CHROOT="$CHROOT" \
  unshare --mount --propagation private --pid --fork --kill-child -- bash "$ROOT/scripts/debian13.sh" "$@" ||
  status=$?
rm -f "$CHROOT/root/vellmora.bundle"
echo "debian13: finished with status $status after ${SECONDS} s in all"
exit $status
