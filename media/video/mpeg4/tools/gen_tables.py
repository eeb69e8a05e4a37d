#!/usr/bin/env python3
"""Writes smp4vt_tables.cpp from the numeric table pack (JSON, one file a table).

Usage: gen_tables.py <table folder> <output .cpp>
MCBPC, CBPY and the inter TCOEF codes are the H.263 decoder's tables.
Codes of at most 12 bits become direct lookups on the next bits of the
stream (an entry of 0 is no code); the reversible codes (up to 15 bits) a
two-level lookup: 9 bits, then the rest below a prefix whose codes are
longer.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../common/tools"))
from vlc_tables import arr, direct, load, tcoef, write  # noqa: E402


def two_level(rows, first=9):
    """Entries: length << 16 | LAST << 15 | RUN << 8 | |LEVEL| (escape: LEVEL 0);
    a first-level entry with bit 31 set holds the offset of its second level
    in bits 0-15 and the second level's width in bits 16-19."""
    codes = []
    for r in rows:
        if r[1] == "ESC":
            codes.append((r[0], len(r[0]) << 16))
        else:
            bits, last, run, level = r
            codes.append((bits, (len(bits) << 16) | (last << 15) | (run << 8) | level))
    top = [0] * (1 << first)
    sub = []
    longer = {}
    for bits, val in codes:
        if len(bits) <= first:
            pad = first - len(bits)
            start = int(bits, 2) << pad
            for k in range(1 << pad):
                assert top[start + k] == 0
                top[start + k] = val
        else:
            longer.setdefault(bits[:first], []).append((bits[first:], val))
    for prefix, rest in sorted(longer.items()):
        width = max(len(b) for b, _ in rest)
        idx = int(prefix, 2)
        assert top[idx] == 0
        top[idx] = (1 << 31) | (width << 16) | len(sub)
        sub.extend(direct(width, rest))
    return top, sub


def main():
    folder, dst = sys.argv[1], sys.argv[2]
    out = []
    # MCBPC (B-6), CBPY (B-8) and inter TCOEF (B-17) are the H.263 decoder's
    # tables (Tables 7, 13 and 16 carry the same codes).
    # dct_dc_size: length << 4 | size, on the next 12 bits.
    for name, src in (("luma", "dct_dc_size_luma_tableB13"), ("chroma", "dct_dc_size_chroma_tableB14")):
        codes = [(b, (len(b) << 4) | s) for b, s in load(folder, src)]
        out.append(arr("uint8_t", "smp4vtd_tbl_dct_dc_" + name, direct(12, codes)))
    out.append(arr("uint16_t", "smp4vt_tbl_tcoef_intra", tcoef(load(folder, "tcoef_intra_tableB16"))))
    top, sub = two_level(load(folder, "rvlc_intra_tableB23"))
    out.append(arr("uint32_t", "smp4vt_tbl_rvlc_top", top, 8))
    out.append(arr("uint32_t", "smp4vt_tbl_rvlc_sub", sub, 8))
    lr = load(folder, "lmax_rmax_tablesB19_B22")
    lmax = [0] * 128
    for last in (0, 1):
        for run, v in enumerate(lr[0][last]):
            lmax[last * 64 + run] = v
    out.append(arr("uint8_t", "smp4vt_tbl_lmax_intra", lmax))
    rmax = [0] * 128
    for last in (0, 1):
        for lvl, v in enumerate(lr[2][last]):
            rmax[last * 64 + lvl + 1] = v
    out.append(arr("uint8_t", "smp4vt_tbl_rmax_intra", rmax))
    dcs = load(folder, "dc_scaler_table7_1")
    out.append(arr("uint8_t", "smp4vt_tbl_dc_scaler", [0, 0] + [v for r in dcs for v in r[1:]]))
    scans = load(folder, "scans_pitch16")
    out.append(arr("uint8_t", "smp4vt_tbl_iscan_zig", scans[0]))
    out.append(arr("uint8_t", "smp4vt_tbl_iscan_ver", scans[1]))
    out.append(arr("uint8_t", "smp4vt_tbl_iscan_hor", scans[2]))
    out.append(arr("uint8_t", "smp4vt_tbl_zigzag", load(folder, "scans_natural")[0]))
    w = load(folder, "weighting_matrices_default")
    out.append(arr("uint8_t", "smp4vt_tbl_default_w_matrix_for_intra", w[0]))
    out.append(arr("uint8_t", "smp4vt_tbl_default_w_matrix_for_nonintra", w[1]))
    sh = load(folder, "short_header_formats_and_thresholds_check")
    fmt = [[0, 0, 0, 0] for _ in range(8)]
    for f, fw, fh, per_gob, gobs in sh[0]:
        fmt[f] = [fw, fh, per_gob, gobs]
    out.append(arr("int16_t", "smp4vt_tbl_svh_format", [v for r in fmt for v in r], 4))
    out.append(arr("uint8_t", "smp4vt_tbl_dc_vlc_thr", sh[1]))

    write(dst, "smp4vt_tables.h", out)


if __name__ == "__main__":
    main()
