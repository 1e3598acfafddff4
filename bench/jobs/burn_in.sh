#!/usr/bin/env bash
# The cost of burning a subtitle in: the 1280x720 25 fps 60 s benchmark
# source through "quintara-cli convert" with the worked example's profile
# (640x360 MP4, re-encoded either way), with and without
# "--subtitle" (an SRT with a two-line cue due 90 % of the time), three
# times each, alternating. Prints the median CPU times and their ratio.
# Usage: burn_in.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
cli=$build/Quintara/quintara-cli
[ -x "$cli" ] || { echo "missing $cli"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
. "$(dirname "$0")/../bench_program.sh"

for i in $(seq 0 59); do
  printf '%d\n00:00:%02d,000 --> 00:00:%02d,900\nSubtitle number %d of the benchmark\nand its second line\n\n' \
    $((i + 1)) "$i" "$i" "$i"
done > "$work/cues.srt"

TIMEFORMAT='%U %S'
cpu() { { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | tail -1 | awk '{ print $1 + $2 }'; }
plain=() burnt=()
for r in 1 2 3; do
  rm -rf "$work/o"; mkdir -p "$work/o"
  plain+=("$(cpu "$q" convert --profile 0 --tasks 1 --out "$work/o" "$src")")
  rm -rf "$work/o"; mkdir -p "$work/o"
  burnt+=("$(cpu "$q" convert --profile 0 --tasks 1 --out "$work/o" --subtitle "$work/cues.srt" "$src")")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
p=$(median "${plain[@]}") b=$(median "${burnt[@]}")
echo "without subtitle: cpu ${p}s (runs: ${plain[*]})"
echo "with subtitle:    cpu ${b}s (runs: ${burnt[*]})"
echo "burn-in cpu ratio $(awk -v a="$b" -v b="$p" 'BEGIN { printf "%.3f", a / b }')"
