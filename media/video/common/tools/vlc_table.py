"""Multi-level lookups of variable-length codes, in the form the decoders'
svdt_vlc reads: the first level is indexed by the next `bits` bits; an entry
packs the symbol (bits 8-31) with the code length (bits 0-7), or, with bit 7
of the low byte set, the offset of a subtable (bits 8-31) and its index
width (bits 0-6). 0 marks a bit pattern that is no code.
"""

import json
import os

ROOT_BITS = 9
SUB_BITS = 6


def build(codes, root_bits=ROOT_BITS):
    """codes: list of (bit string, symbol). Returns the flat entry list."""
    table = []

    def level(prefix_len, cands, width):
        base = len(table)
        table.extend([0] * (1 << width))
        groups = {}
        for bits, sym in cands:
            rest = bits[prefix_len:]
            if len(rest) <= width:
                start = int(rest, 2) << (width - len(rest)) if rest else 0
                for k in range(1 << (width - len(rest))):
                    assert table[base + start + k] == 0, "codes not prefix-free"
                    table[base + start + k] = (sym << 8) | len(bits)
            else:
                groups.setdefault(int(rest[:width], 2), []).append((bits, sym))
        for idx, sub in groups.items():
            longest = max(len(b) for b, _ in sub) - prefix_len - width
            w = min(SUB_BITS, longest)
            off = level(prefix_len + width, sub, w)
            table[base + idx] = (off << 8) | 0x80 | w
        return base

    level(0, codes, root_bits)
    return table


def emit_vlc(out, name, codes, prefix="static const"):
    table = build(codes)
    maxlen = max(len(b) for b, _ in codes)
    out.append("%s uint32_t %s_e[%d] = {%s};" % (prefix, name, len(table), ", ".join(map(str, table))))
    return "{%s_e, %d, %d}" % (name, ROOT_BITS, maxlen)


def load(folder, name):
    """The values of one table of the numeric table pack."""
    with open(os.path.join(folder, name + ".json")) as f:
        return json.load(f)["values"]
