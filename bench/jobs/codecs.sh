#!/usr/bin/env bash
# The newer encoders on the worked example's source (1280x720 25 fps 60 s
# H.264/AAC AVI), converted at the same size.
# 1. H.265, SVT-AV1 and VP9 at their standard quality through the engine
#    (bench/encoder_driver) and through the ffmpeg tool with the argument
#    builder's option string, in turns: wall and CPU ratios (medians of the
#    rounds) and each output's PSNR against the source.
# 2. H.265 and SVT-AV1 against HandBrakeCLI (-e x265 -q 26; -e svt_av1 -q 35
#    --encoder-preset 8; same size and audio): the engine's rate factor is
#    stepped until its PSNR is within 0.1 dB of HandBrake's, then the size
#    ratio and the median wall ratio of the rounds at that rate factor.
# The machine's load average is printed beside the figures.
# Usage: codecs.sh BUILD_DIR [ROUNDS [VP9_ROUNDS]]; CODECS_PARTS="ffmpeg handbrake"
# (the default) picks the comparisons to run.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-3}
vp9_rounds=${3:-$rounds}
driver=$build/bench/encoder_driver
[ -x "$driver" ] || { echo "missing $driver"; exit 1; }
if ! command -v HandBrakeCLI >/dev/null; then
  # Benchmarks only: the comparison needs Debian's HandBrakeCLI.
  sudo=$([ "$(id -u)" = 0 ] || echo sudo)
  $sudo apt-get install -y --no-install-recommends handbrake-cli >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../bench_source.sh"
TIMEFORMAT='%R %U %S'
measure() { { time "$@" >/dev/null 2>"$work/err"; } 2>&1 | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu() { awk -v u="$1" -v s="$2" 'BEGIN { print u + s }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
psnr() {
  # Both from their first picture: HandBrake's output starts a little late.
  # Only the pictures both have: HandBrake's ends one picture short, and the
  # filter would otherwise hold its last picture against the source's next
  # (one picture at 25 dB takes 0.2 dB off the average).
  ffmpeg -hide_banner -nostdin -i "$1" -i "$src" \
    -lavfi "[0:v]setpts=PTS-STARTPTS[a];[1:v]setpts=PTS-STARTPTS[b];[a][b]psnr=shortest=1" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}
size() { stat -c %s "$1"; }
# The argument builder's strings for this source (the profiles MKV H.265,
# MKV AV1 and WebM VP9 at "Quality: standard", the size kept); the ffmpeg
# tool takes the same words, "-astrict" spelt "-strict:a".
common=' -b:a 128k -vol 256 -ac 2 -ar 48000 -r 25'
tail_opts=' -aspect 1.77777777777778 -sn -vf "scale=1280:720"'
declare -A opts=(
  [x265]="$common -c:a aac -astrict experimental -c:v libx265 -crf 26$tail_opts"
  [svtav1]="$common -c:a libopus -c:v libsvtav1 -crf 35 -preset 8$tail_opts"
  [vp9]="$common -f webm -c:a libopus -c:v libvpx-vp9 -crf 33 -b:v 0 -row-mt 1$tail_opts"
)
declare -A ext=([x265]=.mkv [svtav1]=.mkv [vp9]=.webm)
ff_words() { eval "set -- $1"; for w in "$@"; do [ "$w" = -astrict ] && w=-strict:a; printf '%s\n' "$w"; done; }
ff_run() { # OPTIONS OUTPUT
  mapfile -t words < <(ff_words "$1")
  ffmpeg -hide_banner -nostdin -loglevel error -y -i "$src" "${words[@]}" "$2"
}
engine_run() { # OPTIONS EXT -> $work/e/out0.EXT
  rm -rf "$work/e" && mkdir -p "$work/e"
  "$driver" 1 "$work/e" "$src" "$1" "$2"
}

parts=${CODECS_PARTS:-ffmpeg handbrake}
[[ " $parts " == *" ffmpeg "* ]] && echo "== the engine against the ffmpeg tool, same option string ($(nproc) processors)"
for enc in x265 svtav1 vp9; do
  [[ " $parts " == *" ffmpeg "* ]] || break
  n=$rounds
  [ "$enc" = vp9 ] && n=$vp9_rounds
  walls=() cpus=()
  for round in $(seq 1 "$n"); do
    l0=$(load)
    read -r ew eu es < <(measure engine_run "${opts[$enc]}" "${ext[$enc]}")
    read -r fw fu fs < <(measure ff_run "${opts[$enc]}" "$work/ff${ext[$enc]}")
    walls+=("$(ratio "$ew" "$fw")") cpus+=("$(ratio "$(cpu "$eu" "$es")" "$(cpu "$fu" "$fs")")")
    echo "$enc round $round: engine wall ${ew}s cpu $(cpu "$eu" "$es")s; ffmpeg wall ${fw}s" \
         "cpu $(cpu "$fu" "$fs")s; wall ratio ${walls[-1]}, cpu ratio ${cpus[-1]}; load $l0"
  done
  pe=$(psnr "$work/e/out0${ext[$enc]}") pf=$(psnr "$work/ff${ext[$enc]}")
  echo "$enc: wall ratio $(median "${walls[@]}") (goal <= 0.95), cpu ratio $(median "${cpus[@]}")" \
       "(goal <= 1.02), PSNR engine $pe dB, ffmpeg $pf dB, difference" \
       "$(awk -v a="$pe" -v b="$pf" 'BEGIN { printf "%.3f", a - b }') dB (goal within 0.05)"
done

[[ " $parts " == *" handbrake "* ]] || exit 0
echo "== the engine against HandBrakeCLI at equal PSNR"
hb_audio=(-E av_aac -B 128 --mixdown stereo -R 48)
hb_size=(--width 1280 --height 720 --crop 0:0:0:0 --non-anamorphic)
declare -A hb=([x265]="-e x265 -q 26" [svtav1]="-e svt_av1 -q 35 --encoder-preset 8")
declare -A crf=([x265]=26 [svtav1]=35)
hb_run() { # ENCODER -> $work/hb.mkv
  # shellcheck disable=SC2086
  HandBrakeCLI -i "$src" -o "$work/hb.mkv" -f av_mkv ${hb[$1]} "${hb_size[@]}" "${hb_audio[@]}"
}
for enc in x265 svtav1; do
  l0=$(load)
  read -r hw hu hs < <(measure hb_run "$enc")
  ph=$(psnr "$work/hb.mkv") sh=$(size "$work/hb.mkv")
  echo "$enc HandBrake: wall ${hw}s cpu $(cpu "$hu" "$hs")s, PSNR $ph dB, $sh bytes; load $l0"
  # The rate factor is stepped by the secant through the last two tries
  # (x265 takes tenths, SVT-AV1 whole numbers), from a slope of 0.3 dB.
  c=${crf[$enc]} tried="" pc="" pd="" found=""
  unit=$([ "$enc" = x265 ] && echo 0.1 || echo 1)
  for step in 1 2 3 4 5; do
    o=${opts[$enc]/-crf ${crf[$enc]}/-crf $c}
    l0=$(load)
    read -r ew eu es < <(measure engine_run "$o" .mkv)
    pe=$(psnr "$work/e/out0.mkv") se=$(size "$work/e/out0.mkv")
    d=$(awk -v a="$pe" -v b="$ph" 'BEGIN { printf "%.3f", a - b }')
    echo "$enc engine -crf $c: wall ${ew}s cpu $(cpu "$eu" "$es")s, PSNR $pe dB ($d against HandBrake)," \
         "$se bytes; size ratio $(ratio "$se" "$sh"); load $l0"
    tried="$tried $c"
    if awk -v d="$d" 'BEGIN { exit !(d >= -0.1 && d <= 0.1) }'; then
      found=$c
      break
    fi
    next=$(awk -v c="$c" -v d="$d" -v pc="$pc" -v pd="$pd" -v u="$unit" 'BEGIN {
      slope = 0.3; if (pc != "" && pd != d && pc != c) slope = (pd - d) / (c - pc); if (slope <= 0.02) slope = 0.3
      n = c + d / slope; n = int(n / u + (n > 0 ? 0.5 : -0.5)) * u
      if (n == c) n = c + (d > 0 ? u : -u)
      printf (u < 1 ? "%.1f" : "%d"), n }')
    case " $tried " in *" $next "*) echo "$enc: no rate factor within 0.1 dB (tried$tried)"; break ;; esac
    pc=$c pd=$d c=$next
  done
  [ -n "$found" ] || continue
  # Wall time at that rate factor: the engine and HandBrake in turns.
  walls=()
  for round in $(seq 1 "$rounds"); do
    l0=$(load)
    read -r ew eu es < <(measure engine_run "$o" .mkv)
    read -r hw hu hs < <(measure hb_run "$enc")
    walls+=("$(ratio "$ew" "$hw")")
    echo "$enc round $round at -crf $c: engine wall ${ew}s cpu $(cpu "$eu" "$es")s; HandBrake wall ${hw}s" \
         "cpu $(cpu "$hu" "$hs")s; wall ratio ${walls[-1]}; load $l0"
  done
  echo "$enc at equal quality (-crf $c, $d dB): wall ratio $(median "${walls[@]}") (goal <= 0.9)," \
       "size ratio $(ratio "$se" "$sh") (goal <= 1.05)"
done
