#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build the Debian package and check it as a user's system would see it: its contents, its declared
# dependencies, lintian (errors fail; warnings are printed), the metainfo and manual pages, and that the
# unpacked programs run. With VELLMORA_PACKAGE_INSTALL=1 (CI) it is also installed with dpkg -i, run,
# and purged again, leaving no file behind.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages

BUILD=${VELLMORA_PACKAGE_BUILD:-$VELLMORA_ROOT/build-pkg}
cmake -S "$VELLMORA_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
rm -f "$BUILD"/vellmora_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/vellmora_*.deb)
echo "package: $DEB ($(du -h "$DEB" | cut -f1))"

fail() { echo "check-package: $*" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# Contents: every piece where the desktop looks for it, under /usr only.
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' >"$TMP/contents"
for path in /usr/bin/vellmora /usr/bin/vellmoractl \
            /usr/share/applications/org.vellmora.Vellmora.desktop \
            /usr/share/dbus-1/services/org.vellmora.Vellmora.service \
            /usr/share/dbus-1/interfaces/org.vellmora.Vellmora.KeepAwake.xml \
            /usr/share/dbus-1/interfaces/org.vellmora.Vellmora.Application.xml \
            /usr/share/icons/hicolor/scalable/apps/org.vellmora.Vellmora.svg \
            /usr/share/icons/hicolor/48x48/apps/org.vellmora.Vellmora.png \
            /usr/share/metainfo/org.vellmora.Vellmora.metainfo.xml \
            /usr/share/man/man1/vellmora.1.gz /usr/share/man/man1/vellmoractl.1.gz \
            /usr/share/doc/vellmora/copyright /usr/share/doc/vellmora/changelog.gz; do
  grep -qx "$path" "$TMP/contents" || fail "not in the package: $path"
done
outside=$(grep -v '^/usr/\?' "$TMP/contents" | grep -vx '/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -q '^/usr/local' "$TMP/contents" && fail "files under /usr/local"

# Dependencies: the libraries the programs link and the plugins Qt loads.
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' >"$TMP/depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 libsystemd0 libudev1 \
           libxkbcommon0 libxkbcommon-x11-0 libxcb1 libc6 libstdc++6; do
  grep -qxF -e "$lib" -e "${lib}t64" "$TMP/depends" || fail "Depends lacks $lib" # t64: Debian 13's 64-bit time names
done
# The SVG icon engine, in whichever package this release keeps it (qt6-svg-plugins from Debian 13 on).
engine=$(dpkg-query -S '*/qt6/plugins/iconengines/libqsvgicon.so' | cut -d: -f1)
grep -qxF "$engine" "$TMP/depends" || fail "Depends lacks $engine, which holds the SVG icon engine"

# The unpacked files: paths named by the install prefix, stripped programs, valid metadata.
ROOT=$TMP/root
dpkg -x "$DEB" "$ROOT"
grep -qx 'Exec=/usr/bin/vellmora' "$ROOT/usr/share/applications/org.vellmora.Vellmora.desktop" ||
  fail "the desktop entry does not start /usr/bin/vellmora"
grep -qx 'Exec=/usr/bin/vellmora' "$ROOT/usr/share/dbus-1/services/org.vellmora.Vellmora.service" ||
  fail "the activation file does not start /usr/bin/vellmora"
for program in vellmora vellmoractl; do
  readelf -S "$ROOT/usr/bin/$program" | grep -q '\.symtab' && fail "$program is not stripped"
  LC_ALL=C.UTF-8 man --warnings -l "$ROOT/usr/share/man/man1/$program.1.gz" 2>"$TMP/man.err" >/dev/null
  [ ! -s "$TMP/man.err" ] || fail "man warns about $program(1): $(cat "$TMP/man.err")"
done
desktop-file-validate "$ROOT/usr/share/applications/org.vellmora.Vellmora.desktop" ||
  fail "desktop-file-validate"
# No homepage is served for the project, so the metainfo names none: AppStream 1.0 warns of that, and
# earlier releases know no such check (as the metainfo_validate test does).
overrides=()
[ "$(appstreamcli --version | grep -o '[0-9][0-9]*\.[0-9]' | head -1 | cut -d. -f1)" -lt 1 ] ||
  overrides=(--override=url-homepage-missing=info)
appstreamcli validate --no-net "${overrides[@]}" "$ROOT/usr/share/metainfo/org.vellmora.Vellmora.metainfo.xml" >"$TMP/as" ||
  fail "appstreamcli: $(cat "$TMP/as")"
metainfoVersion=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$ROOT/usr/share/metainfo/org.vellmora.Vellmora.metainfo.xml" | head -1)
[ "$metainfoVersion" = "$(dpkg-deb -f "$DEB" Version)" ] ||
  fail "the metainfo's latest release ($metainfoVersion) is not the package's version"

# lintian: errors fail, everything else is listed.
lintian --tag-display-limit 0 --display-info "$DEB" >"$TMP/lintian" 2>&1 || true
sed 's/^/  lintian: /' "$TMP/lintian"
grep -q '^E: ' "$TMP/lintian" && fail "lintian reports errors"
echo "lintian: $(grep -c '^W: ' "$TMP/lintian" || true) warnings, no errors"

# run PREFIX: the programs start in a private desktop and answer over the bus.
run_smoke() {
  "$VELLMORA_ROOT/tests/harness/run-with-services" --x11 --timeout 60 -- bash -c '
    set -e
    export VELLMORA_LOG_STDERR=1 QT_LOGGING_RULES=app.info=true
    mkdir -p "$XDG_CONFIG_HOME/vellmora"
    echo "{\"vellmora_hasCompletedOnboarding\": true}" >"$XDG_CONFIG_HOME/vellmora/defaults.json"
    "$1/bin/vellmora" 2>"$XDG_RUNTIME_DIR/app.log" & app=$!
    for _ in $(seq 200); do grep -q "Launched [0-9-]* ms after start" "$XDG_RUNTIME_DIR/app.log" && break; sleep 0.05; done
    grep "Launched [0-9-]* ms after start" "$XDG_RUNTIME_DIR/app.log"
    [ "$("$1/bin/vellmoractl" status)" = false ]
    kill -TERM $app; wait $app' smoke "$1" || fail "the programs under $1 did not run"
}
run_smoke "$ROOT/usr"

if [ "${VELLMORA_PACKAGE_INSTALL:-0}" = 1 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  dpkg-query -W vellmora >/dev/null 2>&1 && fail "vellmora is installed already; not touching it"
  "${sudo[@]}" apt-get install -y -qq "$DEB" >/dev/null # dpkg -i, with the dependencies fetched
  run_smoke /usr
  "${sudo[@]}" dpkg --purge vellmora >/dev/null
  left=$(while read -r path; do if [ -e "$path" ] && [ ! -d "$path" ]; then echo "$path"; fi; done <"$TMP/contents")
  [ -z "$left" ] || fail "left behind after purge: $left"
  echo "installed, ran and purged cleanly"
fi
echo "check-package: OK"
