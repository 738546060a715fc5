#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The running application's budgets beside the floor of its stack (a bare Qt tray icon, bench/floor),
# both measured in the same run and the same private desktop, so the ratio is what counts:
# launch milliseconds, resident memory and context switches during an idle window after a settle,
# and the popover's first frame.
#
#   bash bench/app-budgets.sh [BUILD_DIR]        (default: build-bench, configured Release here)
#
# Both programs run under tests/harness/run-with-services: private system and session buses with the
# dbusmock logind, UPower and notification server and our panel watcher, on Xvfb with openbox.
# Vellmora runs with its walkthrough completed, no rule and no session, and the popover closed.
# Context switches are counted with perf over every thread; without perf, from /proc alone.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LAUNCHES=${LAUNCHES:-10}
IDLE_SECONDS=${IDLE_SECONDS:-60}
SETTLE_SECONDS=${SETTLE_SECONDS:-10}
FRAMES=${FRAMES:-5}

if [ "${1:-}" != "--inside" ]; then
  BUILD=${1:-$ROOT/build-bench}
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$BUILD" --parallel "${JOBS:-$(nproc)}" --target vellmora floor-tray PopoverBench >/dev/null
  BUILD=$(cd "$BUILD" && pwd)
  if ! command -v perf >/dev/null; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends linux-perf >/dev/null 2>&1 || true
  fi
  exec "$ROOT/tests/harness/run-with-services" --x11 --timeout $((IDLE_SECONDS + SETTLE_SECONDS + 300)) -- \
    bash "${BASH_SOURCE[0]}" --inside "$BUILD"
fi

BUILD=$2
APP=$BUILD/src/vellmora
FLOOR=$BUILD/bench/floor/floor-tray
TMP=$(mktemp -d)
MOCKS=()
RUNNING=()
cleanup() {
  for pid in "${RUNNING[@]}" "${MOCKS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT

mock() { # bus template
  /usr/bin/python3 -m dbusmock "$1" --template "$2" >/dev/null 2>&1 &
  MOCKS+=($!)
}
mock --system logind
mock --system upower
mock --session notification_daemon
mock --session "$ROOT/tests/harness/templates/status_notifier_watcher.py"
for name in org.freedesktop.login1:--system org.freedesktop.UPower:--system \
            org.freedesktop.Notifications:--session org.kde.StatusNotifierWatcher:--session; do
  for _ in $(seq 100); do
    gdbus call "${name#*:}" -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.NameHasOwner "${name%%:*}" 2>/dev/null | grep -q true && break
    sleep 0.05
  done
done

# The everyday start: the walkthrough is behind, so no window opens.
mkdir -p "$XDG_CONFIG_HOME/vellmora"
echo '{"vellmora_hasCompletedOnboarding": true}' >"$XDG_CONFIG_HOME/vellmora/defaults.json"
export QT_LOGGING_RULES="app.info=true"

# start NAME PROGRAM PATTERN: runs PROGRAM, waits for its launch line; leaves PID and MS.
start() {
  local log=$TMP/$1.log
  : >"$log"
  "$2" >/dev/null 2>"$log" &
  PID=$!
  RUNNING+=("$PID")
  for _ in $(seq 500); do
    grep -q "$3" "$log" && break
    sleep 0.02
  done
  MS=$(sed -n "s/.*$3 \(-\?[0-9]\+\) ms after start.*/\1/p" "$log")
  [ -n "$MS" ] || { echo "no launch line from $2:" >&2; cat "$log" >&2; exit 1; }
}

stop() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

launches() { # NAME PROGRAM PATTERN: the median of LAUNCHES launches
  local all=()
  for _ in $(seq "$LAUNCHES"); do
    start "$1" "$2" "$3"
    all+=("$MS")
    stop "$PID"
  done
  echo "$1 launches (ms): ${all[*]}" >&2
  printf '%s\n' "${all[@]}" | median
}

switches() { # voluntary + involuntary context switches of every thread of PID
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}

rss() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f×", a / b; else print "-"}'; }

floorLaunch=$(launches floor "$FLOOR" "tray icon shown")
appLaunch=$(launches vellmora "$APP" "Launched [0-9-]* ms after start")

# Both side by side for the idle window.
start floor "$FLOOR" "tray icon shown"
floorPid=$PID
start vellmora "$APP" "Launched [0-9-]* ms after start"
appPid=$PID
sleep "$SETTLE_SECONDS"
floorBefore=$(switches "$floorPid")
appBefore=$(switches "$appPid")
usePerf=0
if command -v perf >/dev/null && perf stat -e context-switches -- true >/dev/null 2>&1; then usePerf=1; fi
if [ $usePerf = 1 ]; then
  perf stat -x, -e context-switches -p "$floorPid" -- sleep "$IDLE_SECONDS" 2>"$TMP/floor.perf" &
  perfFloor=$!
  perf stat -x, -e context-switches -p "$appPid" -- sleep "$IDLE_SECONDS" 2>"$TMP/app.perf"
  wait "$perfFloor"
else
  sleep "$IDLE_SECONDS"
fi
floorSwitches=$(($(switches "$floorPid") - floorBefore))
appSwitches=$(($(switches "$appPid") - appBefore))
perfOf() { awk -F, '$3 == "context-switches" {print $1 + 0}' "$1"; }
if [ $usePerf = 1 ]; then
  floorSwitches="$floorSwitches (perf $(perfOf "$TMP/floor.perf"))"
  appSwitches="$appSwitches (perf $(perfOf "$TMP/app.perf"))"
fi
floorRss=$(rss "$floorPid")
appRss=$(rss "$appPid")
floorThreads=$(ls /proc/"$floorPid"/task | wc -l)
appThreads=$(ls /proc/"$appPid"/task | wc -l)
stop "$appPid"
stop "$floorPid"

# The popover from nothing to its first frame, in a fresh process each time (fonts and icons cold).
frames=()
for _ in $(seq "$FRAMES"); do
  frames+=("$(QT_QPA_PLATFORM=offscreen "$BUILD/bench/PopoverBench" --benchmark_filter=Cold \
    --benchmark_format=csv 2>/dev/null | awk -F, '/Cold/ {printf "%.1f", $3}')")
done
echo "popover first frames (ms): ${frames[*]}" >&2
frame=$(printf '%s\n' "${frames[@]}" | median)

mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }
printf '\n%-44s %-16s %-22s %s\n' "after a ${SETTLE_SECONDS} s settle" floor vellmora ratio
printf '%-44s %-16s %-22s %s\n' "resident memory (VmRSS)" "$(mb "$floorRss")" "$(mb "$appRss")" "$(ratio "$appRss" "$floorRss")"
printf '%-44s %-16s %-22s\n' "context switches in ${IDLE_SECONDS} s idle, all threads" "$floorSwitches" "$appSwitches"
printf '%-44s %-16s %-22s\n' "threads" "$floorThreads" "$appThreads"
printf '%-44s %-16s %-22s %s\n' "launch, median of ${LAUNCHES} (ms)" "$floorLaunch" "$appLaunch" "$(ratio "$appLaunch" "$floorLaunch")"
printf '%-44s %-16s %-22s\n' "popover first frame, median of ${FRAMES} (ms)" "-" "$frame"
