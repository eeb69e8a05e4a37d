#!/usr/bin/python3
"""Makes a 12-megapixel PNG (non-interlaced and interlaced), a 1920x1080 GIF
and a 1920x1080 24-bit BMP, then decodes each with stillimg_bench and with
libpng, giflib and PIL on the same files, printing time and peak memory of
each and the ratio to ours.

  bench/media/stillimg/compare.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH), python3-pil, and a C compiler with
libpng-dev and libgif-dev for the library side (Debian packages)."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageFilter

HERE = Path(__file__).resolve().parent

CASES = [  # our benchmark, file, thumbnail size, other decoders
    ("png12mp_to_320x240", "big.png", (320, 240), ["libpng", "pil"]),
    ("png12mp_interlaced_to_320x240", "big_i.png", (320, 240), ["libpng", "pil"]),
    ("gif1080p", "hd.gif", None, ["giflib", "pil"]),
    ("gif1080p_to_320x240", "hd.gif", (320, 240), ["pil"]),
    ("bmp1080p", "hd.bmp", None, ["pil"]),
    ("bmp1080p_to_320x240", "hd.bmp", (320, 240), ["pil"]),
]

C_SIDE = r"""
#include <gif_lib.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
/* Rewrites a PNG interlaced, through the library's own writer. */
static int interlace(const char *in, const char *out) {
  png_image im; memset(&im, 0, sizeof im); im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, in)) return 1;
  im.format = PNG_FORMAT_RGB;
  png_bytep buf = malloc(PNG_IMAGE_SIZE(im));
  if (!png_image_finish_read(&im, NULL, buf, 0, NULL)) return 1;
  FILE *f = fopen(out, "wb");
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
int main(int argc, char **argv) {
  if (strcmp(argv[1], "interlace") == 0) return interlace(argv[2], argv[3]);
  int runs = atoi(argv[3]);
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    double t0 = now();
    if (strcmp(argv[1], "libpng") == 0) {
      png_image im; memset(&im, 0, sizeof im); im.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&im, argv[2])) return 1;
      im.format = PNG_FORMAT_RGB;
      void *buf = malloc(PNG_IMAGE_SIZE(im));
      if (!png_image_finish_read(&im, NULL, buf, 0, NULL)) return 1;
      free(buf);
    } else {
      int err; GifFileType *g = DGifOpenFileName(argv[2], &err);
      if (!g || DGifSlurp(g) != GIF_OK) return 1;
      DGifCloseFile(g, &err);
    }
    double t = now() - t0; if (t < best) best = t;
  }
  printf("%.3f\n", best * 1000);
  return 0;
}
"""

PIL_SIDE = r"""
import sys, time
from PIL import Image
path, size, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
best = 1e9
for _ in range(runs):
    t0 = time.perf_counter()
    im = Image.open(path)
    im = im.convert("RGB")
    if size != "-":
        w, h = map(int, size.split("x"))
        im = im.resize((w, h), Image.BILINEAR)
    best = min(best, time.perf_counter() - t0)
print("%.3f" % (best * 1000))
"""


def make_pictures(d, cside):
    base = Image.radial_gradient("L").resize((4000, 3000))
    rgb = Image.merge("RGB", (base, base.rotate(90, expand=False), base.transpose(Image.FLIP_LEFT_RIGHT)))
    rgb = rgb.filter(ImageFilter.GaussianBlur(1))
    rgb.save(d / "big.png")
    # PIL writes no interlaced PNG: libpng's writer does.
    if cside:
        subprocess.run([str(cside), "interlace", str(d / "big.png"), str(d / "big_i.png")], check=True)
    hd = rgb.resize((1920, 1080))
    hd.quantize(256).save(d / "hd.gif")
    hd.save(d / "hd.bmp")


def peak_kb(cmd, env=None):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        return None, None
    return out.stdout, int(out.stderr.strip().splitlines()[-1])


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    exe = build / "bench" / "media" / "stillimg" / "stillimg_bench"
    if not exe.exists():
        sys.exit(f"no {exe}: build with -DHANDSET_BENCH=ON first")
    if not Path("/usr/bin/time").exists():
        sys.exit("needs /usr/bin/time (Debian package time)")
    with tempfile.TemporaryDirectory() as tmp:
        d = Path(tmp)
        env = dict(os.environ, STILLIMG_BENCH_DIR=str(d))
        cside = None
        cc = shutil.which("cc") or shutil.which("gcc")
        if cc:
            (d / "side.c").write_text(C_SIDE)
            r = subprocess.run([cc, "-O2", str(d / "side.c"), "-o", str(d / "side"), "-lpng", "-lgif"],
                               capture_output=True, text=True)
            cside = d / "side" if r.returncode == 0 else None
        make_pictures(d, cside)
        (d / "side.py").write_text(PIL_SIDE)
        print("%-32s %-8s %10s %10s %8s %8s" % ("case", "decoder", "ms", "peak MB", "t ratio", "m ratio"))
        for name, file, size, others in CASES:
            out, mem = peak_kb([str(exe), "--benchmark_filter=/%s$" % re.escape(name),
                                "--benchmark_format=json"], env)
            if out is None:
                print("%-32s ours: failed" % name)
                continue
            ms = json.loads(out)["benchmarks"][0]["real_time"]
            print("%-32s %-8s %10.1f %10.1f" % (name, "ours", ms, mem / 1024))
            for other in others:
                if other == "pil":
                    cmd = [sys.executable, str(d / "side.py"), str(d / file),
                           "%dx%d" % size if size else "-", "3"]
                elif cside:
                    cmd = [str(cside), other, str(d / file), "3"]
                else:
                    continue
                o, m = peak_kb(cmd)
                if o is None:
                    continue
                t = float(o.strip())
                print("%-32s %-8s %10.1f %10.1f %8.2f %8.2f" % ("", other, t, m / 1024, t / ms, m / mem))


if __name__ == "__main__":
    main()
