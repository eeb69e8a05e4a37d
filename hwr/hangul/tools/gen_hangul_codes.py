#!/usr/bin/env python3
"""Writes the Hangul code tables of the recogniser (hangul_code_tables.cpp):
the internal code's fields against Unicode, KSSM (johab) and KS X 1001
(EUC-KR), derived from Python's own codecs and Unicode names so that the
tables come from the published standards and nothing else; and the
vowel/final pairs that KS X 1001's syllables allow.

The module also serves the exhaustive test: reference_rows() lists, for every
modern syllable and compatibility jamo, the code the standards give in each
form.

Usage: gen_hangul_codes.py > hwr/hangul/src/hangul_code_tables.cpp
       gen_hangul_codes.py --reference > hangul_code_ref.inc
"""
import sys
import unicodedata

MISS = 0x3F3F  # the two-byte "??" a conversion hands out for no code


def letter_suffix(ch):
    """The letter part of a jamo's Unicode name ("KIYEOK", "A", ...)."""
    name = unicodedata.name(ch)
    for prefix in ("HANGUL LETTER ", "HANGUL CHOSEONG ", "HANGUL JUNGSEONG ", "HANGUL JONGSEONG "):
        if name.startswith(prefix):
            return name[len(prefix):]
    raise ValueError(name)


# Consonant index i (1..30) is compatibility jamo U+3130 + i.
CONSONANT_INDEX = {letter_suffix(chr(0x3130 + i)): i for i in range(1, 31)}
# Unicode's conjoining order of the 19 initials and 27 finals, as indices.
INITIALS = [CONSONANT_INDEX[letter_suffix(chr(0x1100 + k))] for k in range(19)]
FINALS = [CONSONANT_INDEX[letter_suffix(chr(0x11A8 + k))] for k in range(27)]


def vowel_slot(v):
    """Slot of vowel ordinal v (0 = A .. 20 = I) in the medial field."""
    return 8 * (v // 6) + 2 + v % 6


def ksa_of_syllable(code):
    """Internal code of a modern syllable, from its conjoining decomposition."""
    parts = unicodedata.normalize("NFD", chr(code))
    cho = CONSONANT_INDEX[letter_suffix(parts[0])]
    jung = vowel_slot(ord(parts[1]) - 0x1161)
    jong = CONSONANT_INDEX[letter_suffix(parts[2])] if len(parts) > 2 else 0
    return 0x8000 | cho << 10 | jung << 5 | jong


def ksa_of_jamo(code):
    """Internal code of a compatibility jamo: a consonant that can begin a
    syllable sits in the initial field, a cluster in the final field."""
    if code >= 0x314F:
        return 0x8000 | vowel_slot(code - 0x314F) << 5
    i = code - 0x3130
    return 0x8000 | (i << 10 if i in INITIALS else i)


def two_bytes(data):
    """A two-byte code as a 16-bit value; longer forms are no code."""
    return data[0] << 8 | data[1] if len(data) == 2 else MISS


def kssm(ch):
    return two_bytes(ch.encode("johab"))


def ksc(ch):
    return two_bytes(ch.encode("euc_kr"))


def ksc_syllables():
    """The 2,350 syllables of KS X 1001 in code order."""
    out = []
    for row in range(0xB0, 0xC9):
        for cell in range(0xA1, 0xFF):
            out.append(ord(bytes([row, cell]).decode("euc_kr")))
    return out


def fields_of(code):
    """The three 5-bit fields of a KSSM code."""
    return code >> 10 & 31, code >> 5 & 31, code & 31


def tables():
    seq = [[0] * 32 for _ in range(3)]
    for k, i in enumerate(INITIALS):
        seq[0][i] = k + 1
    for v in range(21):
        seq[1][vowel_slot(v)] = v + 1
    for k, i in enumerate(FINALS):
        seq[2][i] = k + 1

    cho = [i << 10 for i in INITIALS]
    jung = [vowel_slot(v) << 5 for v in range(21)]
    jong = [0] + FINALS

    jung_unicode = [MISS] * 32
    jung_ksc = [MISS] * 32
    for v in range(21):
        jung_unicode[vowel_slot(v)] = 0x314F + v
        jung_ksc[vowel_slot(v)] = ksc(chr(0x314F + v))
    cho_ksc = [MISS] * 32
    for i in range(1, 31):
        cho_ksc[i] = ksc(chr(0x3130 + i))

    # KSSM field codes, read off the johab forms: the fill codes of a lone
    # consonant, the initial of every consonant that begins a syllable, the
    # medial of every vowel after the first initial, the final of every final.
    fill_cho = fields_of(kssm("\u314f"))[0]
    _, fill_jung, fill_jong = fields_of(kssm("\u3131"))
    kssm_rows = [[0, 0, 0] for _ in range(32)]
    kssm_rows[0][0] = fill_cho
    kssm_rows[0][2] = fill_jong
    kssm_rows[0][1] = kssm_rows[1][1] = fill_jung
    for k, i in enumerate(INITIALS):
        kssm_rows[i][0] = fields_of(kssm(chr(0xAC00 + k * 588)))[0]
    for v in range(21):
        kssm_rows[vowel_slot(v)][1] = fields_of(kssm(chr(0xAC00 + v * 28)))[1]
    for k, i in enumerate(FINALS):
        kssm_rows[i][2] = fields_of(kssm(chr(0xAC00 + k + 1)))[2]

    ksc_ksa = [ksa_of_syllable(c) for c in ksc_syllables()]
    index = [0] * 32
    for i in range(1, 31):
        index[i] = next(p for p, k in enumerate(ksc_ksa) if (k >> 10 & 31) >= i)
    index[31] = len(ksc_ksa) - 1
    # Which final may follow which vowel: the pairs that KS X 1001's
    # syllables use; no vowel allows every consonant.
    jj = [[0] * 32 for _ in range(32)]
    jj[0] = [1] * 32
    for k in ksc_ksa:
        jj[k >> 5 & 31][0] = 1
        jj[k >> 5 & 31][k & 31] = 1
    return {
        "jj": jj,
        "seq": seq, "cho": cho, "jung": jung, "jong": jong,
        "jung_unicode": jung_unicode, "jung_ksc": jung_ksc, "cho_ksc": cho_ksc,
        "kssm": kssm_rows, "ksc_ksa": ksc_ksa, "index": index,
    }


def fmt(values, per_line=12):
    lines = []
    for k in range(0, len(values), per_line):
        lines.append("    " + ", ".join("0x%04X" % v for v in values[k:k + per_line]) + ",")
    return "\n".join(lines)


def write_tables(out):
    t = tables()
    out.write("// Hangul code tables: the internal code's initial, medial and final fields\n"
              "// against Unicode, KSSM and KS X 1001, and the vowel/final pairs of\n"
              "// KS X 1001's syllables. Written by\n"
              "// hwr/hangul/tools/gen_hangul_codes.py; do not edit.\n"
              '#include "hwr/hangul_code.h"\n#include "hwr/hangul_match.h"\n\n// clang-format off\nnamespace hwr {\n\n')
    out.write("const int32_t _nKSA2Seq[3][32] = {\n")
    for row in t["seq"]:
        out.write("    {" + ", ".join(str(v) for v in row[:16]) + ",\n     "
                  + ", ".join(str(v) for v in row[16:]) + "},\n")
    out.write("};\n\n")
    for name, key, n in (("_unUnicode2KsaCho", "cho", 19), ("_unUnicode2KsaJung", "jung", 21),
                         ("_unUnicode2KsaJong", "jong", 28), ("unJUNGUnicode", "jung_unicode", 32),
                         ("unJUNGKSC", "jung_ksc", 32), ("unCHOKSC", "cho_ksc", 32),
                         ("uKscIndex", "index", 32), ("uKSC_KSA", "ksc_ksa", 2350)):
        assert len(t[key]) == n
        out.write("const uint16_t %s[%d] = {\n%s\n};\n\n" % (name, n, fmt(t[key])))
    out.write("const uint8_t KSA_KSSM[32][3] = {\n")
    for row in t["kssm"]:
        out.write("    {%d, %d, %d},\n" % tuple(row))
    out.write("};\n\n")
    out.write("const uint8_t _cJJMatrix[32][32] = {\n")
    for row in t["jj"]:
        out.write("    {" + ", ".join(str(v) for v in row) + "},\n")
    out.write("};\n\n}  // namespace hwr\n// clang-format on\n")


def reference_rows():
    """(Unicode, internal code, KSSM, KS X 1001) of every modern syllable and
    every compatibility jamo."""
    rows = []
    for code in range(0xAC00, 0xD7A4):
        rows.append((code, ksa_of_syllable(code), kssm(chr(code)), ksc(chr(code))))
    for code in range(0x3131, 0x3164):
        rows.append((code, ksa_of_jamo(code), kssm(chr(code)), ksc(chr(code))))
    return rows


def write_reference(out):
    out.write("// Written by gen_hangul_codes.py --reference from python's codecs.\n")
    for row in reference_rows():
        out.write("{0x%04X, 0x%04X, 0x%04X, 0x%04X},\n" % row)


if __name__ == "__main__":
    if sys.argv[1:] == ["--reference"]:
        write_reference(sys.stdout)
    else:
        write_tables(sys.stdout)
