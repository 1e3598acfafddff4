#!/usr/bin/env bash
# A 200 MB download from a loopback server: the program's transfer thread
# against curl -o of the same address, wall time and CPU time (user + system)
# of each whole process, best of five. The file is a video (random-noise
# frames in Matroska), so the probe on finish does what it does for a real
# download; every run starts without its output file. Usage: download.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/download_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed: skipped"; exit 0; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed: skipped"; exit 0; }
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT
mkdir "$work/www"
ffmpeg -loglevel error -f rawvideo -pix_fmt gray -video_size 1024x1024 -framerate 25 -i /dev/urandom \
  -frames:v 200 -c:v copy "$work/www/big.mkv"
size=$(stat -c %s "$work/www/big.mkv")
"$driver" serve "$work/www" > "$work/port" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
url="http://127.0.0.1:$(cat "$work/port")/big.mkv"
# One run: prints "wall cpu".
run() {
  rm -f "$work/ours.mkv" "$work/curl.mkv"
  /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/t"
}
best() {  # best wall and best CPU of five
  for _ in 1 2 3 4 5; do run "$@"; done | sort -n | awk 'NR == 1 { w = $1 } { c = (NR == 1 || $2 < c) ? $2 : c } END { print w, c }'
}
ours=$(best "$driver" get "$url" "$work/ours.mkv" "$size")
theirs=$(best curl -s -o "$work/curl.mkv" "$url")
"$driver" get "$url" "$work/ours.mkv" "$size" 2>/dev/null
cmp -s "$work/www/big.mkv" "$work/ours.mkv" || { echo "the downloaded file differs"; exit 1; }
echo "$ours $theirs" | awk -v mb="$((size / 1048576))" '{
  printf "quintara: %d MB in %.3f s (%.0f MB/s), CPU %.3f s\n", mb, $1, mb / $1, $2;
  printf "curl -o:  %d MB in %.3f s (%.0f MB/s), CPU %.3f s\n", mb, $3, mb / $3, $4;
  printf "throughput ratio (quintara / curl): %.2f (goal: at least 0.8)\n", $3 / $1;
  printf "CPU ratio (quintara / curl): %.2f (goal: at most 1.5)\n", ($4 > 0 ? $2 / $4 : 0);
}'
