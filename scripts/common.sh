#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shared by the two set-up commands: install the Debian packages, then configure and build.
set -euo pipefail

VELLMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VELLMORA_BUILD=${VELLMORA_BUILD:-$VELLMORA_ROOT/build}

vellmora_package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs what scripts/packages.txt names and this system lacks. A name marked with a leading "?"
# exists only on some releases: it is installed where apt knows it, and passed over where it does not.
vellmora_install_packages() {
  local p missing=() optional=() known=()
  while read -r p; do
    if [[ $p == \?* ]]; then
      vellmora_package_installed "${p#?}" || optional+=("${p#?}")
    else
      vellmora_package_installed "$p" || missing+=("$p")
    fi
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$VELLMORA_ROOT/scripts/packages.txt")
  for p in "${optional[@]}"; do apt-cache show "$p" >/dev/null 2>&1 && known+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && [ ${#known[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  known=()
  for p in "${optional[@]}"; do apt-cache show "$p" >/dev/null 2>&1 && known+=("$p"); done
  echo "Installing: ${missing[*]} ${known[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" "${known[@]}"
}

# Configure and build $VELLMORA_BUILD; extra arguments go to the configure step, and VELLMORA_TARGETS
# names the targets to build (all when unset). The test, run, sanitizer and fuzz builds all come from here.
vellmora_build() {
  cmake -S "$VELLMORA_ROOT" -B "$VELLMORA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
  local targets=()
  [ -z "${VELLMORA_TARGETS:-}" ] || targets=(--target ${VELLMORA_TARGETS})
  cmake --build "$VELLMORA_BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# Only the two programs, Release, in their own folder: what running needs and nothing the tests need.
vellmora_build_programs() {
  VELLMORA_BUILD=${VELLMORA_RUN_BUILD:-$VELLMORA_ROOT/build-run}
  VELLMORA_TARGETS="vellmora vellmoractl" vellmora_build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
}
