#!/usr/bin/env bash
# Two launches of the built program: the second exits at once and leaves the
# first running; a copy in another folder exits silently too.
set -euo pipefail
program=${1:?program folder}
work=$(mktemp -d)
trap 'kill "$first" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$program" "$work/a"
cp -r "$program" "$work/b"

"$work/a/quintara" >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/Belmire Orvane.socket" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/Belmire Orvane.socket" ] || { echo "first instance never listened"; cat "$work/first.log"; exit 1; }

for copy in a b; do
  start=$(date +%s%N)
  timeout 10 "$work/$copy/quintara" || { echo "second launch from $copy did not exit cleanly"; exit 1; }
  echo "second launch from $copy exited after $(( ($(date +%s%N) - start) / 1000000 )) ms"
done
kill -0 "$first" || { echo "the first instance died"; exit 1; }
echo "ok"
