#!/usr/bin/env python3
"""Writes s264t_tables.cpp from the numeric table pack (JSON, one file a table).

Usage: gen_tables.py <table folder> <output .cpp>
The VLC tables are turned into leading-zero indexed lookups: a code is found
by the count of zero bits before its first 1 (capped at the table's largest)
and the bits after that 1; every entry packs code length (high byte) and
value (low byte), length 0 marking a bit pattern that is no code.
"""
import json
import os
import sys


def load(folder, name):
    with open(os.path.join(folder, name + ".json")) as f:
        return json.load(f)["values"]


def lz_table(codes):
    """codes: list of (bit string, value byte). Returns (maxlz, base[], sufbits[], entries[])."""
    maxlz = 0
    for bits, _ in codes:
        lz = bits.find("1")
        maxlz = max(maxlz, len(bits) if lz < 0 else lz)
    suf = [0] * (maxlz + 2)
    for bits, _ in codes:
        lz = bits.find("1")
        if lz >= 0:
            suf[lz] = max(suf[lz], len(bits) - lz - 1)
    base = []
    entries = []
    for lz in range(maxlz + 2):
        base.append(len(entries))
        sub = [0] * (1 << suf[lz])
        for bits, val in codes:
            clz = bits.find("1")
            if clz < 0:
                clz = len(bits)
            if clz != lz:
                continue
            rest = bits[lz + 1:]
            pad = suf[lz] - len(rest)
            if clz == len(bits):
                rest, pad = "", suf[lz]
            start = int(rest, 2) << pad if rest else 0
            for k in range(1 << pad):
                sub[start + k] = (len(bits) << 8) | val
        entries.extend(sub)
    # Longer zero runs than the table's longest: the all-zero code, if any.
    for bits, val in codes:
        if "1" not in bits:
            entries[base[maxlz + 1]] = (len(bits) << 8) | val
    return maxlz, base, suf, entries


def emit_lz(out, name, codes):
    maxlz, base, suf, entries = lz_table(codes)
    out.append("const s264t_vlc %s = {%d, {%s}, {%s}, %s_e};" %
               (name, maxlz, ", ".join(map(str, base)), ", ".join(map(str, suf)), name))
    return "static const uint16_t %s_e[%d] = {%s};" % (name, len(entries),
                                                     ", ".join(map(str, entries)))


def arr(ctype, name, vals, per_line=16):
    rows = []
    for i in range(0, len(vals), per_line):
        rows.append("    " + ", ".join(str(v) for v in vals[i:i + per_line]) + ",")
    return "const %s %s[%d] = {\n%s\n};" % (ctype, name, len(vals), "\n".join(rows))


def main():
    folder, dst = sys.argv[1], sys.argv[2]
    pre = []
    out = []
    # coeff_token: value = TotalCoeff << 2 | TrailingOnes.
    for cls, name in enumerate(["coeff_token_nC0to1", "coeff_token_nC2to3", "coeff_token_nC4to7"]):
        codes = [(b, (tc << 2) | t1) for b, t1, tc in load(folder, name)]
        pre.append(emit_lz(out, "s264t_vlc_coeff_token%d" % cls, codes))
    flc = [0] * 64
    for b, t1, tc in load(folder, "coeff_token_nC8up"):
        flc[int(b, 2)] = (6 << 8) | (tc << 2) | t1
    out.append(arr("uint16_t", "s264t_tbl_coeff_token_flc", flc))
    codes = [(b, (tc << 2) | t1) for b, t1, tc in load(folder, "coeff_token_chroma_dc_420")]
    pre.append(emit_lz(out, "s264t_vlc_coeff_token_dc", codes))
    names = []
    for i, tab in enumerate(load(folder, "total_zeros_4x4")):
        pre.append(emit_lz(out, "s264t_vlc_total_zeros%d" % (i + 1), [(b, v) for b, v in tab]))
        names.append("&s264t_vlc_total_zeros%d" % (i + 1))
    out.append("const s264t_vlc *const s264t_vlc_total_zeros[16] = {nullptr, %s};" % ", ".join(names))
    names = []
    for i, tab in enumerate(load(folder, "total_zeros_chroma_dc_420")):
        pre.append(emit_lz(out, "s264t_vlc_total_zeros_dc%d" % (i + 1), [(b, v) for b, v in tab]))
        names.append("&s264t_vlc_total_zeros_dc%d" % (i + 1))
    out.append("const s264t_vlc *const s264t_vlc_total_zeros_dc[4] = {nullptr, %s};" % ", ".join(names))
    names = []
    for i, tab in enumerate(load(folder, "run_before")):
        pre.append(emit_lz(out, "s264t_vlc_run_before%d" % (i + 1), [(b, v) for b, v in tab]))
        names.append("&s264t_vlc_run_before%d" % (i + 1))
    out.append("const s264t_vlc *const s264t_vlc_run_before[7] = {%s};" % ", ".join(names))

    cbp = load(folder, "cbp_me_mapping_420")
    out.append(arr("uint8_t", "s264t_tbl_cbp_intra", [r[1] for r in cbp]))
    out.append(arr("uint8_t", "s264t_tbl_zigzag4x4", load(folder, "zigzag_4x4_frame")))
    out.append(arr("uint8_t", "s264t_tbl_zigzag8x8", load(folder, "zigzag_8x8_frame")))
    out.append(arr("uint8_t", "s264t_tbl_cavlc8x8", load(folder, "zigzag_8x8_cavlc_interleave")))

    lps = load(folder, "cabac_range_tab_lps")
    out.append(arr("uint8_t", "s264t_tbl_range_lps", [v for row in lps for v in row]))
    trans = load(folder, "cabac_trans_idx")
    out.append(arr("uint8_t", "s264t_tbl_trans_lps", [r[1] for r in trans]))
    out.append(arr("uint8_t", "s264t_tbl_trans_mps", [r[2] for r in trans]))
    # The same by the engine's packed state s = pStateIdx << 1 | valMPS:
    # rLPS at 128 * ((range >> 6) & 3) + s; the next packed state after an
    # MPS at s, after an LPS at 128 + s (valMPS flips at pStateIdx 0).
    out.append(arr("uint8_t", "s264t_tbl_cabac_lps",
                   [lps[s >> 1][q] for q in range(4) for s in range(128)]))
    nxt = [(trans[s >> 1][2] << 1) | (s & 1) for s in range(128)]
    nxt += [(trans[s >> 1][1] << 1) | ((s & 1) ^ (1 if s >> 1 == 0 else 0)) for s in range(128)]
    out.append(arr("uint8_t", "s264t_tbl_cabac_next", nxt))
    mn = load(folder, "cabac_init_mn_I")
    out.append(arr("int8_t", "s264t_tbl_cabac_init_mn", [v for row in mn for v in row]))
    inc8 = load(folder, "cabac_ctxidxinc_8x8_frame")
    out.append(arr("uint8_t", "s264t_tbl_sig8x8", [r[1] for r in inc8]))
    out.append(arr("uint8_t", "s264t_tbl_last8x8", [r[2] for r in inc8]))

    out.append(arr("uint8_t", "s264t_tbl_qp_scale_c_w_clip51", load(folder, "qpc_80_clipped")))
    ab = load(folder, "deblock_alpha_beta_80_clipped")
    out.append(arr("uint8_t", "s264t_tbl_df_alpha_w_clip51", [r[0] for r in ab]))
    out.append(arr("uint8_t", "s264t_tbl_df_beta_w_clip51", [r[1] for r in ab]))
    tc0 = load(folder, "deblock_tc0_80_clipped")
    out.append(arr("uint8_t", "s264t_tbl_df_tc0_w_clip51", [v for row in tc0 for v in row], 5))

    out.append(arr("uint8_t", "s264t_tbl_dq_matrix", [v for row in load(folder, "norm_adjust_4x4") for v in row]))
    out.append(arr("uint8_t", "s264t_tbl_dq_matrix8x8",
                   [v for row in load(folder, "norm_adjust_8x8") for v in row]))
    d = load(folder, "default_scaling_lists")
    out.append(arr("uint8_t", "s264t_tbl_dq_intra_default", d[0]))
    out.append(arr("uint8_t", "s264t_tbl_dq_inter_default", d[1]))
    out.append(arr("uint8_t", "s264t_tbl_dq8x8_intra_default", d[2]))
    out.append(arr("uint8_t", "s264t_tbl_dq8x8_inter_default", d[3]))

    text = ["// Generated by tools/gen_tables.py from the numeric table pack; do not edit.",
            "// clang-format off",
            '#include "s264t_tables.h"', "", "namespace {"] + pre + ["}  // namespace", ""] + out + [""]
    with open(dst, "w") as f:
        f.write("\n".join(text))


if __name__ == "__main__":
    main()
