#!/bin/sh
# Writes the benchmark's streams: VC-1 and WMV8 X8 intra pictures from the
# test writers (one picture, .rcv; .bin with .slh) and DivX 3, WMV7 and
# WMV8 pictures from ffmpeg's encoders (.bin, with WMV8's .slh). vs_ffmpeg.py builds the files ffmpeg
# reads from them.
set -e
cd "$(dirname "$0")/streams"
FIX=../../../../media/video/tests/fixtures
TABLES=${TABLES:-/work/shared/data/codec-tables}
for s in 640x480 1280x720; do
  w=${s%x*}; h=${s#*x}
  python3 $FIX/vc1/vc1_writer.py "$TABLES/vc1" vc1_$s.rcv width=$w height=$h pqindex=6 detail=2
  for c in div3 wmv1 wmv2; do
    case $c in
      div3) enc="-c:v msmpeg4 -vtag DIV3"; ext=avi ;;
      wmv1) enc="-c:v wmv1"; ext=asf ;;
      wmv2) enc="-c:v wmv2"; ext=avi ;;
    esac
    ffmpeg -v error -f lavfi -i testsrc2=size=$s:rate=25 -frames:v 1 $enc -q:v 5 -y ${c}_$s.$ext
    ffmpeg -v error -i ${c}_$s.$ext -c:v copy -frames:v 1 -f rawvideo -y ${c}_$s.bin
    [ $c = wmv2 ] && python3 $FIX/divx3_wmv/avi_extradata.py ${c}_$s.$ext > ${c}_$s.slh
    rm -f ${c}_$s.$ext
  done
  # WMV8 X8 pictures (ffmpeg's encoder never writes them) from the writer,
  # coding ffmpeg's test picture.
  ffmpeg -v error -f lavfi -i testsrc2=size=$s:rate=25 -frames:v 1 -f rawvideo -pix_fmt yuv420p \
    -y x8_src.yuv
  python3 $FIX/divx3_wmv/x8_writer.py "$TABLES/wmv8" x8_$s width=$w height=$h q=5 loop=1 \
    source=x8_src.yuv
  rm -f x8_src.yuv x8_$s.avi
done
