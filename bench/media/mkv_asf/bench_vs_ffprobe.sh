#!/bin/sh
# Makes one-hour clips with ffmpeg (Matroska H.264 with Cues, its SeekHead
# turned into a Void; WMV8 with its Simple Index and the same with the index
# cut off; Ogg Vorbis) and reads the frame at the middle in one run: with the
# readers' benchmark and with ffprobe.
#   bench/media/mkv_asf/bench_vs_ffprobe.sh <build folder>
set -e
build=${1:-build}
dir=${TMPDIR:-/tmp}
mkv=$dir/mkv_bench_hour.mkv
wmv=$dir/asf_bench_hour.wmv
noidx=$dir/asf_bench_hour_noindex.wmv
ogg=$dir/ogg_bench_hour.ogg
src="-f lavfi -i testsrc=size=176x144:rate=10 -t 3600"
if [ ! -s "$mkv" ]; then
  ffmpeg -nostdin -loglevel error -y $src -c:v libx264 -preset ultrafast -g 20 -b:v 64k "$mkv.tmp.mkv"
  # The SeekHead (first in the Segment) becomes a Void of the same length.
  python3 - "$mkv.tmp.mkv" "$mkv" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
at = b.find(b"\x11\x4d\x9b\x74")
size_len = 8 - (b[at + 4].bit_length() - 1)
body = int.from_bytes(b[at + 4:at + 4 + size_len], "big") & ((1 << (7 * size_len)) - 1)
total = 4 + size_len + body
b[at:at + total] = b"\xec\x01" + (total - 9).to_bytes(7, "big") + bytes(total - 9)
open(sys.argv[2], "wb").write(b)
PY
  rm -f "$mkv.tmp.mkv"
fi
if [ ! -s "$wmv" ]; then
  ffmpeg -nostdin -loglevel error -y $src -c:v wmv2 -g 20 -b:v 64k "$wmv"
  python3 - "$wmv" "$noidx" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
hdr = struct.unpack_from("<Q", b, 16)[0]
data = struct.unpack_from("<Q", b, hdr + 16)[0]
open(sys.argv[2], "wb").write(b[:hdr + data])
PY
fi
if [ ! -s "$ogg" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3600 \
    -c:a libvorbis -q:a 0 "$ogg"
fi
MKV_BENCH_FILE="$mkv" ASF_BENCH_FILE="$wmv" ASF_NOINDEX_BENCH_FILE="$noidx" OGG_BENCH_FILE="$ogg" \
  "$build/bench/media/mkv_asf/media_mkv_asf_bench" --benchmark_min_time=0.5
for clip in "$mkv" "$wmv" "$noidx" "$ogg"; do
  kind=v:0
  [ "$clip" = "$ogg" ] && kind=a:0
  start=$(date +%s%N)
  runs=5
  i=0
  while [ $i -lt $runs ]; do
    ffprobe -v error -select_streams $kind -read_intervals 1800%+#1 -show_entries packet=pts_time,flags \
      -of csv "$clip" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo "ffprobe $(basename "$clip"), frame at the middle: $(( (end - start) / runs / 1000 )) us per run (process start included)"
done
