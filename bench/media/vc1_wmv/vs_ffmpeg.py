#!/usr/bin/env python3
"""Times the decoders' benchmark beside `ffmpeg -threads 1 -frames:v 1` on
the same pictures and prints the ratios (ours / ffmpeg; below 1 is faster).

Usage: vs_ffmpeg.py <vc1_wmv_decode_bench binary> [runs]

Times are CPU times (user + system). ffmpeg figures per picture: the whole
command for one picture (process start included); its cost per picture,
taken from a file of the same picture repeated, which leaves the start-up
out; and that cost with ffmpeg's SIMD code switched off (-cpuflags 0)."""
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STREAMS = os.path.join(HERE, "streams")
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "media", "video", "tests", "fixtures", "divx3_wmv"))
import msmp_writer  # noqa: E402  (its AVI builder)
sys.path.insert(0, os.path.join(HERE, ".."))
from cpu_time import cpu_ms  # noqa: E402

REPEAT = 30
FOURCC = {"div3": b"DIV3", "wmv1": b"WMV1", "wmv2": b"WMV2", "x8": b"WMV2"}


def files(tmp, codec, size, n):
    """A file ffmpeg reads holding the picture n times."""
    w, h = map(int, size.split("x"))
    out = os.path.join(tmp, "%s_%s_%d" % (codec, size, n))
    if codec == "vc1":
        rcv = open(os.path.join(STREAMS, "vc1_%s.rcv" % size), "rb").read()
        size_ = rcv[36] | rcv[37] << 8 | rcv[38] << 16
        rec = rcv[36:44 + size_]
        data = struct.pack("<I", n)[:3] + rcv[3:36] + rec * n
        out += ".rcv"
        open(out, "wb").write(data)
        return out, ["-f", "vc1test"]
    frame = open(os.path.join(STREAMS, "%s_%s.bin" % (codec, size)), "rb").read()
    extra = b""
    if codec in ("wmv2", "x8"):
        extra = bytes.fromhex(open(os.path.join(STREAMS, "%s_%s.slh" % (codec, size))).read().strip())
    out += ".avi"
    open(out, "wb").write(msmp_writer.avi(FOURCC[codec], w, h, [frame] * n, extra))
    return out, []


def ffmpeg(path, fmt, extra, runs, one):
    cmd = ["ffmpeg", "-v", "error"] + extra + ["-threads", "1"] + fmt + ["-i", path]
    if one:
        cmd += ["-frames:v", "1"]
    return cpu_ms(cmd + ["-f", "null", "-"], runs)


def main():
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=0.3"],
                         check=True, capture_output=True, text=True).stdout
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        ours[b["name"].split("/")[1]] = b["cpu_time"]  # milliseconds
    print("%-16s %8s | %10s %6s | %10s %6s | %10s %6s" %
          ("picture", "ours ms", "ffmpeg -f1", "ratio", "per pic", "ratio", "no SIMD", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        for name, o in ours.items():
            codec, size = name.split("_")
            single, fmt = files(tmp, codec, size, 1)
            rep, _ = files(tmp, codec, size, REPEAT)
            one = ffmpeg(single, fmt, [], runs, True)
            per_pic = (ffmpeg(rep, fmt, [], runs, False) - one) / (REPEAT - 1)
            one_c = ffmpeg(single, fmt, ["-cpuflags", "0"], runs, True)
            plain = (ffmpeg(rep, fmt, ["-cpuflags", "0"], runs, False) - one_c) / (REPEAT - 1)
            print("%-16s %8.2f | %10.2f %6.2f | %10.2f %6.2f | %10.2f %6.2f" %
                  (name, o, one, o / one, per_pic, o / per_pic, plain, o / plain))


if __name__ == "__main__":
    main()
