#!/usr/bin/env bash
# Start-up and end cost: the first 2 s of the worked example's source
# (1280x720 25 fps H.264/AAC) through "quintara-cli convert --profile 0"
# against the ffmpeg tool with the option string "quintara-cli options"
# prints, whole processes, in turns. Prints the medians of eleven rounds and
# the wall and CPU ratios (quintara-cli / ffmpeg).
# Usage: short_cli.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
cli=$build/Quintara/quintara-cli
[ -x "$cli" ] || { echo "missing $cli"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../bench_source.sh"

. "$(dirname "$0")/../bench_program.sh"

# The source's first key frame starts it, so a copy cuts it cleanly.
short=$build/fixtures/bench_720p2.avi
[ -s "$short" ] || { ffmpeg -hide_banner -loglevel error -y -i "$src" -t 2 -c copy "$short.part.avi" &&
  mv "$short.part.avi" "$short"; }

opts=$("$q" options --profile 0 --out "$work" "$short" | sed -n 's/^output_options=//p')
echo "options: $opts"
# The ffmpeg tool spells the old strictness options per stream.
ffstring=${opts//-astrict /-strict:a }
ffstring=${ffstring//-vstrict /-strict:v }
eval "ffopts=($ffstring)"

mkdir -p "$work/q"
TIMEFORMAT='%R %U %S'
# Wall and CPU (user + system) seconds of one run; a run that fails stops
# the job and shows why.
measure() {
  local t
  t=$( { time "$@" >/dev/null 2>"$work/err"; } 2>&1 ) || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  echo "$t" | tail -1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}
q_one() { rm -f "$work"/q/*; "$q" convert --profile 0 --out "$work/q" --tasks 1 "$short"; }
ff_one() { ffmpeg -hide_banner -nostdin -loglevel error -y -i "$short" "${ffopts[@]}" "$work/ff.mp4"; }
q_one >/dev/null 2>&1
ff_one >/dev/null 2>&1
rounds=11
for _ in $(seq "$rounds"); do
  measure q_one >>"$work/q.times"
  measure ff_one >>"$work/ff.times"
done
[ "$(ls "$work/q" | wc -l)" -eq 1 ] || { echo "convert wrote $(ls "$work/q" | wc -l) files"; exit 1; }
median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
qw=$(median "$work/q.times" 1); qc=$(median "$work/q.times" 2)
fw=$(median "$work/ff.times" 1); fc=$(median "$work/ff.times" 2)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "short file (2 s), medians of $rounds: quintara-cli convert wall ${qw}s cpu ${qc}s;" \
     "ffmpeg wall ${fw}s cpu ${fc}s"
echo "short file: wall ratio $(ratio "$qw" "$fw") (goal <= 1.0), cpu ratio $(ratio "$qc" "$fc")" \
     "(load $(cut -d' ' -f1-3 /proc/loadavg))"
