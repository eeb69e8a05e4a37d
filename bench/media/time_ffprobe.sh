#!/bin/sh
# Times ffprobe reading the video key frame at or before the middle of a
# one-hour clip, process start included: the yardstick of the reader
# benchmarks.
#   bench/media/time_ffprobe.sh <clip>
set -e
clip=$1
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
