#!/usr/bin/env bash
# The player: seek latency (Seek to the picture reaching the window) over 20
# random targets in a 1080p H.264 file with a key frame every 2 s; then the
# CPU time of playing the 720p 60 s H.264/AAC source to its end in a window,
# against "ffplay -autoexit" on the same file under the same X display, and
# the audio/video drift at the end. Both players get SDL's disk audio driver,
# which plays in real time into /dev/null, so the audio clock is the master
# for both. Prints the figures as ratios to their goals.
# Usage: player.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/player_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
seek_src=$build/fixtures/bench_1080p_gop2.mp4
if [ ! -s "$seek_src" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 -b:v 6000k \
    "$seek_src.part.mp4"
  mv "$seek_src.part.mp4" "$seek_src"
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

line=$(QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$driver" seek "$seek_src" 20 2>/dev/null)
median=$(echo "$line" | awk '{ print $4 }')
echo "seek latency: $line; median ratio to 60 ms $(ratio "$median" 60) (goal <= 1.0; load average $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores)"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
cat > "$work/play.sh" <<SCRIPT
TIMEFORMAT='%U %S'
{ time "$driver" play "$src" > "$work/driver.out" 2>/dev/null; } 2> "$work/driver.time"
{ time ffplay -hide_banner -loglevel error -autoexit "$src" > /dev/null 2>&1; } 2> "$work/ffplay.time"
SCRIPT
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/play.sh"
cpu() { awk '{ printf "%.2f", $1 + $2 }' "$1"; }
qc=$(cpu "$work/driver.time"); fc=$(cpu "$work/ffplay.time")
drift=$(awk '/drift_ms/ { print $8 }' "$work/driver.out")
close_ms=$(awk '/close_ms/ { print $2 }' "$work/driver.out")
echo "playing 60 s of 720p: player cpu ${qc}s, ffplay cpu ${fc}s; cpu ratio $(ratio "$qc" "$fc") (goal <= 1.1)"
echo "  $(head -1 "$work/driver.out")"
abs=$(awk -v d="$drift" 'BEGIN { print (d < 0 ? -d : d) }')
echo "drift at the end ${drift} ms; ratio to 40 ms $(ratio "$abs" 40) (goal <= 1.0); closing took ${close_ms} ms"
