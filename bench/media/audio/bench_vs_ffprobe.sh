#!/bin/sh
# Makes one-hour audio files with ffmpeg (VBR MP3 without an Xing header,
# constant-rate MP3, ADTS, FLAC, AMR), then in one run times sthmb_open with
# its details on each (media_audio_bench) beside ffprobe -show_format
# -show_streams on the same file (the whole process, as a caller would run
# it), and the frame-sync scan in MB/s.
#   bench/media/audio/bench_vs_ffprobe.sh <build folder>
set -e
build=${1:-build}
dir=${TMPDIR:-/tmp}/audio_bench_hour
mkdir -p "$dir"
src="-f lavfi -i aevalsrc=0.4*sin(2*PI*(200+300*sin(t/7))*t)+0.03*random(0):s=22050:d=3600"
ff() { [ -s "$dir/$1" ] || { shift_name=$1; shift; ffmpeg -nostdin -loglevel error -y "$@" "$dir/$shift_name"; }; }
ff hour_vbr.mp3 $src -c:a libmp3lame -q:a 5 -write_xing 0 -id3v2_version 0
ff hour_cbr.mp3 $src -c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0
ff hour.aac $src -c:a aac -b:a 48k -f adts
ff hour.flac $src -ar 8000 -c:a flac
ff hour.amr $src -ar 8000 -c:a libopencore_amrnb -b:a 12.2k
ls -l "$dir"
AUDIO_BENCH_DIR="$dir" "$build/bench/media/audio/media_audio_bench" --benchmark_min_time=0.3
echo
printf '%-14s %14s\n' file "ffprobe (ms)"
for f in hour_vbr.mp3 hour_cbr.mp3 hour.aac hour.flac hour.amr; do
  runs=3
  start=$(date +%s%N)
  i=0
  while [ $i -lt $runs ]; do
    ffprobe -v error -show_format -show_streams "$dir/$f" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  printf '%-14s %14s\n' "$f" "$(( (end - start) / runs / 1000000 ))"
done
