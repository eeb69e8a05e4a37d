#!/usr/bin/env python3
"""Makes the JPEG decoder's test fixtures and their reference decodes.

Needs cjpeg, djpeg and jpegtran (Debian: libjpeg-turbo-progs). The outputs
are committed, so the tests run without the tools.

  corpus/NAME.jpg        pictures made by cjpeg and jpegtran
  corpus/NAME.sD.ref     reference planes at 1/D: Y (djpeg -dct int
                         -grayscale), then Cb and Cr at the component size,
                         taken from djpeg's RGB (-nosmooth), averaged over
                         the luma samples each chroma sample covers
  faults/NAME.jpg        one small picture per fault, written by hand below
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")


def picture(w, h, seed):
    """A deterministic picture with edges, gradients and texture."""
    x = seed * 2654435761 & 0xFFFFFFFF
    rows = []
    for y in range(h):
        row = bytearray()
        for i in range(w):
            x = (x * 1103515245 + 12345) & 0x7FFFFFFF
            n = (x >> 16) % 24
            r = (i * 255 // max(1, w - 1) + n) & 255
            g = (y * 255 // max(1, h - 1) + (40 if (i // 5 + y // 7) % 2 else 0)) & 255
            cx, cy = i - w // 2, y - h // 2
            b = 230 if cx * cx + cy * cy < (min(w, h) // 3) ** 2 else (i * 3 + y * 2) & 255
            # Kept away from the ends of the range so the RGB the reference
            # decode gives is rarely clipped.
            row += bytes(40 + v * 176 // 255 for v in (min(255, r), min(255, g), b))
        rows.append(row)
    return b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows)


def run(args, data=None):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def pnm(data):
    """Parses a binary PGM or PPM: (channels, w, h, bytes)."""
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    pos += 1
    ch = 1 if parts[0] == b"P5" else 3
    return ch, int(parts[1]), int(parts[2]), data[pos:]


def sampling(path):
    """(count, [(h, v)]) from the first SOF0/SOF2."""
    d = open(path, "rb").read()
    i = 2
    while i < len(d):
        m = d[i + 1]
        ln = struct.unpack(">H", d[i + 2:i + 4])[0]
        if m in (0xC0, 0xC2):
            n = d[i + 9]
            return [(d[i + 11 + 3 * k] >> 4, d[i + 11 + 3 * k] & 15) for k in range(n)]
        i += 2 + ln
    raise ValueError(path)


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def reference(path, d):
    """Y, Cb, Cr planes of the picture decoded at 1/d."""
    scale = ["-scale", "1/%d" % d] if d > 1 else []
    _, w, h, y = pnm(run(["djpeg", "-dct", "int", "-grayscale", "-pnm"] + scale + [path]))
    out = bytearray(y)
    samp = sampling(path)
    if len(samp) == 3:
        _, w3, h3, rgb = pnm(run(["djpeg", "-dct", "int", "-nosmooth", "-ppm"] + scale + [path]))
        hm = max(s[0] for s in samp)
        vm = max(s[1] for s in samp)
        fx, fy = hm // samp[1][0], vm // samp[1][1]
        cw, ch = (w3 + fx - 1) // fx, (h3 + fy - 1) // fy
        cb = bytearray()
        cr = bytearray()
        for j in range(ch):
            for i in range(cw):
                # The mean over the luma samples the chroma sample covers:
                # djpeg either replicated it there (-nosmooth) or, when
                # scaling, transformed chroma straight to the luma size.
                sb = sr = 0.0
                n = 0
                for y in range(j * fy, min(h3, j * fy + fy)):
                    for x in range(i * fx, min(w3, i * fx + fx)):
                        o = 3 * (y * w3 + x)
                        r, g, b = rgb[o], rgb[o + 1], rgb[o + 2]
                        sb += -0.168736 * r - 0.331264 * g + 0.5 * b + 128
                        sr += 0.5 * r - 0.418688 * g - 0.081312 * b + 128
                        n += 1
                cb.append(clamp(sb / n))
                cr.append(clamp(sr / n))
        out += cb + cr
    return w, h, bytes(out)


CORPUS = [
    # name, size, seed, cjpeg options
    ("b420_q75", (67, 45), 1, ["-quality", "75", "-sample", "2x2"]),
    ("b422_q90", (67, 45), 2, ["-quality", "90", "-sample", "2x1"]),
    ("b440_q80", (61, 37), 3, ["-quality", "80", "-sample", "1x2"]),
    ("b444_q50", (40, 30), 4, ["-quality", "50", "-sample", "1x1"]),
    ("grey_q85", (53, 29), 5, ["-quality", "85", "-grayscale"]),
    ("b420_q100_opt", (35, 21), 6, ["-quality", "100", "-optimize"]),
    ("b420_q20", (48, 32), 7, ["-quality", "20", "-baseline"]),
    ("b420_rst3", (67, 45), 8, ["-quality", "75", "-restart", "3B"]),
    ("grey_rst1", (33, 17), 9, ["-quality", "60", "-grayscale", "-restart", "1"]),
    ("odd_17x9", (17, 9), 10, ["-quality", "80"]),
    ("tiny_7x5", (7, 5), 11, ["-quality", "80"]),
    ("p420_q75", (67, 45), 12, ["-quality", "75", "-progressive"]),
    ("p444_q90", (40, 30), 13, ["-quality", "90", "-sample", "1x1", "-progressive"]),
    ("pgrey_q70", (53, 29), 14, ["-quality", "70", "-grayscale", "-progressive"]),
    ("p422_q60", (67, 45), 15, ["-quality", "60", "-sample", "2x1", "-progressive"]),
    ("s420_160x120", (160, 120), 16, ["-quality", "85"]),
    ("sgrey_120x88", (120, 88), 17, ["-quality", "85", "-grayscale"]),
    ("s444_96x64", (96, 64), 18, ["-quality", "85", "-sample", "1x1"]),
]

# A scan script with spectral selection and successive approximation on
# every component, in the order a careful encoder might choose.
SCANS = """0,1,2: 0-0, 0, 2;
0: 1-5, 0, 1;
2: 1-63, 0, 1;
1: 1-63, 0, 1;
0: 6-63, 0, 1;
0,1,2: 0-0, 2, 1;
0,1,2: 0-0, 1, 0;
0: 1-63, 1, 0;
1: 1-63, 1, 0;
2: 1-63, 1, 0;
"""

SCALED = {"s420_160x120", "sgrey_120x88", "s444_96x64", "b420_q75", "grey_q85"}


def make_corpus():
    cdir = os.path.join(OUT, "corpus")
    os.makedirs(cdir, exist_ok=True)
    for name, (w, h), seed, opts in CORPUS:
        path = os.path.join(cdir, name + ".jpg")
        open(path, "wb").write(run(["cjpeg"] + opts, picture(w, h, seed)))
    base = os.path.join(cdir, "b420_q75.jpg")
    # Progressive copies of baseline pictures: the same coefficients.
    run(["jpegtran", "-progressive", "-outfile", os.path.join(cdir, "t420_prog.jpg"), base])
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(SCANS)
        script = f.name
    run(["jpegtran", "-scans", script, "-outfile", os.path.join(cdir, "t420_scans.jpg"), base])
    run(["jpegtran", "-progressive", "-outfile", os.path.join(cdir, "tgrey_prog.jpg"),
         os.path.join(cdir, "grey_q85.jpg")])
    os.unlink(script)
    for f in sorted(os.listdir(cdir)):
        if not f.endswith(".jpg"):
            continue
        name = f[:-4]
        path = os.path.join(cdir, f)
        scales = [1, 2, 4, 8] if name in SCALED else [1]
        for d in scales:
            w, h, planes = reference(path, d)
            open(os.path.join(cdir, "%s.s%d.ref" % (name, d)), "wb").write(
                struct.pack("<II", w, h) + planes)


# ---- hand-written pictures for the faults --------------------------------

def seg(marker, payload):
    return bytes((0xFF, marker)) + struct.pack(">H", len(payload) + 2) + payload


def codes(counts, symbols):
    """Canonical code of every symbol: {symbol: (code, length)}."""
    out = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            out[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return out


class Bits:
    def __init__(self):
        self.acc = 0
        self.n = 0
        self.out = bytearray()

    def put(self, v, n):
        for i in range(n - 1, -1, -1):
            self.acc = (self.acc << 1) | ((v >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = 0
                self.n = 0

    def done(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)
        return bytes(self.out)


DC_COUNTS = [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
DC_SYMS = list(range(12))
AC_COUNTS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
# The usual luminance AC symbol order: EOB, ZRL and (run, size) pairs.
AC_SYMS = [0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
           0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1,
           0x15, 0x52, 0xD1, 0xF0]
AC_SYMS += [s for s in range(256) if s not in AC_SYMS and (s & 15) and (s & 15) <= 10][:162 - 32]
AC_COUNTS[15] = len(AC_SYMS) - sum(AC_COUNTS[:15])


def dht(cls, sel, counts, syms):
    return seg(0xC4, bytes([cls << 4 | sel]) + bytes(counts) + bytes(syms))


def dqt(sel, value=1):
    return seg(0xDB, bytes([sel]) + bytes([value] * 64))


def sof(marker, w, h, comps, precision=8):
    p = bytes([precision]) + struct.pack(">HH", h, w) + bytes([len(comps)])
    for cid, hv, tq in comps:
        p += bytes([cid, hv, tq])
    return seg(marker, p)


def sos(comps, ss=0, se=63, a=0):
    p = bytes([len(comps)])
    for cid, t in comps:
        p += bytes([cid, t])
    return seg(0xDA, p + bytes([ss, se, a]))


def grey_blocks(blocks, dc_counts=DC_COUNTS, ac_counts=AC_COUNTS, w=8, h=8, extra=b"",
                marker=0xC0, comps=((1, 0x11, 0),), scan=((1, 0x00),), ac_syms=None):
    """A one-component picture whose blocks are given as symbol lists:
    each block is [(dc_category, bits), (ac_symbol, bits), ...] with bits a
    (value, count) pair or None."""
    ac_syms = ac_syms or AC_SYMS
    dcc = codes(dc_counts, DC_SYMS) if dc_counts[0] < 3 else {0: (0, 1), 3: (3, 2)}
    acc = codes(ac_counts, ac_syms)
    bits = Bits()
    for blk in blocks:
        for i, (sym, val) in enumerate(blk):
            code, length = (dcc if i == 0 else acc)[sym]
            bits.put(code, length)
            if val is not None:
                bits.put(val[0], val[1])
    data = bits.done()
    return (b"\xFF\xD8" + extra + dqt(0) + sof(marker, w, h, list(comps)) +
            dht(0, 0, dc_counts, DC_SYMS[:sum(dc_counts)]) + dht(1, 0, ac_counts, ac_syms) +
            sos(list(scan)) + data + b"\xFF\xD9")


FLAT = [(0, None), (0x00, None)]  # DC difference 0, EOB


def make_faults():
    fdir = os.path.join(OUT, "faults")
    os.makedirs(fdir, exist_ok=True)
    f = {}
    f["good_grey8"] = grey_blocks([[(3, (7, 3)), (0x01, (1, 1)), (0x00, None)]])
    # Three ZRLs and a run of 15 put the coefficient at index 64.
    f["ac_past_63"] = grey_blocks([[(0, None), (0xF0, None), (0xF0, None), (0xF0, None),
                                    (0xF1, (1, 1))]])
    # Three codes of length 1 cannot exist.
    bad = [3, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
    f["dht_oversubscribed"] = grey_blocks([FLAT], dc_counts=bad)
    over = b"\xFF\xD8" + dqt(0) + sof(0xC0, 8, 8, [(1, 0x11, 0)]) + dht(
        1, 0, [0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0], [1] * 510)
    f["dht_too_many_symbols"] = over + sos([(1, 0)]) + b"\x00\xFF\xD9"
    f["dht_selector_5"] = grey_blocks([FLAT]).replace(b"\xFF\xC4\x00\x1F\x00", b"\xFF\xC4\x00\x1F\x05")
    f["sos_table_selector_4"] = grey_blocks([FLAT], scan=((1, 0x40),))
    f["sof_quant_selector_4"] = grey_blocks([FLAT], comps=((1, 0x11, 4),))
    f["dqt_selector_4"] = grey_blocks([FLAT]).replace(dqt(0), dqt(4))
    f["sampling_zero"] = grey_blocks([FLAT], comps=((1, 0x10, 0),))
    f["sof_precision_12"] = grey_blocks([FLAT]).replace(sof(0xC0, 8, 8, [(1, 0x11, 0)]),
                                                        sof(0xC0, 8, 8, [(1, 0x11, 0)], 12))
    f["sof1_extended"] = grey_blocks([FLAT], marker=0xC1)
    f["sampling_411"] = grey_blocks([FLAT], comps=((1, 0x41, 0), (2, 0x11, 0), (3, 0x11, 0)))
    f["sampling_mixed_chroma"] = grey_blocks([FLAT],
                                             comps=((1, 0x22, 0), (2, 0x11, 0), (3, 0x21, 0)))
    f["cmyk"] = grey_blocks([FLAT], comps=((1, 0x11, 0), (2, 0x11, 0), (3, 0x11, 0), (0, 0x11, 0)))
    f["segment_length_1"] = grey_blocks([FLAT], extra=b"\xFF\xE3\x00\x01")
    f["segment_length_0"] = grey_blocks([FLAT], extra=b"\xFF\xFE\x00\x00")
    f["segment_past_end"] = b"\xFF\xD8" + dqt(0) + b"\xFF\xE1\x40\x00Exif\x00\x00"
    exif = seg(0xE1, b"Exif\x00\x00MM\x00\x2A\x00\x00\x00\x08")
    jfif = seg(0xE0, b"JFIF\x00\x01\x02\x00\x00\x01\x00\x01\x00\x00")
    f["apps"] = grey_blocks([FLAT], extra=jfif + exif + seg(0xEF, b"short"))
    # An unassigned code: all ones past the DC table's last code.
    f["code_unmatched"] = grey_blocks([FLAT])[:-2].rsplit(b"\xFF\xDA", 1)[0] + sos(
        [(1, 0)]) + b"\xFF\x00\xFF\x00\xFF\xD9"
    f["no_eoi"] = grey_blocks([FLAT])[:-2]
    f["no_soi"] = grey_blocks([FLAT])[2:]
    f["truncated_scan"] = grey_blocks([[(3, (7, 3)), (0x01, (1, 1)), (0x00, None)]] * 4,
                                      w=32)[:-4]
    # 65535 x 65535: the sizes must not overflow anywhere.
    f["huge_seq"] = grey_blocks([FLAT], w=65535, h=65535,
                                comps=((1, 0x22, 0), (2, 0x11, 0), (3, 0x11, 0)),
                                scan=((1, 0), (2, 0), (3, 0)))
    f["huge_prog"] = grey_blocks([FLAT], w=65535, h=65535, marker=0xC2,
                                 comps=((1, 0x22, 0), (2, 0x11, 0), (3, 0x11, 0)),
                                 scan=((1, 0), (2, 0), (3, 0)))
    for name, data in f.items():
        open(os.path.join(fdir, name + ".jpg"), "wb").write(data)

    cdir = os.path.join(OUT, "corpus")
    # Edits of cjpeg pictures.
    rst = bytearray(open(os.path.join(cdir, "b420_rst3.jpg"), "rb").read())
    i = 0
    while True:
        i = rst.find(b"\xFF\xD0", i)
        if i < 0:
            break
        rst[i + 1] = 0xD5  # every marker the same wrong number
        i += 2
    open(os.path.join(fdir, "rst_wrong_numbers.jpg"), "wb").write(bytes(rst))
    rst = open(os.path.join(cdir, "b420_rst3.jpg"), "rb").read()
    sos_at = rst.find(b"\xFF\xDA")
    i = rst.find(b"\xFF\xD0", sos_at)
    open(os.path.join(fdir, "rst_10_garbage.jpg"), "wb").write(rst[:i] + b"\x11" * 10 + rst[i:])
    open(os.path.join(fdir, "rst_11_garbage.jpg"), "wb").write(rst[:i] + b"\x11" * 11 + rst[i:])
    # Two quantisation tables in one segment.
    base = open(os.path.join(cdir, "b420_q75.jpg"), "rb").read()
    a = base.find(b"\xFF\xDB")
    la = struct.unpack(">H", base[a + 2:a + 4])[0]
    b = a + 2 + la
    assert base[b:b + 2] == b"\xFF\xDB"
    lb = struct.unpack(">H", base[b + 2:b + 4])[0]
    merged = seg(0xDB, base[a + 4:a + 2 + la] + base[b + 4:b + 2 + lb])
    open(os.path.join(fdir, "dqt_two_in_one.jpg"), "wb").write(
        base[:a] + merged + base[b + 2 + lb:])
    # Progressive with restart markers; sequential in three scans.
    open(os.path.join(fdir, "prog_restart.jpg"), "wb").write(
        run(["cjpeg", "-progressive", "-restart", "1"], picture(32, 16, 20)))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as t:
        t.write("0: 0-63, 0, 0;\n1: 0-63, 0, 0;\n2: 0-63, 0, 0;\n")
        script = t.name
    open(os.path.join(fdir, "seq_three_scans.jpg"), "wb").write(
        run(["cjpeg", "-scans", script], picture(32, 16, 21)))
    os.unlink(script)


if __name__ == "__main__":
    make_corpus()
    make_faults()
    sys.exit(0)
