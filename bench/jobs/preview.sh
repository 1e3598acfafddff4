#!/usr/bin/env bash
# The preview window: CPU time of playing 30 s of a 1080p H.264 file in it,
# against "ffplay -autoexit" on the same file under the same X display, and
# the pictures dropped for being late. Both players get SDL's disk audio
# driver (real time into /dev/null), so both run on the audio clock.
# Usage: preview.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/preview_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$build/fixtures/bench_1080p_30s.mp4
if [ ! -s "$src" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 \
    -f lavfi -i sine=frequency=440:duration=30 -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 6000k \
    -c:a aac -shortest "$src.part.mp4"
  mv "$src.part.mp4" "$src"
fi
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
cat > "$work/play.sh" <<SCRIPT
TIMEFORMAT='%U %S'
{ time "$driver" "$src" 30000000 > "$work/driver.out" 2>/dev/null; } 2> "$work/driver.time"
{ time ffplay -hide_banner -loglevel error -autoexit "$src" > /dev/null 2>&1; } 2> "$work/ffplay.time"
SCRIPT
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/play.sh"
cpu() { awk '{ printf "%.2f", $1 + $2 }' "$1"; }
qc=$(cpu "$work/driver.time"); fc=$(cpu "$work/ffplay.time")
echo "preview of 30 s 1080p: window cpu ${qc}s, ffplay cpu ${fc}s; ratio $(awk -v a="$qc" -v b="$fc" 'BEGIN { printf "%.3f", a / b }') (goal <= 1.1)"
echo "  $(cat "$work/driver.out") (goal: late 0)"
