#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The running application's budgets: launch to "status item ready", resident memory after 60 s idle,
# and wake-ups during 60 s idle (no session, no rule, popover closed).
#
#   bash bench/app-budgets.sh [BUILD_DIR]        (default: build-rel, else build)
#
# It runs the real vellmora under tests/harness/run-with-services: private system and session buses
# with the dbusmock logind, UPower and notification server and our panel watcher, on Xvfb with openbox.
# Wake-ups are counted with perf (the entries into the poll and epoll wait calls of every thread, and
# the scheduler's context switches); without perf, from the context-switch counters in /proc.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LAUNCHES=${LAUNCHES:-10}
IDLE_SECONDS=${IDLE_SECONDS:-60}
SETTLE_SECONDS=${SETTLE_SECONDS:-6}

if [ "${1:-}" != "--inside" ]; then
  BUILD=${1:-}
  if [ -z "$BUILD" ]; then
    if [ -x "$ROOT/build-rel/src/vellmora" ]; then BUILD=$ROOT/build-rel; else BUILD=$ROOT/build; fi
  fi
  BUILD=$(cd "$BUILD" && pwd)
  [ -x "$BUILD/src/vellmora" ] || { echo "no $BUILD/src/vellmora: build first" >&2; exit 1; }
  if ! command -v perf >/dev/null; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends linux-perf >/dev/null 2>&1 || true
  fi
  exec "$ROOT/tests/harness/run-with-services" --x11 --timeout $((IDLE_SECONDS + 180)) -- \
    bash "${BASH_SOURCE[0]}" --inside "$BUILD"
fi

BUILD=$2
APP=$BUILD/src/vellmora
TMP=$(mktemp -d)
MOCKS=()
cleanup() {
  for pid in "${MOCKS[@]}"; do kill "$pid" 2>/dev/null || true; done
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

export QT_LOGGING_RULES="app.info=true"

launch() { # starts the app; leaves its pid in APP_PID and the launch line's milliseconds in LAUNCH_MS
  local log=$TMP/launch.log
  : >"$log"
  "$APP" >/dev/null 2>"$log" &
  APP_PID=$!
  for _ in $(seq 250); do
    grep -q "status item ready" "$log" && break
    sleep 0.02
  done
  LAUNCH_MS=$(sed -n 's/.*status item ready \(-\?[0-9]\+\) ms after start.*/\1/p' "$log")
  [ -n "$LAUNCH_MS" ] || { echo "no launch line:" >&2; cat "$log" >&2; exit 1; }
}

stop_app() {
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
}

times=()
for _ in $(seq "$LAUNCHES"); do
  launch
  times+=("$LAUNCH_MS")
  stop_app
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(printf '%s\n' "$sorted" | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
echo "launch to status item ready: median ${median} ms over ${LAUNCHES} launches (all: $(echo $sorted))"

launch
sleep "$SETTLE_SECONDS"

switches() { # voluntary + involuntary context switches of every thread
  cat /proc/"$APP_PID"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}
threads=$(ls /proc/"$APP_PID"/task | wc -l)
before=$(switches)
if command -v perf >/dev/null && perf stat -e 'syscalls:sys_enter_ppoll' -- true >/dev/null 2>&1; then
  events=syscalls:sys_enter_poll,syscalls:sys_enter_ppoll,syscalls:sys_enter_epoll_wait
  events+=,syscalls:sys_enter_epoll_pwait,syscalls:sys_enter_select,syscalls:sys_enter_pselect6,context-switches
  perf stat -x, -e "$events" -p "$APP_PID" -- sleep "$IDLE_SECONDS" 2>"$TMP/perf.csv"
  waits=$(awk -F, '$3 ~ /sys_enter/ {s += $1} END {print s + 0}' "$TMP/perf.csv")
  perfSwitches=$(awk -F, '$3 == "context-switches" {print $1 + 0}' "$TMP/perf.csv")
  echo "wake-ups in ${IDLE_SECONDS} s idle (perf, ${threads} threads): ${waits} wait calls entered, ${perfSwitches} context switches"
else
  sleep "$IDLE_SECONDS"
  echo "wake-ups in ${IDLE_SECONDS} s idle: perf unavailable"
fi
after=$(switches)
echo "context switches in ${IDLE_SECONDS} s idle (/proc/PID/task/*/status): $((after - before))"
rss=$(awk '/^VmRSS/ {print $2}' /proc/"$APP_PID"/status)
echo "resident memory after $((SETTLE_SECONDS + IDLE_SECONDS)) s: $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB (VmRSS ${rss} kB)"
stop_app
