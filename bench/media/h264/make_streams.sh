#!/bin/sh
# Makes the benchmark's I pictures with ffmpeg and libx264 (committed, since
# the encoder's output changes between versions).
set -eu
cd "$(dirname "$0")/streams"
for size in 1920x1080 640x360; do
  for coder in cavlc cabac; do
    c=0
    [ "$coder" = cabac ] && c=1
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -c:v libx264 \
      -pix_fmt yuv420p -x264-params "keyint=1:cabac=$c:qp=22" \
      -bsf:v filter_units=remove_types=6 -f h264 "${coder}_$size.264"
  done
done
