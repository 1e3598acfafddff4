# Sourced by the job scripts: makes, once per build folder, the benchmark's
# source (a 1280x720 25 fps 60 s H.264/AAC AVI) and sets $src to it.
src=$build/fixtures/bench_720p60.avi
if [ ! -s "$src" ]; then
  mkdir -p "$build/fixtures"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=60 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 -ac 2 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 4000k -c:a aac -b:a 128k -shortest "$src.part.avi"
  mv "$src.part.avi" "$src"
fi
