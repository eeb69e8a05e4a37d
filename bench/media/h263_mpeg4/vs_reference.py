#!/usr/bin/env python3
"""Sets the H.263+ and MPEG-4 decoders beside libavcodec and `ffmpeg -threads 1
-frames:v 1` on the benchmark's streams and prints the ratios (ours / peer;
below 1 is faster), all from one run.

Usage: vs_reference.py <h263_mpeg4_vs_libavcodec> [rounds] [--before <binary>]
                       [--no-callgrind]

--before names the same program built from an earlier tree: its readings
stand beside ours in every table, against the same peer readings.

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
RUNS = 5


def ffmpeg(path, fmt, extra, one):
    cmd = ["ffmpeg", "-v", "error"] + extra + ["-threads", "1", "-f", fmt, "-i", path]
    if one:
        cmd += ["-frames:v", "1"]
    return cpu_ms(cmd + ["-f", "null", "-"], RUNS)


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


def stream_path(name):
    return os.path.join(HERE, name + (".263" if name.startswith("h263") else ".m4v"))


def main():
    argv = sys.argv[1:]
    before = None
    if "--before" in argv:
        i = argv.index("--before")
        before = argv[i + 1]
        del argv[i:i + 2]
    callgrind = "--no-callgrind" not in argv and shutil.which("valgrind")
    args = [a for a in argv if not a.startswith("--")]
    prog = args[0]
    rounds = int(args[1]) if len(args) > 1 else 31
    # ours (and before) first, then the peers from our program's run.
    rows = in_process(prog, rounds)
    rows_b = in_process(before, rounds) if before else {}
    b_head = "%7s %5s %5s | " % ("before", "/C", "/SIMD") if before else ""
    print("In process: thread CPU ms per picture, median of %d interleaved rounds; ratio = ours /"
          "\npeer (below 1: ours is faster); output: our planes against libavcodec's" % rounds)
    print("%-22s %s%7s %5s %5s | %7s %7s | %s" % ("stream", b_head, "ours", "/C", "/SIMD",
                                                  "lavc C", "SIMD", "output"))
    for name, (o, c, s, output) in rows.items():
        b = ""
        if before:
            ob = rows_b[name][0]
            b = "%7.3f %5.2f %5.2f | " % (ob, ob / c, ob / s)
        print("%-22s %s%7.3f %5.2f %5.2f | %7.3f %7.3f | %s" % (name, b, o, o / c, o / s, c, s,
                                                              output))
    print("\nThe ffmpeg command: CPU ms (median of %d runs) of the whole command for one picture,"
          "\nand per picture of a stream of %d repeats (-cpuflags 0: no SIMD); ratio = ours (in"
          "\nprocess) / that" % (RUNS, REPEAT))
    b_head = "%6s %6s | " % ("before", "before") if before else ""
    print("%-22s %8s %7s %7s | %s%6s %6s" % ("stream", "ffmpeg", "per pic", "no SIMD", b_head,
                                             "/pic", "/plain"))
    with tempfile.TemporaryDirectory() as tmp:
        for name, (o, _, _, _) in rows.items():
            ext, fmt = (".263", "h263") if name.startswith("h263") else (".m4v", "m4v")
            path = stream_path(name)
            with open(path, "rb") as f:
                data = f.read()
            rep = os.path.join(tmp, name + ".rep" + ext)
            with open(rep, "wb") as f:
                f.write(data * REPEAT)
            one = ffmpeg(path, fmt, [], True)
            per_pic = (ffmpeg(rep, fmt, [], False) - one) / (REPEAT - 1)
            one_c = ffmpeg(path, fmt, ["-cpuflags", "0"], True)
            plain = (ffmpeg(rep, fmt, ["-cpuflags", "0"], False) - one_c) / (REPEAT - 1)
            b = ""
            if before:
                ob = rows_b[name][0]
                b = "%6.2f %6.2f | " % (ob / per_pic, ob / plain)
            print("%-22s %8.2f %7.3f %7.3f | %s%6.2f %6.2f" % (name, one, per_pic, plain, b,
                                                           o / per_pic, o / plain), flush=True)
    if not callgrind:
        return
    print("\nInstructions of one decode (callgrind); ratio = ours / peer")
    b_head = "%11s %5s %5s | " % ("before", "/C", "/SIMD") if before else ""
    print("%-22s %s%11s %5s %5s | %11s %11s" % ("stream", b_head, "ours", "/C", "/SIMD",
                                                "lavc C", "lavc SIMD"))
    for name in rows:
        path = stream_path(name)
        o, c, s = (instructions(prog, w, path) for w in ("ours", "lavc-c", "lavc-simd"))
        b = ""
        if before:
            ob = instructions(before, "ours", path)
            b = "%11d %5.2f %5.2f | " % (ob, ob / c, ob / s)
        print("%-22s %s%11d %5.2f %5.2f | %11d %11d" % (name, b, o, o / c, o / s, c, s),
              flush=True)


if __name__ == "__main__":
    main()
