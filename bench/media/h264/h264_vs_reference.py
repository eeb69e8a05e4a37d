#!/usr/bin/env python3
"""Times the decoder's benchmark beside `ffmpeg -threads 1 -frames:v 1` on
the same streams and prints the ratios (ours / reference; below 1 is faster).

Usage: h264_vs_reference.py <h264_decode_bench binary> [runs]

Times are CPU times (user + system), so a busy machine disturbs them less.
Reference figures per stream: the whole ffmpeg command for one picture
(process start included); its cost per picture, taken from a stream of the
same picture repeated, which leaves the start-up out; and that cost with
ffmpeg's SIMD code switched off (-cpuflags 0), as the decoder has none."""
import json
import os
import resource
import subprocess
import sys
import tempfile

STREAMS = ["cavlc_1920x1080", "cabac_1920x1080", "cavlc_640x360", "cabac_640x360"]
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "streams")
REPEAT = 30


def cpu_ms(cmd, runs):
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(cmd, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        ms = ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000
        best = ms if best is None else min(best, ms)
    return best


def ffmpeg(path, extra, runs):
    cmd = ["ffmpeg", "-v", "error"] + extra + ["-threads", "1", "-i", path]
    if not path.endswith(".rep.264"):
        cmd += ["-frames:v", "1"]
    return cpu_ms(cmd + ["-f", "null", "-"], runs)


def main():
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        ours[b["name"].split("/")[1]] = b["cpu_time"]  # milliseconds
    print("%-16s %8s | %10s %6s | %10s %6s | %10s %6s" %
          ("stream", "ours ms", "ffmpeg -f1", "ratio", "per pic", "ratio", "no SIMD", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in STREAMS:
            path = os.path.join(HERE, name + ".264")
            with open(path, "rb") as f:
                data = f.read()
            rep = os.path.join(tmp, name + ".rep.264")
            with open(rep, "wb") as f:
                f.write(data * REPEAT)
            one = ffmpeg(path, [], runs)
            per_pic = (ffmpeg(rep, [], runs) - one) / (REPEAT - 1)
            one_c = ffmpeg(path, ["-cpuflags", "0"], runs)
            plain = (ffmpeg(rep, ["-cpuflags", "0"], runs) - one_c) / (REPEAT - 1)
            o = ours[name]
            print("%-16s %8.2f | %10.2f %6.2f | %10.2f %6.2f | %10.2f %6.2f" %
                  (name, o, one, o / one, per_pic, o / per_pic, plain, o / plain))


if __name__ == "__main__":
    main()
