#!/usr/bin/env bash
# SIGTERM ends the program within a few seconds, both while the splash shows
# and once the main window runs (SDL must not swallow the signal).
set -euo pipefail
program=${1:?program folder}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
cp -r "$program" "$work/q"

for wait in 1 5; do
  export XDG_RUNTIME_DIR=$work/runtime$wait
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  "$work/q/quintara" >"$work/log" 2>&1 &
  pid=$!
  sleep "$wait"
  kill -0 "$pid" || { echo "ended by itself"; cat "$work/log"; exit 1; }
  kill -TERM "$pid"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "still running 5 s after SIGTERM (sent after $wait s)"; exit 1; fi
  wait "$pid" || true
  echo "ended after SIGTERM sent after $wait s"
done
pid=
