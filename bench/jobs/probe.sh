#!/usr/bin/env bash
# Probing 50 files: one quintara-cli probe run (open, probe, thumbnail for
# every file) against 50 ffprobe -show_format -show_streams runs on the same
# files, both whole processes. Usage: probe.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
fixtures=$build/fixtures
cli=$build/Quintara/quintara-cli
[ -x "$cli" ] || { echo "missing $cli"; exit 1; }
bash "$(dirname "$0")/../../tests/fixtures/make_fixtures.sh" "$fixtures" >/dev/null
# 50 distinct paths (links), so that no duplicate is skipped.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kinds=(av.mp4 av.avi wide.mkv audio.mp3 audio.wav video_only.mp4 two_audio.mkv subs.mkv unknown.h264 halves.mkv)
files=()
for i in $(seq 0 49); do
  k=${kinds[$((i % ${#kinds[@]}))]}
  ln -s "$fixtures/$k" "$work/$i-$k"
  files+=("$work/$i-$k")
done
now() { date +%s.%N; }
# A warm-up of each, then the timed runs.
"$cli" probe "${files[@]:0:5}" >/dev/null
for f in "${files[@]:0:5}"; do ffprobe -v quiet -show_format -show_streams "$f" >/dev/null; done
t0=$(now)
"$cli" probe "${files[@]}" >"$work/out.json"
t1=$(now)
for f in "${files[@]}"; do ffprobe -v quiet -show_format -show_streams "$f" >/dev/null; done
t2=$(now)
# The same one file per process, as ffprobe runs.
for f in "${files[@]}"; do "$cli" probe "$f" >/dev/null; done
t3=$(now)
accepted=$(grep -c '"accepted":true' "$work/out.json" || true)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v n="${#files[@]}" -v ok="$accepted" 'BEGIN {
  q = b - a; f = c - b;
  printf "quintara-cli probe: %d files (%d accepted) in %.3f s, %.2f ms per file\n", n, ok, q, q * 1000 / n;
  printf "ffprobe:            %d runs in %.3f s, %.2f ms per file\n", n, f, f * 1000 / n;
  p = d - c;
  printf "quintara-cli probe: %d runs of one file in %.3f s, %.2f ms per file\n", n, p, p * 1000 / n;
  printf "ratio (quintara / ffprobe), one process for all: %.2f (goal: at most 2)\n", q / f;
  printf "ratio (quintara / ffprobe), one process per file: %.2f\n", p / f;
}'
