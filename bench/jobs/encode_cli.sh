#!/usr/bin/env bash
# The worked example's job (a 1280x720 25 fps 60 s H.264/AAC AVI to a
# 640x360 MP4 at 1500 kb/s) through "quintara-cli convert", which probes and
# builds the options itself, and through the ffmpeg tool with the option
# string "quintara-cli options" prints; then eight such tasks with --tasks 8
# against the ffmpeg tool run eight times one after the other. Prints CPU and
# wall time ratios (quintara-cli / ffmpeg).
# Usage: encode_cli.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
cli=$build/Quintara/quintara-cli
[ -x "$cli" ] || { echo "missing $cli"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../bench_source.sh"

. "$(dirname "$0")/../bench_program.sh"

opts=$("$q" options --profile 0 --out "$work" "$src" | sed -n 's/^output_options=//p')
echo "options: $opts"
# The ffmpeg tool spells the old strictness options per stream.
ffstring=${opts//-astrict /-strict:a }
ffstring=${ffstring//-vstrict /-strict:v }
eval "ffopts=($ffstring)"

TIMEFORMAT='%R %U %S'
measure() { { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | tail -1; }
ff_one() { ffmpeg -hide_banner -nostdin -loglevel error -y -i "$src" "${ffopts[@]}" "$1"; }
ff_eight() { for i in $(seq 0 7); do ff_one "$work/ff$i.mp4"; done; }
# Eight differently named sources: the task list takes a file once.
for i in $(seq 0 7); do ln -s "$src" "$work/src$i.avi"; done

mkdir -p "$work/q1" "$work/q8"
read -r qw qu qs < <(measure "$q" convert --profile 0 --out "$work/q1" --tasks 1 "$src")
read -r fw fu fs < <(measure ff_one "$work/ff.mp4")
read -r q8w q8u q8s < <(measure "$q" convert --profile 0 --out "$work/q8" --tasks 8 "$work"/src?.avi)
read -r f8w f8u f8s < <(measure ff_eight)
[ "$(ls "$work/q8" | wc -l)" -eq 8 ] || { echo "convert --tasks 8 wrote $(ls "$work/q8" | wc -l) files"; exit 1; }

sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a + b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
qc=$(sum "$qu" "$qs"); fc=$(sum "$fu" "$fs"); q8c=$(sum "$q8u" "$q8s"); f8c=$(sum "$f8u" "$f8s")
echo "one task: quintara-cli wall ${qw}s cpu ${qc}s; ffmpeg wall ${fw}s cpu ${fc}s;" \
     "cpu ratio $(ratio "$qc" "$fc"), wall ratio $(ratio "$qw" "$fw")"
echo "eight tasks: quintara-cli --tasks 8 wall ${q8w}s cpu ${q8c}s; ffmpeg eight in a row wall ${f8w}s cpu ${f8c}s;" \
     "cpu ratio $(ratio "$q8c" "$f8c"), wall ratio $(ratio "$q8w" "$f8w") ($(nproc) processors)"
