#!/usr/bin/env python3
"""Decodes a 12-megapixel baseline and a progressive JPEG of a photograph-like
picture (a rendered fractal with film-grain noise, 4:2:0, quality 85, made
with ffmpeg and cjpeg) with media_jpeg_bench, which times in one process:

  ours       the JPEG decoder from memory to a 320x240 YUV420 thumbnail
             (reduced transform at 1/8, then the resizer)
  turbo raw  libjpeg-turbo from memory at scale 1/8 to its component planes
             (raw data: no upsampling, no colour conversion)
  turbo ycc  libjpeg-turbo from memory at scale 1/8 to YCbCr scanlines

The benchmarks run interleaved in random order, REPS repetitions each, once
with libjpeg-turbo's SIMD code off (JSIMD_FORCENONE=1, the like-for-like
reference for a processor without SIMD) and once with it on; medians are
printed with the ratio ours / turbo raw in the same process (below 1: ours
is faster). Page faults are counted per picture after the first; a first
picture in a fresh process gives each decoder's fresh memory.

  bench/media/jpeg/compare_turbo.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH), cjpeg (libjpeg-turbo-progs) and
ffmpeg.
"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

REPS = 7
NAMES = {"BM_Ours320x240": "ours", "BM_TurboRawScale8": "turbo raw",
         "BM_TurboYccScale8": "turbo ycc"}


def make_files(tmp):
    src = tmp / "src.ppm"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "mandelbrot=size=4000x3000:maxiter=256:start_scale=0.5,"
                    "noise=alls=14:allf=t", "-frames:v", "1", "-y", str(src)], check=True)
    files = []
    for name, extra in (("baseline", []), ("progressive", ["-progressive"])):
        path = tmp / f"{name}.jpg"
        with open(path, "wb") as f:
            subprocess.run(["cjpeg", "-quality", "85", *extra, str(src)], stdout=f, check=True)
        files.append((name, path))
    return files


def run(exe, path, simd, extra):
    env = dict(os.environ, JPEG_BENCH_FILE=str(path))
    env.pop("JSIMD_FORCENONE", None)
    if not simd:
        env["JSIMD_FORCENONE"] = "1"
    out = subprocess.run([str(exe), "--benchmark_format=json", *extra], env=env,
                         capture_output=True, check=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def medians(exe, path, simd):
    rows = {}
    for b in run(exe, path, simd, ["--benchmark_repetitions=%d" % REPS,
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true"]):
        if b.get("aggregate_name") == "median":
            rows[NAMES[b["run_name"]]] = (b["real_time"], b.get("faults", 0.0))
    return rows


def first_picture_faults(exe, path, name):
    # One picture in a fresh process: the faults of its fresh memory.
    b = run(exe, path, False, ["--benchmark_filter=^%s$" % name,
                               "--benchmark_min_time=0.000001"])
    return b[0].get("faults", 0.0)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    exe = build / "bench" / "media" / "jpeg" / "media_jpeg_bench"
    if not exe.exists():
        sys.exit(f"no {exe}: build with -DHANDSET_BENCH=ON first")
    print(f"load average {os.getloadavg()[0]:.1f}")
    with tempfile.TemporaryDirectory() as t:
        print(f"{'file':<12} {'decoder':<10} {'SIMD':<5} {'ms':>8} {'ratio':>6} "
              f"{'faults/pic':>10} {'1st pic faults':>14}")
        for name, path in make_files(Path(t)):
            first = {NAMES[k]: first_picture_faults(exe, path, k) for k in NAMES}
            for simd in (False, True):
                rows = medians(exe, path, simd)
                ref = rows["turbo raw"][0]
                for dec in ("ours", "turbo raw", "turbo ycc"):
                    ms, faults = rows[dec]
                    print(f"{name:<12} {dec:<10} {'on' if simd else 'off':<5} {ms:8.1f} "
                          f"{ms / ref:6.2f} {faults:10.1f} {first[dec]:14.0f}")
        print("ratio: time / libjpeg-turbo raw 1/8 decode with the same SIMD setting, "
              "same process, same input in memory")


if __name__ == "__main__":
    main()
