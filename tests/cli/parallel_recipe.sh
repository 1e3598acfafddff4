#!/usr/bin/env bash
# The README's recipe for spreading a batch with GNU parallel, run with
# local job slots: every source gets its output, every job's JSON lines end
# with its batch line, a broken source fails its job only, and the same
# line run again converts nothing.
# usage: parallel_recipe.sh PROGRAM_DIR WORK_DIR
set -euo pipefail
export PATH=$1:$PATH
work=$2
rm -rf "$work"
mkdir -p "$work/in" "$work/out"
for i in 1 2 3 4; do
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=2" \
    -f lavfi -i "sine=frequency=$((200 * i)):duration=2" -c:v mpeg4 -c:a libmp3lame "$work/in/clip$i.avi"
done
head -c 20000 /dev/urandom >"$work/in/broken.avi"
fail=0
check() { "$@" || { echo "FAIL: $*" >&2; fail=1; }; }

recipe() {
  parallel --will-cite -j2 --joblog "$work/jobs.log" \
    quintara-cli convert --json --skip-existing --profile 0 --out "$work/out" {} ::: "$work"/in/*.avi \
    >"$work/batch.json" 2>"$work/batch.err"
}
status=0
recipe || status=$?
check [ "$status" -eq 1 ]  # parallel counts the failed jobs: the broken source
for i in 1 2 3 4; do
  out=$work/out/clip${i}_avi_Output_1.mp4
  check grep -qF "{\"event\":\"done\",\"task\":1,\"file\":\"$work/in/clip$i.avi\",\"output\":\"$out\"" "$work/batch.json"
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out" || echo 0)
  check awk -v d="$duration" 'BEGIN { exit !(d > 1.8 && d < 2.2) }'
  codec=$(ffprobe -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 "$out" || true)
  check [ "$codec" = h264 ]
done
check [ "$(ls "$work/out" | wc -l)" -eq 4 ]
check grep -qF "{\"event\":\"failed\",\"file\":\"$work/in/broken.avi\",\"reason\":" "$work/batch.json"
# One batch line per job, the jobs' lines kept together.
check [ "$(grep -c '"event":"batch"' "$work/batch.json")" -eq 5 ]
check [ "$(grep -c '"exit":0}' "$work/batch.json")" -eq 4 ]
check [ "$(awk 'NR > 1 && $7 != 0' "$work/jobs.log" | wc -l)" -eq 1 ]
# Every line is one JSON object.
check python3 -c 'import json, sys; [json.loads(l) for l in open(sys.argv[1])]' "$work/batch.json"

# Run again: every output is there; only the broken source fails again.
recipe || true
check [ "$(grep -c '"event":"skipped"' "$work/batch.json")" -eq 4 ]
check [ "$(ls "$work/out" | wc -l)" -eq 4 ]
[ "$fail" -eq 0 ] || { cat "$work/batch.err" >&2; exit 1; }
rm -rf "$work"
