#!/usr/bin/env bash
# A 200 MB download from a loopback server: the program's transfer thread
# against curl -o of the same address, wall time and CPU time (user + system)
# of each, best of three. Usage: download.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
driver=$build/bench/download_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed: skipped"; exit 0; }
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT
mkdir "$work/www"
head -c 209715200 /dev/urandom > "$work/www/big.bin"
size=$(stat -c %s "$work/www/big.bin")
"$driver" serve "$work/www" > "$work/port" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
url="http://127.0.0.1:$(cat "$work/port")/big.bin"
# One run: prints "wall cpu".
run() {
  /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/t"
}
best() {  # best wall and best CPU of three
  for _ in 1 2 3; do run "$@"; done | sort -n | awk 'NR == 1 { w = $1 } { c = (NR == 1 || $2 < c) ? $2 : c } END { print w, c }'
}
ours=$(best "$driver" get "$url" "$work/ours.bin" "$size")
cmp -s "$work/www/big.bin" "$work/ours.bin" || { echo "the downloaded file differs"; exit 1; }
theirs=$(best curl -s -o "$work/curl.bin" "$url")
echo "$ours $theirs" | awk -v mb="$((size / 1048576))" '{
  printf "quintara: %d MB in %.3f s (%.0f MB/s), CPU %.3f s\n", mb, $1, mb / $1, $2;
  printf "curl -o:  %d MB in %.3f s (%.0f MB/s), CPU %.3f s\n", mb, $3, mb / $3, $4;
  printf "throughput ratio (quintara / curl): %.2f (goal: at least 0.8)\n", $3 / $1;
  printf "CPU ratio (quintara / curl): %.2f (goal: at most 1.5)\n", ($4 > 0 ? $2 / $4 : 0);
}'
