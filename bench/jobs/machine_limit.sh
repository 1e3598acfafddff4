#!/usr/bin/env bash
# How close one run comes to the machine's limit, side by side with the
# ffmpeg tool in one run:
#  - stream copy of a 180 s 1080p H.264/AAC MP4 to Matroska against
#    "ffmpeg -c copy" (goal <= 1.0 wall);
#  - the worked example (1280x720 25 fps 60 s AVI to 640x360 x264 1500k,
#    AAC 128k 44.1 kHz) as one task: wall and CPU against the tool, and wall
#    divided by (CPU / usable processors), the ideal being 1 (goal <= 1.15).
#    Beside it, the same figure for x264 alone encoding the already scaled
#    pictures from memory: the most one x264 encode of that size can use;
#  - under "taskset -c 0-3", eight such tasks at once against eight ffmpeg
#    runs started by "xargs -P8" (goal <= 1.0 wall), with the thread count
#    x264 reports for each task.
# Each side's output is removed before its run, so that both write new
# files. Medians of interleaved rounds; the load average is printed.
# Usage: machine_limit.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-5}
driver=$build/bench/encoder_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
copy_src=$build/fixtures/bench_1080p180.mp4
if [ ! -s "$copy_src" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=180 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=180 -ac 2 -c:v libx264 -preset veryfast \
    -pix_fmt yuv420p -b:v 8000k -c:a aac -b:a 128k -shortest "$copy_src.part.mp4"
  mv "$copy_src.part.mp4" "$copy_src"
fi
TIMEFORMAT='%R %U %S'
# A run that fails would time nothing: the job stops and shows why.
measure() {
  local t
  t=$( { time "$@" >/dev/null 2>"$work/err"; } 2>&1 ) || { echo "failed: $*" >&2; tail -5 "$work/err" >&2; exit 1; }
  echo "$t" | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu() { awk -v u="$1" -v s="$2" 'BEGIN { print u + s }'; }
# wall / (cpu / processors)
to_ideal() { awk -v w="$1" -v c="$2" -v n="$3" 'BEGIN { printf "%.3f", w / (c / n) }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
fresh() { rm -rf "$work/out" && mkdir -p "$work/out"; }

echo "== stream copy, 180 s 1080p, $(nproc) processors; load $(load)"
engine_copy() { fresh && "$driver" 1 "$work/out" "$copy_src" " -c:v copy -c:a copy" .mkv; }
ffmpeg_copy() { fresh && ffmpeg -hide_banner -nostdin -loglevel error -y -i "$copy_src" -c copy "$work/out/ff.mkv"; }
ew=() fw=()
for _ in $(seq 1 $((2 * rounds))); do
  read -r w _ _ < <(measure engine_copy) && ew+=("$w")
  read -r w _ _ < <(measure ffmpeg_copy) && fw+=("$w")
done
e=$(median "${ew[@]}") f=$(median "${fw[@]}")
echo "stream copy: engine ${e}s, ffmpeg -c copy ${f}s, wall ratio $(ratio "$e" "$f") (goal <= 1.0)," \
     "medians of $((2 * rounds)); load $(load)"

# The argument builder's string for the worked example; the ffmpeg tool
# spells the audio strictness "-strict:a".
opts=' -b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264 -aspect 1.77777777777778 -sn -vf "scale=640:360"'
ffopts=(-b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -strict:a experimental -c:v libx264
        -aspect 1.77777777777778 -sn -vf scale=640:360)
ff_one() { ffmpeg -hide_banner -nostdin -loglevel error -y -i "$src" "${ffopts[@]}" "$1"; }
raw=$work/scaled.yuv
ffmpeg -hide_banner -loglevel error -y -i "$src" -vf scale=640:360 -pix_fmt yuv420p -f rawvideo "$raw"
x264_alone() { ffmpeg -hide_banner -nostdin -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 640x360 -r 25 \
  -i "$raw" -c:v libx264 -b:v 1500k "$work/out/alone.mp4"; }
n=$(nproc)
echo "== the worked example, one task, $n processors; load $(load)"
walls=() cpus=() ideal=() ffideal=() alone=()
for round in $(seq 1 "$rounds"); do
  fresh
  read -r ew eu es < <(measure "$driver" 1 "$work/out" "$src" "$opts")
  read -r fw fu fs < <(measure ff_one "$work/out/ff.mp4")
  read -r aw au as < <(measure x264_alone)
  ec=$(cpu "$eu" "$es") fc=$(cpu "$fu" "$fs")
  walls+=("$(ratio "$ew" "$fw")") cpus+=("$(ratio "$ec" "$fc")")
  ideal+=("$(to_ideal "$ew" "$ec" "$n")") ffideal+=("$(to_ideal "$fw" "$fc" "$n")")
  alone+=("$(to_ideal "$aw" "$(cpu "$au" "$as")" "$n")")
  echo "round $round: engine wall ${ew}s cpu ${ec}s (${ideal[-1]} of its ideal); ffmpeg wall ${fw}s cpu ${fc}s" \
       "(${ffideal[-1]}); x264 alone on the scaled pictures wall ${aw}s (${alone[-1]}); load $(load)"
done
echo "one task: wall / (cpu / $n processors) $(median "${ideal[@]}") (goal <= 1.15; ffmpeg $(median "${ffideal[@]}")," \
     "x264 alone $(median "${alone[@]}")), wall ratio to ffmpeg $(median "${walls[@]}")," \
     "cpu ratio $(median "${cpus[@]}") (goal <= 1.02)"

echo "== eight tasks at once under taskset -c 0-3; load $(load)"
if [ "$(nproc --all)" -lt 4 ]; then
  echo "eight tasks: skipped, fewer than 4 processors"
  exit 0
fi
engine_eight() { fresh && taskset -c 0-3 "$driver" 8 "$work/out" "$src" "$opts"; }
xargs_eight() {
  fresh && seq 0 7 | taskset -c 0-3 xargs -P8 -I{} ffmpeg -hide_banner -nostdin -loglevel error -y -i "$src" \
    "${ffopts[@]}" "$work/out/ff{}.mp4"
}
walls=()
for round in $(seq 1 "$rounds"); do
  read -r ew _ _ < <(measure engine_eight)
  threads=$(grep -o ' threads=[0-9]*' "$work/err" | sort | uniq -c | awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " }')
  read -r xw _ _ < <(measure xargs_eight)
  walls+=("$(ratio "$ew" "$xw")")
  echo "round $round: engine wall ${ew}s (x264 per task:${threads:- none reported}), xargs -P8 ffmpeg wall ${xw}s;" \
       "load $(load)"
done
echo "eight tasks on 4 processors: wall ratio to xargs -P8 $(median "${walls[@]}") (goal <= 1.0)"
