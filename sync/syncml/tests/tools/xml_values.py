#!/usr/bin/env python3
"""Prints each child element of a flat XML text's root as "name<TAB>hex",
the hex of its value as a reader of the format takes it: Base64 and
quoted-printable values decoded by their "enc" attribute, flag elements as the
letters of their sub-elements that hold "true"."""
import base64
import binascii
import quopri
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
for child in root:
    text = child.text or ""
    enc = child.get("enc")
    if len(child):
        value = "".join(c.tag for c in child if (c.text or "").lower() == "true").encode()
    elif enc == "base64":
        value = base64.b64decode(text)
    elif enc == "quoted-printable":
        value = quopri.decodestring(text.replace("\n", "\r\n").encode("latin-1"))
    else:
        value = text.encode("utf-8")
    print(child.tag + "\t" + binascii.hexlify(value).decode())
