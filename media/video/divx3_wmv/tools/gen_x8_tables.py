#!/usr/bin/env python3
"""Writes swmv8t_x8_tables.cpp, the tables of WMV8's X8 intra mode, from the
numeric table pack (JSON, one file a table).

Usage: gen_x8_tables.py <wmv8 table folder> <output .cpp>
The orientation, DC and AC code tables become the multi-level lookups of
../common/tools/vlc_table.py (one per table position; the two empty
orientation positions stay empty). The scans are the three X8 scans in a
row pitch of 8 with the normal scan as streams use it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "tools"))
from vlc_table import emit_vlc, load, write_tables  # noqa: E402


def arr(values):
    return "{%s}" % ", ".join(map(str, values))


def vlcs(body, name, positions, count):
    out = []
    for p, rows in enumerate(positions):
        if not rows:
            out.append("{nullptr, 0, 0}")
            continue
        assert len(rows) == count and [r[1] for r in rows] == list(range(count))
        out.append(emit_vlc(body, "%s%d" % (name, p), [(r[0], r[1]) for r in rows]))
    return out


def main():
    folder, target = sys.argv[1], sys.argv[2]
    body, tables = [], []
    orient = vlcs(body, "x8_orient", load(folder, "x8_orientation_tables"), 12)
    tables.append("const svdt_vlc swmv8td_x8_orient_tbl[8] = {%s};" % ", ".join(orient))
    dc = vlcs(body, "x8_dc", load(folder, "x8_dc_tables"), 34)
    tables.append("const svdt_vlc swmv8td_x8_dc_tbl[16] = {%s};" % ", ".join(dc))
    ac = vlcs(body, "x8_ac", load(folder, "x8_ac_tables"), 77)
    tables.append("const svdt_vlc swmv8td_x8_ac_tbl[32] = {%s};" % ", ".join(ac))
    scans = load(folder, "x8_scans_pitch8")
    # Row pitch 16 in the residual block, as the shared transform reads it.
    tables.append("const uint8_t swmv8t_tbl_iscan_x8[3][64] = {%s};" %
                  ", ".join(arr([(p >> 3) * 16 + (p & 7) for p in s]) for s in scans[:3]))
    small = load(folder, "x8_small_tables_check")
    remap, base, scan_of, comp, qmat, esc, five, weights = small
    tables.append("const uint8_t swmv8t_x8_remap[3][12] = {%s};" % ", ".join(arr(r) for r in remap))
    tables.append("const uint8_t swmv8t_x8_dc_base[17] = %s;" % arr(base))
    tables.append("const uint8_t swmv8t_x8_scan_of_mode[12] = %s;" % arr(scan_of))
    tables.append("const int8_t swmv8t_x8_comp_kind[13] = %s;" % arr(comp))
    tables.append("const uint16_t swmv8t_x8_qmat[64] = %s;" % arr(qmat))
    assert [e[0] for e in esc] == list(range(46, 73))
    tables.append("const uint8_t swmv8t_x8_esc[27][4] = {%s};" % ", ".join(arr(e[1:]) for e in esc))
    tables.append("const uint8_t swmv8t_x8_five[32][2] = {%s};" % ", ".join(arr(e) for e in five))
    tables.append("const uint16_t swmv8td_zero_pred_weights[64][2] = {%s};" %
                  ", ".join(arr(e) for e in weights))
    write_tables(target, "tools/gen_x8_tables.py", "swmv8t_x8_tables.h", body, tables)

if __name__ == "__main__":
    main()
