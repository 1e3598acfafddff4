#!/usr/bin/env bash
# One 1280x720 25 fps 60 s H.264/AAC AVI to 640x360 MP4 at 1500 kb/s through
# the engine (bench/encoder_driver) and through the ffmpeg tool with the same
# option string, as ratios of CPU and wall time (the medians of five rounds
# in turns); then eight such tasks with StartTask(8) against eight ffmpeg
# runs one after the other.
# Usage: encode.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/encoder_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
# The argument builder's string for this job; the ffmpeg tool spells the
# audio strictness "-strict:a".
opts=' -b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264 -aspect 1.77777777777778 -sn -vf "scale=640:360"'
ffopts=(-b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -strict:a experimental -c:v libx264 -aspect 1.77777777777778 -sn -vf scale=640:360)
TIMEFORMAT='%R %U %S'
measure() { { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | tail -1; }
ff_one() { ffmpeg -hide_banner -nostdin -loglevel error -y -i "$src" "${ffopts[@]}" "$1"; }
ff_eight() { for i in $(seq 0 7); do ff_one "$work/ff$i.mp4"; done; }
mkdir -p "$work/e1" "$work/e8"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# One task, five rounds taken in turns, so that the machine's load weighs
# on both sides alike; the ratios are the medians of the rounds'.
walls=() cpus=()
for round in 1 2 3 4 5; do
  rm -f "$work"/e1/* "$work/ff.mp4"
  read -r ew eu es < <(measure "$driver" 1 "$work/e1" "$src" "$opts")
  read -r fw fu fs < <(measure ff_one "$work/ff.mp4")
  ec=$(awk -v u="$eu" -v s="$es" 'BEGIN{print u+s}') fc=$(awk -v u="$fu" -v s="$fs" 'BEGIN{print u+s}')
  walls+=("$(ratio "$ew" "$fw")") cpus+=("$(ratio "$ec" "$fc")")
  echo "one task, round $round: engine wall ${ew}s cpu ${ec}s; ffmpeg wall ${fw}s cpu ${fc}s;" \
       "wall ratio ${walls[-1]}, cpu ratio ${cpus[-1]}"
done
echo "one task: cpu ratio $(median "${cpus[@]}") (goal <= 1.02), wall ratio $(median "${walls[@]}") (goal <= 0.75)," \
     "medians of five rounds"
read -r e8w e8u e8s < <(measure "$driver" 8 "$work/e8" "$src" "$opts")
read -r f8w f8u f8s < <(measure ff_eight)
echo "eight tasks: engine StartTask(8) wall ${e8w}s cpu $(awk -v u="$e8u" -v s="$e8s" 'BEGIN{print u+s}')s;" \
     "ffmpeg sequential wall ${f8w}s cpu $(awk -v u="$f8u" -v s="$f8s" 'BEGIN{print u+s}')s;" \
     "wall ratio $(ratio "$e8w" "$f8w") (goal <= 0.333 on 8+ cores, this machine has $(nproc))"
