#!/usr/bin/env python3
"""Times the H.263+ and MPEG-4 benchmark beside `ffmpeg -threads 1
-frames:v 1` on the same streams and prints the ratios (ours / reference;
below 1 is faster).

Usage: vs_reference.py <h263_mpeg4_bench binary> [runs]

Times are CPU times (user + system). Reference figures per stream: the
whole ffmpeg command for one picture (process start included); its cost per
picture, from a stream of the same picture repeated, which leaves the
start-up out; and that cost with ffmpeg's SIMD code off (-cpuflags 0)."""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from cpu_time import cpu_ms  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "streams")
REPEAT = 200


def ffmpeg(path, fmt, extra, runs, one):
    cmd = ["ffmpeg", "-v", "error"] + extra + ["-threads", "1", "-f", fmt, "-i", path]
    if one:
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
    print("%-22s %8s | %10s %6s | %10s %6s | %10s %6s" %
          ("stream", "ours ms", "ffmpeg -f1", "ratio", "per pic", "ratio", "no SIMD", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        for name, o in ours.items():
            ext, fmt = (".263", "h263") if name.startswith("h263") else (".m4v", "m4v")
            path = os.path.join(HERE, name + ext)
            with open(path, "rb") as f:
                data = f.read()
            rep = os.path.join(tmp, name + ".rep" + ext)
            with open(rep, "wb") as f:
                f.write(data * REPEAT)
            one = ffmpeg(path, fmt, [], runs, True)
            per_pic = (ffmpeg(rep, fmt, [], runs, False) - one) / (REPEAT - 1)
            one_c = ffmpeg(path, fmt, ["-cpuflags", "0"], runs, True)
            plain = (ffmpeg(rep, fmt, ["-cpuflags", "0"], runs, False) - one_c) / (REPEAT - 1)
            print("%-22s %8.2f | %10.2f %6.2f | %10.2f %6.2f | %10.2f %6.2f" %
                  (name, o, one, o / one, per_pic, o / per_pic, plain, o / plain))


if __name__ == "__main__":
    main()
