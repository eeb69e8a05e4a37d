#!/usr/bin/env python3
"""Reader of the tagged fields of the m-obex message services.

Each argument is a file holding one reply body (or reply parameters). Every
field is printed on its own line as "<file index> <tag> <value>": numbers in
decimal, texts and raw-block heads as "text:<hex>" and "raw:<length>". The
tag must stand in the table below with the value type it is written with;
anything else (an unknown tag, a field cut short, a text without its
encoding code 2 or its zero byte) ends the reader with status 1.
"""
import struct
import sys

# tag: value type (0x01 text, 0x02 byte, 0x04 u16, 0x08 u32, 0x00 raw block)
TAGS = {
    0x81010101: 0x01, 0x81010102: 0x01, 0x81080103: 0x08, 0x81040104: 0x04,
    0x81040105: 0x04, 0x81020106: 0x02, 0x81020107: 0x02,
    0x81080201: 0x08, 0x81080202: 0x08,
    0x81010203: 0x01, 0x81010204: 0x01, 0x81010205: 0x01, 0x81010206: 0x01,
    0x81010207: 0x01, 0x81010208: 0x01,
    0x81080209: 0x08, 0x8108020a: 0x08, 0x8108020b: 0x08,
    0x8102020c: 0x02, 0x8102020d: 0x02, 0x8102020e: 0x02, 0x8102020f: 0x02,
    0x81020210: 0x02, 0x81020211: 0x02,
    0x81040212: 0x04, 0x81020213: 0x02, 0x81080214: 0x08, 0x81000215: 0x00,
    0x81080217: 0x08, 0x81020218: 0x02,
    0x81020219: 0x02, 0x8102021a: 0x02, 0x8102021b: 0x02, 0x8102021c: 0x02,
    0x8102021d: 0x02,
    0x8108021e: 0x08, 0x8108021f: 0x08, 0x81080220: 0x08, 0x81010221: 0x01,
    0x81080222: 0x08,
    0x81087f01: 0x08, 0x81087f02: 0x08, 0x81027f04: 0x02, 0x81087f05: 0x08,
    0x81018001: 0x01,
}
SIZES = {0x02: 1, 0x04: 2, 0x08: 4}
FORMATS = {0x02: ">B", 0x04: ">H", 0x08: ">I"}


def fail(index, at, why):
    sys.stderr.write("file %d, byte %d: %s\n" % (index, at, why))
    sys.exit(1)


def read(index, data, out):
    at = 0
    while at < len(data):
        if len(data) - at < 4:
            fail(index, at, "tag cut short")
        (tag,) = struct.unpack_from(">I", data, at)
        if tag >> 24 != 0x81 or tag not in TAGS:
            fail(index, at, "unknown tag 0x%08x" % tag)
        kind = (tag >> 16) & 0xFF
        if kind != TAGS[tag]:
            fail(index, at, "tag 0x%08x with the wrong value type" % tag)
        at += 4
        if kind in SIZES:
            if len(data) - at < SIZES[kind]:
                fail(index, at, "value cut short")
            (value,) = struct.unpack_from(FORMATS[kind], data, at)
            at += SIZES[kind]
            out.append("%d 0x%08x %d" % (index, tag, value))
        elif kind == 0x01:
            if len(data) - at < 6:
                fail(index, at, "text head cut short")
            length, code = struct.unpack_from(">IH", data, at)
            # L counts the code, the text and its zero byte: L - 2 bytes follow the code.
            if length < 3 or code != 2 or len(data) - at < 4 + length:
                fail(index, at, "bad text head L=%d code=%d" % (length, code))
            text = data[at + 6:at + 3 + length]
            if data[at + 3 + length] != 0:
                fail(index, at, "text without its zero byte")
            at += 4 + length
            out.append("%d 0x%08x text:%s" % (index, tag, text.hex()))
        else:  # raw block: its head; the bytes are the rest of the reply
            if len(data) - at < 4:
                fail(index, at, "raw head cut short")
            (length,) = struct.unpack_from(">I", data, at)
            out.append("%d 0x%08x raw:%d" % (index, tag, length))
            return


def main():
    out = []
    for index, name in enumerate(sys.argv[1:]):
        with open(name, "rb") as f:
            read(index, f.read(), out)
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()
