#!/usr/bin/env python3
"""Decodes a 12-megapixel baseline and a progressive JPEG to a 320x240
thumbnail with media_jpeg_bench and with djpeg's scaled decode (-scale 1/8,
its nearest reduced size, with and without its SIMD code) on the same files,
and prints time, peak memory and the ratios.

  bench/media/jpeg/compare_djpeg.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH) and cjpeg, djpeg and jpegtran
(Debian: libjpeg-turbo-progs); ffmpeg makes the source picture.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RUNS = 5


def run_measured(args, env=None):
    """Runs a program, returns (seconds, peak resident kB, stdout)."""
    out = tempfile.TemporaryFile()
    t0 = time.perf_counter()
    p = subprocess.Popen(args, stdout=out, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t0
    if status != 0:
        sys.exit(f"{args[0]} failed")
    out.seek(0)
    return dt, usage.ru_maxrss, out.read().decode()


def make_files(tmp):
    src = tmp / "src.ppm"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=4000x3000,noise=alls=12:allf=t", "-frames:v", "1",
                    "-y", str(src)], check=True)
    base = tmp / "base_4000x3000.jpg"
    prog = tmp / "prog_4000x3000.jpg"
    with open(base, "wb") as f:
        subprocess.run(["cjpeg", "-quality", "85", str(src)], stdout=f, check=True)
    subprocess.run(["jpegtran", "-progressive", "-outfile", str(prog), str(base)], check=True)
    return [("baseline", base), ("progressive", prog)]


def ours(exe, path):
    env = dict(os.environ, JPEG_BENCH_FILE=str(path))
    _, rss, out = run_measured([str(exe), "--benchmark_format=json",
                                "--benchmark_repetitions=%d" % RUNS,
                                "--benchmark_report_aggregates_only=true"], env)
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            return b["real_time"] / 1000.0, rss
    sys.exit("no median in the benchmark output")


def djpeg(path, simd):
    env = dict(os.environ)
    if not simd:
        env["JSIMD_FORCENONE"] = "1"
    times = []
    rss = 0
    for _ in range(RUNS):
        dt, r, _ = run_measured(["djpeg", "-scale", "1/8", "-outfile", os.devnull, str(path)], env)
        times.append(dt)
        rss = max(rss, r)
    return sorted(times)[RUNS // 2], rss


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    exe = build / "bench" / "media" / "jpeg" / "media_jpeg_bench"
    if not exe.exists():
        sys.exit(f"no {exe}: build with -DHANDSET_BENCH=ON first")
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        print(f"{'file':<12} {'decoder':<22} {'ms':>8} {'peak MB':>8} {'time ratio':>10} "
              f"{'mem ratio':>9}")
        for name, path in make_files(tmp):
            t_ours, m_ours = ours(exe, path)
            rows = [("ours (to 320x240)", t_ours, m_ours)]
            for simd in (False, True):
                t_d, m_d = djpeg(path, simd)
                rows.append(("djpeg 1/8" + (" SIMD" if simd else " no SIMD"), t_d, m_d))
            base_t, base_m = rows[1][1], rows[1][2]
            for label, tt, mm in rows:
                print(f"{name:<12} {label:<22} {tt * 1000:8.1f} {mm / 1024:8.1f} "
                      f"{tt / base_t:10.2f} {mm / base_m:9.2f}")
        print("ratios are against djpeg without SIMD; djpeg's times include "
              "starting the process and reading the file")


if __name__ == "__main__":
    main()
