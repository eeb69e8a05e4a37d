#!/bin/sh
# Makes the benchmark's intra pictures with ffmpeg's H.263+ and MPEG-4
# encoders, with and without AC prediction (committed, since the encoders'
# output changes between versions).
set -eu
cd "$(dirname "$0")/streams"
for size in 352x288 1280x720; do
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -pix_fmt yuv420p \
    -c:v h263p -q:v 4 -f h263 "h263p_$size.263"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -pix_fmt yuv420p \
    -c:v h263p -flags +aic -q:v 4 -f h263 "h263p_aic_$size.263"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -pix_fmt yuv420p \
    -c:v mpeg4 -q:v 4 -f m4v "mpeg4_$size.m4v"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=1" -frames:v 1 -pix_fmt yuv420p \
    -c:v mpeg4 -flags +aic -q:v 4 -f m4v "mpeg4_acpred_$size.m4v"
done
