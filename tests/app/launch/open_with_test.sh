#!/usr/bin/env bash
# "Open with": files given to the program land in its list, and files given
# to a second launch are handed to the running one. The list the program
# keeps on disk shows what it holds.
set -euo pipefail
program=${1:?program folder}
work=$(mktemp -d)
trap 'kill -9 "$first" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$program" "$work/q"
ffmpeg -v error -f lavfi -i testsrc2=s=160x120:r=10 -t 1 -pix_fmt yuv420p "$work/first clip.mp4"
ffmpeg -v error -f lavfi -i testsrc2=s=160x120:r=10 -t 1 -pix_fmt yuv420p "$work/second.mkv"

listed() { grep -qF "\"SourcePath\": \"$1\"" "$work/q/TaskList.json" 2>/dev/null; }
wait_listed() {
  for _ in $(seq 150); do listed "$1" && return 0; sleep 0.1; done
  echo "never listed: $1"; cat "$work/first.log"; exit 1
}

(cd "$work" && exec "$work/q/quintara" "first clip.mp4") >"$work/first.log" 2>&1 &
first=$!
wait_listed "$work/first clip.mp4"
timeout 10 "$work/q/quintara" "$work/second.mkv" || { echo "the second launch did not exit cleanly"; exit 1; }
wait_listed "$work/second.mkv"
kill -0 "$first" || { echo "the first instance died"; exit 1; }
echo "ok"
