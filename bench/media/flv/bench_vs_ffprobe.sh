#!/bin/sh
# Makes a one-hour FLV (Sorenson video with MP3 audio) with the metadata's
# key-frame index and the same without it, and reads the key frame at or
# before the middle of each in one run: with the FLV reader's benchmark and
# with ffprobe.
#   bench/media/flv/bench_vs_ffprobe.sh <build folder>
set -e
build=${1:-build}
dir=${TMPDIR:-/tmp}
indexed=$dir/flv_bench_hour_index.flv
plain=$dir/flv_bench_hour.flv
if [ ! -s "$indexed" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=10 \
    -f lavfi -i sine=frequency=440:sample_rate=22050 -t 3600 \
    -c:v flv -g 20 -b:v 64k -c:a libmp3lame -b:a 16k -ac 1 -flvflags add_keyframe_index "$indexed"
fi
if [ ! -s "$plain" ]; then
  ffmpeg -nostdin -loglevel error -y -i "$indexed" -c copy "$plain"
fi
echo "clips: $indexed ($(stat -c %s "$indexed") bytes), $plain ($(stat -c %s "$plain") bytes)"
FLV_BENCH_INDEXED="$indexed" FLV_BENCH_PLAIN="$plain" "$build/bench/media/flv/media_flv_bench" \
  --benchmark_min_time=0.5
"$(dirname "$0")/../time_ffprobe.sh" "$indexed"
"$(dirname "$0")/../time_ffprobe.sh" "$plain"
