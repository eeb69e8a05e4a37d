#!/usr/bin/python3
"""Makes the colour fixtures of the JPEG decoder: pictures with the make-up of
photographs (shading, texture, noise, fine detail, saturated colours, pure
black and white) and a test card of grey steps and colour bars, encoded by
cjpeg, ffmpeg and PIL in every sampling the decoder serves, each with PIL's
RGB decode as its reference.

Needs cjpeg (Debian: libjpeg-turbo-progs), ffmpeg and PIL (python3-pil). The
outputs are committed, so the tests run without the tools.

  colour/NAME.jpg    the picture
  colour/NAME.rgb    PIL's decode of it (libjpeg, integer transform), R G B
                     bytes row after row; grey pictures as three equal bytes
"""
import io
import math
import os
import random
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures", "colour")


def photo(w, h, seed):
    """Sky-like shading, a textured and a blurred region, thin lines and
    curves, saturated patches, pure black and white, and sensor-like noise."""
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h))
    px = img.load()
    waves = [(rnd.uniform(0.05, 0.6), rnd.uniform(0.05, 0.6), rnd.uniform(0, 6.3),
              rnd.uniform(10, 40)) for _ in range(6)]
    for y in range(h):
        for x in range(w):
            t = sum(a * math.sin(fx * x + fy * y + ph) for fx, fy, ph, a in waves)
            r = 60 + 150 * y / max(1, h - 1) + t
            g = 90 + 100 * x / max(1, w - 1) - 0.5 * t
            b = 200 - 120 * y / max(1, h - 1) + 0.7 * t
            px[x, y] = tuple(max(0, min(255, int(v))) for v in (r, g, b))
    d = ImageDraw.Draw(img)
    # Saturated patches, pure black and pure white.
    cw, ch = max(2, w // 8), max(2, h // 5)
    for i, c in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255),
                           (0, 255, 255)]):
        x0 = (i % 3) * cw + w // 2
        y0 = (i // 3) * ch + h // 10
        d.rectangle([x0, y0, x0 + cw - 1, y0 + ch - 1], fill=c)
    d.rectangle([0, h - ch, w // 4, h - 1], fill=(0, 0, 0))
    d.rectangle([w // 4 + 1, h - ch, w // 2, h - 1], fill=(255, 255, 255))
    # Fine detail: thin lines and an ellipse outline.
    for _ in range(5):
        d.line([(rnd.randrange(w), rnd.randrange(h)), (rnd.randrange(w), rnd.randrange(h))],
               fill=tuple(rnd.randrange(256) for _ in range(3)), width=1)
    d.ellipse([w // 10, h // 3, w // 2, h - ch - 2], outline=(250, 240, 30))
    # A soft region, as out of focus.
    box = (0, 0, w // 3, h // 3)
    img.paste(img.crop(box).filter(ImageFilter.GaussianBlur(2)), box)
    # Noise, except on the pure black and white.
    px = img.load()
    for y in range(h):
        for x in range(w):
            p = px[x, y]
            if p in ((0, 0, 0), (255, 255, 255)):
                continue
            n = rnd.gauss(0, 5)
            px[x, y] = tuple(max(0, min(255, int(v + n + rnd.gauss(0, 2)))) for v in p)
    return img


def card(w, h):
    """Sixteen grey steps from 0 to 255 in 16 x 16 squares (one 4:2:0 block of
    chroma each), then a row of colour bars."""
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    levels = [0, 8, 16, 24, 32, 64, 96, 128, 160, 192, 216, 224, 232, 240, 248, 255]
    for i, v in enumerate(levels):
        x0, y0 = (i % 8) * 16, (i // 8) * 16
        d.rectangle([x0, y0, x0 + 15, y0 + 15], fill=(v, v, v))
    bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255),
            (255, 0, 0), (0, 0, 255), (0, 0, 0)]
    for i, c in enumerate(bars):
        d.rectangle([i * 16, 32, i * 16 + 15, h - 1], fill=c)
    return img


def ppm(img):
    buf = io.BytesIO()
    img.save(buf, "PPM")
    return buf.getvalue()


def cjpeg(img, *opts):
    return subprocess.run(["cjpeg"] + list(opts), input=ppm(img), stdout=subprocess.PIPE,
                          check=True).stdout


def ffmpeg(img, pix_fmt):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.ppm"), os.path.join(tmp, "out.jpg")
        open(src, "wb").write(ppm(img))
        subprocess.run(["ffmpeg", "-loglevel", "error", "-i", src, "-pix_fmt", pix_fmt, "-q:v", "3",
                        "-y", dst], check=True)
        return open(dst, "rb").read()


def pil(img, **opts):
    buf = io.BytesIO()
    img.save(buf, "JPEG", **opts)
    return buf.getvalue()


def main():
    os.makedirs(OUT, exist_ok=True)
    p64 = photo(64, 48, 1)
    odd = photo(61, 37, 2)
    odd2 = photo(45, 29, 3)
    tc = card(128, 48)
    files = {
        "b420": cjpeg(p64, "-quality", "85", "-sample", "2x2,1x1,1x1"),
        "p420": cjpeg(p64, "-quality", "85", "-sample", "2x2,1x1,1x1", "-progressive"),
        "b422": cjpeg(p64, "-quality", "90", "-sample", "2x1,1x1,1x1"),
        "b440": cjpeg(p64, "-quality", "90", "-sample", "1x2,1x1,1x1"),
        "b444": cjpeg(p64, "-quality", "75", "-sample", "1x1,1x1,1x1"),
        "p444": cjpeg(p64, "-quality", "90", "-sample", "1x1,1x1,1x1", "-progressive"),
        "grey": cjpeg(p64, "-quality", "85", "-grayscale"),
        "rst420": cjpeg(p64, "-quality", "80", "-sample", "2x2,1x1,1x1", "-restart", "1"),
        "odd420": cjpeg(odd, "-quality", "88", "-sample", "2x2,1x1,1x1"),
        "odd422": cjpeg(odd, "-quality", "88", "-sample", "2x1,1x1,1x1"),
        "odd440": cjpeg(odd2, "-quality", "92", "-sample", "1x2,1x1,1x1", "-optimize"),
        "oddp420": cjpeg(odd2, "-quality", "70", "-sample", "2x2,1x1,1x1", "-progressive"),
        "ff420": ffmpeg(p64, "yuvj420p"),
        "ff422": ffmpeg(odd, "yuvj422p"),
        "pil420": pil(p64, quality=80, subsampling=2, optimize=True),
        "card420": cjpeg(tc, "-quality", "90", "-sample", "2x2,1x1,1x1"),
        "card444": cjpeg(tc, "-quality", "90", "-sample", "1x1,1x1,1x1"),
    }
    for name, data in files.items():
        open(os.path.join(OUT, name + ".jpg"), "wb").write(data)
        ref = Image.open(io.BytesIO(data)).convert("RGB")
        open(os.path.join(OUT, name + ".rgb"), "wb").write(ref.tobytes())
        print(name, Image.open(io.BytesIO(data)).size, len(data))


if __name__ == "__main__":
    main()
