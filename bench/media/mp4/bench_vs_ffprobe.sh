#!/bin/sh
# Makes a one-hour 3GP (H.263 video with AAC audio interleaved, which gives an
# irregular sample-to-chunk table) and reads its key frame at or before the
# middle twice in one run: with the MP4 reader's benchmark and with ffprobe.
#   bench/media/mp4/bench_vs_ffprobe.sh <build folder>
set -e
build=${1:-build}
clip=${TMPDIR:-/tmp}/mp4_bench_hour.3gp
if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=10 \
    -f lavfi -i sine=frequency=440:sample_rate=8000 -t 3600 \
    -c:v h263 -g 20 -b:v 64k -c:a aac -b:a 12k -ac 1 "$clip"
fi
echo "clip: $clip ($(stat -c %s "$clip") bytes)"
MP4_BENCH_FILE="$clip" "$build/bench/media/mp4/media_mp4_bench" --benchmark_min_time=0.5
"$(dirname "$0")/../time_ffprobe.sh" "$clip"
