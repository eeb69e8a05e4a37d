#!/usr/bin/env python3
"""Sets the H.263+ and MPEG-4 decoders beside libavcodec and `ffmpeg -threads 1
-frames:v 1` on the benchmark's streams and prints the ratios (ours / peer;
below 1 is faster), all from one run.

Usage: vs_reference.py <h263_mpeg4_vs_libavcodec binary> [rounds] [--no-callgrind]

Three readings per stream:
- in process (h263_mpeg4_vs_libavcodec): thread CPU time of one picture, ours
  and libavcodec with its SIMD code off and on, medians of interleaved
  rounds, with the pictures compared;
- the ffmpeg command: CPU time (user + system) of the whole command for one
  picture (process start included), its cost per picture from a stream of
  the same picture repeated (start-up left out), and that cost with
  -cpuflags 0;
- callgrind: instructions of one decode (steady on a loaded machine), ours
  and libavcodec without and with SIMD."""
import os
import re
import shutil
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


def in_process(prog, rounds):
    """{stream: (ours, lavc C, lavc SIMD, output)} from the program's table."""
    out = subprocess.run([prog, str(rounds)], check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        m = re.match(r"(\S+)\.(263|m4v)\s+([\d.]+) \|\s+([\d.]+)\s+[\d.]+ \|\s+([\d.]+)\s+[\d.]+ \| (.*)",
                     line)
        if m:
            rows[m.group(1)] = (float(m.group(3)), float(m.group(4)), float(m.group(5)), m.group(6))
    if not rows:
        sys.exit("no rows from %s:\n%s" % (prog, out))
    return rows


def instructions(prog, which, path):
    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                            "--toggle-collect=counted_decode",
                            "--callgrind-out-file=" + os.path.join(tmp, "cg.out"),
                            prog, "--count", which, path],
                           capture_output=True, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    if r.returncode != 0 or not m:
        sys.exit("callgrind failed on %s %s:\n%s" % (which, path, r.stderr))
    return int(m.group(1))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    prog = args[0]
    rounds = int(args[1]) if len(args) > 1 else 31
    callgrind = "--no-callgrind" not in sys.argv and shutil.which("valgrind")
    runs = 5
    rows = in_process(prog, rounds)
    print("Thread CPU ms per picture in process (median of %d interleaved rounds); the ffmpeg\n"
          "command's CPU ms (median of %d runs): whole command for one picture, and per picture\n"
          "of a stream of %d repeats (-cpuflags 0: no SIMD)" % (rounds, runs, REPEAT))
    print("%-22s %7s | %7s %5s | %7s %5s | %8s %5s | %7s %5s | %7s %5s | %s" %
          ("stream", "ours", "lavc C", "ratio", "SIMD", "ratio", "ffmpeg", "ratio",
           "per pic", "ratio", "no SIMD", "ratio", "output"))
    with tempfile.TemporaryDirectory() as tmp:
        for name, (o, c, s, output) in rows.items():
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
            print("%-22s %7.3f | %7.3f %5.2f | %7.3f %5.2f | %8.2f %5.3f | %7.3f %5.2f | %7.3f %5.2f"
                  " | %s" % (name, o, c, o / c, s, o / s, one, o / one, per_pic, o / per_pic,
                             plain, o / plain, output), flush=True)
    if not callgrind:
        return
    print("\nInstructions of one decode (callgrind); ratio = ours / peer")
    print("%-22s %11s | %11s %5s | %11s %5s" % ("stream", "ours", "lavc C", "ratio", "lavc SIMD",
                                               "ratio"))
    for name in rows:
        path = os.path.join(HERE, name + (".263" if name.startswith("h263") else ".m4v"))
        o, c, s = (instructions(prog, w, path) for w in ("ours", "lavc-c", "lavc-simd"))
        print("%-22s %11d | %11d %5.2f | %11d %5.2f" % (name, o, c, o / c, s, o / s), flush=True)


if __name__ == "__main__":
    main()
