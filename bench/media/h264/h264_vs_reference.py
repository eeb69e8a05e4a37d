#!/usr/bin/env python3
"""Times the decoder's benchmark beside `ffmpeg -threads 1 -frames:v 1` on
the same streams and prints the ratios.

Usage: h264_vs_reference.py <h264_decode_bench binary> [runs]

Two reference figures per stream: the whole ffmpeg command for one picture
(process start included), and its cost per picture taken from a stream of
the same picture repeated, which leaves the start-up out."""
import json
import os
import subprocess
import sys
import tempfile
import time

STREAMS = ["cavlc_1920x1080", "cabac_1920x1080", "cavlc_640x360", "cabac_640x360"]
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "streams")


def ffmpeg_ms(path, frames_arg, runs):
    cmd = ["ffmpeg", "-v", "error", "-threads", "1", "-i", path] + frames_arg + ["-f", "null", "-"]
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, check=True)
        ms = (time.perf_counter() - t) * 1000
        best = ms if best is None else min(best, ms)
    return best


def main():
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        ours[b["name"].split("/")[1]] = b["real_time"]  # milliseconds
    repeat = 30
    print("%-18s %9s %12s %9s %12s %9s" % ("stream", "ours ms", "ffmpeg 1 ms", "ratio",
                                           "ffmpeg/pic", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in STREAMS:
            path = os.path.join(HERE, name + ".264")
            with open(path, "rb") as f:
                data = f.read()
            rep = os.path.join(tmp, name + ".rep.264")
            with open(rep, "wb") as f:
                f.write(data * repeat)
            one = ffmpeg_ms(path, ["-frames:v", "1"], runs)
            many = ffmpeg_ms(rep, [], runs)
            per_pic = (many - one) / (repeat - 1)
            o = ours[name]
            print("%-18s %9.2f %12.2f %9.2f %12.2f %9.2f" % (name, o, one, o / one, per_pic,
                                                             o / per_pic))


if __name__ == "__main__":
    main()
