#!/bin/sh
# Makes the benchmark's I pictures with ffmpeg and libx264 (committed, since
# the encoder's output changes between versions): flat test patterns at qp 22,
# and camera-like 1080p pictures (the pattern with moving film-grain noise,
# coded at qp 27, about 400 KB a picture: the I picture of a camera recording
# at 20-25 Mbit/s).
set -eu
cd "$(dirname "$0")/streams"
for coder in cavlc cabac; do
  c=0
  [ "$coder" = cabac ] && c=1
  for size in 1920x1080 640x360; do
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -c:v libx264 \
      -pix_fmt yuv420p -x264-params "keyint=1:cabac=$c:qp=22" \
      -bsf:v filter_units=remove_types=6 -f h264 "${coder}_$size.264"
  done
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30,noise=alls=8:allf=t" \
    -frames:v 1 -c:v libx264 -pix_fmt yuv420p -x264-params "keyint=1:cabac=$c:qp=27" \
    -bsf:v filter_units=remove_types=6 -f h264 "${coder}_cam_1920x1080.264"
done
