#!/usr/bin/python3
"""Makes a 1920x1080 GIF and a 1920x1080 24-bit BMP, then decodes each with
stillimg_bench and with giflib and PIL on the same files, printing time and
peak memory of each and the ratio to ours (PNG: compare_png.py).

  bench/media/stillimg/compare.py [build dir]   (default: build)

Needs the benchmark built (HANDSET_BENCH), python3-pil, and a C compiler with
libgif-dev for the library side (Debian packages)."""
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
    ("gif1080p", "hd.gif", None, ["giflib", "pil"]),
    ("gif1080p_to_320x240", "hd.gif", (320, 240), ["pil"]),
    ("bmp1080p", "hd.bmp", None, ["pil"]),
    ("bmp1080p_to_320x240", "hd.bmp", (320, 240), ["pil"]),
]

C_SIDE = r"""
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
int main(int argc, char **argv) {
  int runs = atoi(argv[3]);
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    double t0 = now();
    {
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


def make_pictures(d):
    base = Image.radial_gradient("L").resize((4000, 3000))
    rgb = Image.merge("RGB", (base, base.rotate(90, expand=False), base.transpose(Image.FLIP_LEFT_RIGHT)))
    rgb = rgb.filter(ImageFilter.GaussianBlur(1))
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
            r = subprocess.run([cc, "-O2", str(d / "side.c"), "-o", str(d / "side"), "-lgif"],
                               capture_output=True, text=True)
            cside = d / "side" if r.returncode == 0 else None
        make_pictures(d)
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
