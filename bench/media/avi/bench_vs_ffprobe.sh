#!/bin/sh
# Makes a one-hour AVI (MPEG-4 video with MP3 audio, idx1) and reads its key
# frame at or before the middle in one run: with the AVI reader's benchmark
# (seek-only index, as the front end opens it) and with ffprobe.
#   bench/media/avi/bench_vs_ffprobe.sh <build folder>
set -e
build=${1:-build}
clip=${TMPDIR:-/tmp}/avi_bench_hour.avi
if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=10 \
    -f lavfi -i sine=frequency=440:sample_rate=16000 -t 3600 \
    -c:v mpeg4 -vtag XVID -g 20 -b:v 64k -c:a libmp3lame -b:a 16k -ac 1 "$clip"
fi
echo "clip: $clip ($(stat -c %s "$clip") bytes)"
AVI_BENCH_FILE="$clip" "$build/bench/media/avi/media_avi_bench" --benchmark_min_time=0.5
start=$(date +%s%N)
runs=5
i=0
while [ $i -lt $runs ]; do
  ffprobe -v error -select_streams v:0 -read_intervals 1800%+#1 -show_entries packet=pts_time,flags \
    -of csv "$clip" > /dev/null
  i=$((i + 1))
done
end=$(date +%s%N)
echo "ffprobe, same key frame: $(( (end - start) / runs / 1000 )) us per run (process start included)"
