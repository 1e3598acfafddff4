#!/usr/bin/env bash
# Stream copy and the frame-hook path, side by side in one run:
#  - the 720p 60 s source remuxed to Matroska by the engine (-c:v copy
#    -c:a copy) against "ffmpeg -c copy", wall time (goal <= 1.0);
#  - one quintara-cli probe process on that file against one ffprobe
#    process (goal <= 1.0);
#  - eight tasks at once (StartTask(8)) whose output hook turns every frame
#    gray against the same eight without a hook, wall time (goal <= 1.15).
# Usage: copy_hooks.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/encoder_driver
cli=$build/Quintara/quintara-cli
[ -x "$driver" ] && [ -x "$cli" ] || { echo "missing $driver or $cli"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
TIMEFORMAT='%R'
# A run that fails would time nothing: the job stops and shows why.
wall() {
  local t
  t=$( { time "$@" >/dev/null 2>"$work/err"; } 2>&1 ) || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  echo "$t" | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# The two sides of a job run in turns, the best of nine each, so that
# the machine's load weighs on both alike. Arguments: the names of two
# arrays holding the commands; prints both times.
duel() {
  local -n first=$1 second=$2
  local a="" b="" t
  for _ in 1 2 3 4 5 6 7 8 9; do
    t=$(wall "${first[@]}")
    a=$(awk -v t="$t" -v a="$a" 'BEGIN { print (a == "" || t < a) ? t : a }')
    t=$(wall "${second[@]}")
    b=$(awk -v t="$t" -v b="$b" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$a $b"
}
mkdir -p "$work/copy" "$work/plain" "$work/gray"

# The AVI's H.264 packets carry no presentation times, which Matroska needs
# (the ffmpeg tool refuses that copy too): the copy reads an MP4 of the same
# streams.
copy_src=$build/fixtures/bench_720p60.mp4
[ -s "$copy_src" ] || { ffmpeg -hide_banner -loglevel error -y -fflags +genpts -i "$src" -c copy "$copy_src.part.mp4" &&
  mv "$copy_src.part.mp4" "$copy_src"; }
engine_copy=("$driver" 1 "$work/copy" "$copy_src" " -c:v copy -c:a copy" .mkv)
ffmpeg_copy=(ffmpeg -hide_banner -nostdin -loglevel error -y -i "$copy_src" -c copy "$work/ff.mkv")
times=$(duel engine_copy ffmpeg_copy)
read -r ec fc <<<"$times"
echo "stream copy: engine ${ec}s, ffmpeg -c copy ${fc}s, wall ratio $(ratio "$ec" "$fc") (goal <= 1.0)"

engine_probe=("$cli" probe "$src")
ffprobe_probe=(ffprobe -v quiet -show_format -show_streams "$src")
times=$(duel engine_probe ffprobe_probe)
read -r ep fp <<<"$times"
echo "probe of one file: quintara-cli probe ${ep}s, ffprobe ${fp}s, wall ratio $(ratio "$ep" "$fp") (goal <= 1.0)"

opts=' -b:v 1500k -c:v libx264 -an -t 20 -vf "scale=640:360"'
plain_tasks=("$driver" 8 "$work/plain" "$src" "$opts" .mp4)
gray_tasks=("$driver" 8 "$work/gray" "$src" "$opts" .mp4 gray)
times=$(duel plain_tasks gray_tasks)
read -r plain gray <<<"$times"
echo "eight tasks, 20 s each: without hook ${plain}s, with the gray output hook ${gray}s," \
     "wall ratio $(ratio "$gray" "$plain") (goal <= 1.15)"
