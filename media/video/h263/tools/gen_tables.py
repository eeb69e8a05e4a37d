#!/usr/bin/env python3
"""Writes s263t_tables.cpp from the numeric table pack (JSON, one file a table).

Usage: gen_tables.py <table folder> <output .cpp>
The variable-length codes become direct lookups on the next bits of the
stream (MCBPC on 9, CBPY on 6, TCOEF on 12); an entry of 0 is no code.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../common/tools"))
from vlc_tables import arr, direct, load, tcoef, write  # noqa: E402


def main():
    folder, dst = sys.argv[1], sys.argv[2]
    out = []
    # MCBPC: length << 4 | (type - 3) << 2 | CBPC; stuffing is found before the lookup.
    mcbpc = [(b, (len(b) << 4) | ((t - 3) << 2) | c)
             for b, t, *rest in load(folder, "mcbpc_intra_table7") if t != "stuffing"
             for c in rest]
    out.append(arr("uint8_t", "s263t_tbl_mcbpc_intra", direct(9, mcbpc)))
    cbpy = [(b, (len(b) << 4) | intra) for b, intra, _ in load(folder, "cbpy_table13")]
    out.append(arr("uint8_t", "s263t_tbl_cbpy", direct(6, cbpy)))
    out.append(arr("uint16_t", "s263t_tbl_tcoef", tcoef(load(folder, "tcoef_table16"))))
    out.append(arr("uint16_t", "s263t_tbl_tcoef_aic", tcoef(load(folder, "tcoef_intra_annexI_tableI2"))))
    out.append(arr("int8_t", "s263t_tbl_dquant", load(folder, "dquant_table12")))
    out.append(arr("int8_t", "s263t_tbl_mq_dquant",
                   [r[3] for r in load(folder, "modified_quant_dquant_tableT2")]))
    out.append(arr("uint8_t", "s263t_tbl_mq_qp_chroma", load(folder, "modified_quant_chroma_tableT1")))
    scans = load(folder, "scans_annexI_pitch16")
    out.append(arr("uint8_t", "s263t_tbl_scan_zig", scans[0]))
    out.append(arr("uint8_t", "s263t_tbl_scan_hor", scans[1]))
    out.append(arr("uint8_t", "s263t_tbl_scan_ver", scans[2]))
    out.append(arr("uint8_t", "s263t_tbl_df_st", load(folder, "deblock_strength_tableJ2")))
    w, h, mba = [-1] * 8, [-1] * 8, [-1] * 8
    w[7] = h[7] = 0
    for fmt, fw, fh, m in load(folder, "source_format_check"):
        if fw > 0:
            w[fmt], h[fmt] = fw, fh
        mba[fmt] = m
    out.append(arr("int16_t", "s263t_tbl_sfmt_w", w))
    out.append(arr("int16_t", "s263t_tbl_sfmt_h", h))
    out.append(arr("int16_t", "s263t_tbl_max_mba", mba))

    write(dst, "s263t_tables.h", out)


if __name__ == "__main__":
    main()
