#!/usr/bin/python3
"""Decodes photograph-like 12-megapixel PNGs (4000x3000, a rendered fractal
with film-grain noise: RGB, RGBA with a detailed alpha plane, a 256-colour
palette, 16 bits per sample, and RGB interlaced) and compares, on the same
bytes held in memory:

  ours     png_bench: our decoder to a 320x240 thumbnail in the picture's
           own pixel format (the resize included)
  libpng   png_bench, same process: libpng reading the whole picture at full
           size (palette expanded, 16-bit samples cut to 8, interlace passes
           combined); zlib's inflate underneath
  PIL      Image.open on the bytes and Image.thumbnail((320, 240)), timed in
           a Python process of its own around exactly those two calls

The in-process benchmarks run interleaved in random order, REPS repetitions
each, medians printed; PIL's figure is its median of REPS runs. Ratios are
ours' time over the peer's (below 1: ours is faster). Neither libpng (on this
processor) nor PIL has a SIMD switch at run time, so each peer has one row.

  bench/media/stillimg/compare_png.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH) with libpng-dev, ffmpeg,
python3-pil and a C compiler (for libpng's interlacing writer). Our decoder
refuses 16-bit samples at create (-2), so that row shows the peers only.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

REPS = int(os.environ.get("REPS", "7"))
CASES = ["rgb", "rgba", "palette", "rgb16", "rgb_interlaced"]

INTERLACE_C = r"""
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* Rewrites an 8-bit RGB PNG interlaced, through libpng's own writer. */
int main(int argc, char **argv) {
  png_image im; memset(&im, 0, sizeof im); im.version = PNG_IMAGE_VERSION;
  if (argc != 3 || !png_image_begin_read_from_file(&im, argv[1])) return 1;
  im.format = PNG_FORMAT_RGB;
  png_bytep buf = malloc(PNG_IMAGE_SIZE(im));
  if (!png_image_finish_read(&im, NULL, buf, 0, NULL)) return 1;
  FILE *f = fopen(argv[2], "wb");
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(w);
  png_init_io(w, f);
  png_set_IHDR(w, info, im.width, im.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_bytep *rows = malloc(im.height * sizeof *rows);
  for (png_uint_32 y = 0; y < im.height; ++y) rows[y] = buf + (size_t)y * im.width * 3;
  png_write_info(w, info);
  png_set_interlace_handling(w);
  png_write_image(w, rows);
  png_write_end(w, NULL);
  png_destroy_write_struct(&w, &info);
  fclose(f);
  return 0;
}
"""

PIL_SIDE = r"""
import io, statistics, sys, time
from PIL import Image
data = open(sys.argv[1], "rb").read()
times = []
for _ in range(int(sys.argv[2])):
    t0 = time.perf_counter()
    im = Image.open(io.BytesIO(data))
    im.thumbnail((320, 240))
    times.append(time.perf_counter() - t0)
print("%.3f" % (statistics.median(times) * 1000))
"""


def make_pictures(d):
    src = d / "src.ppm"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "mandelbrot=size=4000x3000:maxiter=256:start_scale=0.5,"
                    "noise=alls=14:allf=t", "-frames:v", "1", "-y", str(src)], check=True)
    rgb = Image.open(src).convert("RGB")
    rgb.save(d / "rgb.png")
    alpha = rgb.convert("L").transpose(Image.FLIP_LEFT_RIGHT)
    Image.merge("RGBA", (*rgb.split(), alpha)).save(d / "rgba.png")
    rgb.quantize(256).save(d / "palette.png")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-i", str(src), "-pix_fmt", "rgb48be",
                    "-y", str(d / "rgb16.png")], check=True)
    cc = shutil.which("cc") or shutil.which("gcc")
    (d / "interlace.c").write_text(INTERLACE_C)
    subprocess.run([cc, "-O2", str(d / "interlace.c"), "-o", str(d / "interlace"), "-lpng"],
                   check=True)
    subprocess.run([str(d / "interlace"), str(d / "rgb.png"), str(d / "rgb_interlaced.png")],
                   check=True)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    exe = build / "bench" / "media" / "stillimg" / "png_bench"
    if not exe.exists():
        sys.exit(f"no {exe}: build with -DHANDSET_BENCH=ON first")
    print(f"load average {os.getloadavg()[0]:.1f}")
    with tempfile.TemporaryDirectory() as tmp:
        d = Path(tmp)
        make_pictures(d)
        (d / "side.py").write_text(PIL_SIDE)
        out = subprocess.run([str(exe), "--benchmark_format=json",
                              "--benchmark_repetitions=%d" % REPS,
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"],
                             env=dict(os.environ, PNG_BENCH_DIR=str(d)), check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        ms = {}
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
                ms[b["run_name"]] = b["real_time"]
        print(f"{'picture':<16} {'MB':>6} {'ours ms':>8} {'libpng ms':>9} {'PIL ms':>8} "
              f"{'/libpng':>8} {'/PIL':>6}")
        for case in CASES:
            ours = ms.get(f"ours/{case}")
            peer = ms.get(f"libpng/{case}")
            pil = float(subprocess.run([sys.executable, str(d / "side.py"), str(d / f"{case}.png"),
                                        str(REPS)], check=True, capture_output=True,
                                       text=True).stdout)
            size = (d / f"{case}.png").stat().st_size / 1e6
            lp = f"{peer:9.1f}" if peer else f"{'-':>9}"
            if ours is None:  # 16-bit samples: refused at create by design
                print(f"{case:<16} {size:6.1f} {'refused':>8} {lp} {pil:8.1f} {'-':>8} {'-':>6}")
                continue
            rl = f"{ours / peer:8.2f}" if peer else f"{'-':>8}"
            print(f"{case:<16} {size:6.1f} {ours:8.1f} {lp} {pil:8.1f} {rl} {ours / pil:6.2f}")
        print("ratios: our time to 320x240 over libpng's full-size decode (same process, same "
              "bytes in memory) and over PIL's open + thumbnail((320, 240)) of the same bytes")


if __name__ == "__main__":
    main()
