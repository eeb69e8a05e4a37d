#!/usr/bin/env python3
"""Runs media_common_bench and ffmpeg's swscale on the same conversions and
resizes in one run, and prints the rates and how fast ours is beside
swscale's C path (its SIMD off, as on the phone's processor) and beside its
SIMD path: above 1 ours is faster. Same-size conversions (limited-range
BT.601 4:2:0 planes, 1920x1080, to RGB565 little-endian and to RGBA8888) are
compared with swscale's unscaled converter (what it picks for equal sizes),
the resizes with its bilinear scaler; both sides convert the same
pseudo-random planes from memory to memory, one thread. Each side runs
ROUNDS times (default 5), alternating, and its best rate counts, so that a
busy machine slows neither side alone.

  bench/media/compare_swscale.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH) and, for the swscale side, a C
compiler with libswscale-dev and libavutil-dev (Debian packages).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def ours(build):
    exe = Path(build) / "bench" / "media" / "media_common_bench"
    if not exe.exists():
        sys.exit(f"no {exe}: build with -DHANDSET_BENCH=ON first")
    out = subprocess.run([str(exe), "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    return {b["name"]: b["MP/s"] for b in json.loads(out)["benchmarks"]}


def best(runs):
    """The highest rate of each name over several runs."""
    out = {}
    for r in runs:
        for name, rate in r.items():
            if isinstance(rate, tuple):
                old = out.get(name, (0.0, 0.0))
                out[name] = (max(old[0], rate[0]), max(old[1], rate[1]))
            else:
                out[name] = max(out.get(name, 0.0), rate)
    return out


def build_swscale(tmp):
    cc = shutil.which("cc") or shutil.which("gcc")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "libswscale", "libavutil"],
                           capture_output=True, text=True)
    if cc is None or flags.returncode != 0:
        print("swscale side skipped: needs a C compiler and libswscale-dev, libavutil-dev")
        return None
    exe = Path(tmp) / "swscale_bench"
    subprocess.run([cc, "-O2", str(HERE / "swscale_bench.c"), "-o", str(exe),
                    *flags.stdout.split()], check=True)
    return exe


def swscale(exe):
    if exe is None:
        return {}
    out = subprocess.run([str(exe)], check=True, capture_output=True, text=True).stdout
    rates = {}
    for line in out.splitlines():
        name, plain, simd = line.split()
        rates[name] = (float(plain), float(simd))
    return rates


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(os.environ.get("ROUNDS", "5"))
    ra, rb = [], []
    with tempfile.TemporaryDirectory() as tmp:
        exe = build_swscale(tmp)
        for _ in range(rounds):
            ra.append(ours(build))
            rb.append(swscale(exe))
    a, b = best(ra), best(rb)
    print(f"{'work (1920x1080 source)':<36} {'ours MP/s':>10} {'swscale C':>10} "
          f"{'SIMD':>8} {'ours/C':>7} {'ours/SIMD':>9}")
    for name, rate in a.items():
        if name not in b:
            print(f"{name:<36} {rate:10.1f} {'-':>10} {'-':>8} {'-':>7} {'-':>9}")
            continue
        plain, simd = b[name]
        print(f"{name:<36} {rate:10.1f} {plain:10.1f} {simd:8.1f} {rate / plain:7.2f} "
              f"{rate / simd:9.2f}")


if __name__ == "__main__":
    main()
