#!/usr/bin/env bash
# A merge of three identical 60 s 1280x720 H.264/AAC MP4 files, which
# "quintara-cli merge" joins without converting them, against the ffmpeg
# tool's "-f concat -c copy" on the same files. Five rounds taken in
# turns; prints the medians and the wall time ratio (quintara-cli / ffmpeg).
# Usage: merge_copy.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
cli=$build/Quintara/quintara-cli
[ -x "$cli" ] || { echo "missing $cli"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shipped catalogue: its first profile (MP4 H.264/AAC) keeps the source's
# codecs, size, rate and bit rates, so each file on its own would be copied.
prog=$work/prog
mkdir -p "$prog/OutputVideo"
cp "$cli" "$cli-read" "$cli-engine" "$build/Quintara/format.dat" "$prog/"
q=$prog/quintara-cli

ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=60 \
  -f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset veryfast -b:v 2500k -c:a aac -b:a 128k \
  -shortest "$work/a.mp4"
cp "$work/a.mp4" "$work/b.mp4"
cp "$work/a.mp4" "$work/c.mp4"
printf "file '%s'\n" "$work/a.mp4" "$work/b.mp4" "$work/c.mp4" > "$work/list.txt"

TIMEFORMAT='%R'
measure() { { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | tail -1; }
q_merge() { rm -rf "$work/q"; "$q" merge --profile 0 --out "$work/q" "$work/a.mp4" "$work/b.mp4" "$work/c.mp4"; }
ff_concat() { ffmpeg -hide_banner -nostdin -loglevel error -y -f concat -safe 0 -i "$work/list.txt" -c copy "$work/ff.mp4"; }
qs=() fs=()
for round in 1 2 3 4 5; do
  qs+=("$(measure q_merge)")
  fs+=("$(measure ff_concat)")
done
[ -f "$work/q/Merge Item 1.mp4" ] || { echo "merge wrote no file"; cat "$work/err"; exit 1; }
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
qw=$(median "${qs[@]}") fw=$(median "${fs[@]}")
qd=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/q/Merge Item 1.mp4")
echo "copy join of 3 x 60 s 720p: quintara-cli merge wall ${qw}s (output ${qd}s); ffmpeg concat copy wall ${fw}s;" \
     "wall ratio $(awk -v a="$qw" -v b="$fw" 'BEGIN { printf "%.3f", a / b }') (goal <= 1.2)"
