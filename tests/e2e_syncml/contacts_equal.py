"""Compares two folders of vCards (one or more cards per file) as sets of
normalised contacts: N, FN, TEL and EMAIL with their type sets, ADR, ORG,
TITLE, NOTE, BDAY and the PHOTO's bytes. vCard 2.1 (bare type parameters,
quoted-printable, CHARSET) and 3.0 (TYPE=, escapes) read the same; REV,
PRODID, VERSION and empty properties are left out. Prints the differences
and exits 1 when the folders differ.

Usage: contacts_equal.py [--props N,FN,...] FOLDER_A FOLDER_B
(--props compares only those properties, e.g. what a device announces.)
"""
import base64
import os
import quopri
import sys

import vobject

KEPT = {"N", "FN", "TEL", "EMAIL", "ADR", "ORG", "TITLE", "NOTE", "BDAY", "PHOTO"}
TYPED = {"TEL", "EMAIL", "ADR"}
# Type words that say nothing about the number or address.
NEUTRAL = {"VOICE", "INTERNET", "PREF", "X-EVOLUTION-UI-SLOT"}


def cards_of(folder):
    texts = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read().decode("utf-8", "replace")
        texts.append(raw)
    return "\r\n".join(texts)


def decoded(line):
    params = {k.upper(): [v.upper() for v in vs] for k, vs in line.params.items()}
    value = line.value
    encoding = params.get("ENCODING", [""])[0]
    if isinstance(value, bytes):
        return value, params
    if encoding == "QUOTED-PRINTABLE":
        charset = params.get("CHARSET", ["UTF-8"])[0]
        value = quopri.decodestring(value.encode("latin-1", "replace")).decode(charset, "replace")
    elif encoding in ("B", "BASE64"):
        return base64.b64decode(value), params
    return value, params


def types_of(line, params):
    words = set(getattr(line, "singletonparams", []) or [])
    for v in params.get("TYPE", []):
        words.update(v.split(","))
    return frozenset(w.upper() for w in words if w and w.upper() not in NEUTRAL)


def text_of(name, value):
    if isinstance(value, bytes):
        return value
    if name in ("N", "ADR"):
        parts = [str(p) if not isinstance(p, list) else ",".join(p) for p in
                 (value if isinstance(value, (list, tuple)) else str(value).split(";"))]
        return tuple(p.strip() for p in parts)
    if isinstance(value, list):
        return ";".join(str(v) for v in value)
    return str(value).replace("\r\n", "\n").strip()


def structured(name, value):
    # vobject gives N and ADR as objects; read their fields in order.
    if name == "N" and hasattr(value, "family"):
        return tuple(str(x).strip() for x in (value.family, value.given, value.additional,
                                              value.prefix, value.suffix))
    if name == "ADR" and hasattr(value, "street"):
        return tuple(str(x).strip() for x in (value.box, value.extended, value.street,
                                              value.city, value.region, value.code,
                                              value.country))
    if name == "ORG" and isinstance(value, list):
        return ";".join(v for v in value if v)
    return text_of(name, value)


def normalised(card, kept):
    props = []
    for line in card.lines():
        name = line.name.upper()
        if name not in kept:
            continue
        value, params = decoded(line)
        if name in ("N", "ADR") and isinstance(value, str):
            value = vobject.vcard.splitFields(value) if hasattr(vobject.vcard, "splitFields") \
                else value.split(";")
        v = structured(name, value)
        if v in ("", b"", ()) or (isinstance(v, tuple) and not any(v)):
            continue
        if name == "NOTE" and isinstance(v, str):
            v = v.replace("\\n", "\n")
        props.append((name, types_of(line, params) if name in TYPED else frozenset(), v))
    return tuple(sorted(props, key=repr))


def read(folder, kept):
    text = cards_of(folder)
    out = []
    for card in vobject.readComponents(text, allowQP=True):
        out.append(normalised(card, kept))
    return sorted(out, key=repr)


def main():
    args = sys.argv[1:]
    kept = KEPT
    if len(args) == 4 and args[0] == "--props":
        kept = set(args[1].split(",")) & KEPT
        args = args[2:]
    if len(args) != 2:
        print(__doc__)
        return 2
    sys.argv[1:] = args
    a, b = read(args[0], kept), read(args[1], kept)
    if a == b:
        print("%d contacts, equal" % len(a))
        return 0
    only_a = [c for c in a if c not in b]
    only_b = [c for c in b if c not in a]
    print("%d against %d contacts" % (len(a), len(b)))
    for c in only_a[:5]:
        print("only in %s: %r" % (sys.argv[1], c))
    for c in only_b[:5]:
        print("only in %s: %r" % (sys.argv[2], c))
    return 1


if __name__ == "__main__":
    sys.exit(main())
