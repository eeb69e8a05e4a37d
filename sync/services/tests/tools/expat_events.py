#!/usr/bin/env python3
"""Prints the events of python's expat for an XML file in the line form of
xml_events: "4 name", "1 name attribute value" per attribute in order,
"2 name", "3 name text" with consecutive character data merged, "0 name";
texts in the document's declared encoding, bytes outside printable ASCII
as \\xHH. A document expat refuses prints "error LINE"."""
import sys
import xml.parsers.expat


def quoted(text, encoding):
    out = []
    for b in text.encode(encoding):
        if b < 0x20 or b >= 0x7F or b == 0x5C:
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b))
    return "".join(out)


def main():
    data = open(sys.argv[1], "rb").read()
    lines, stack, text = [], [], []
    state = {"encoding": "utf-8"}

    def flush():
        if text:
            lines.append("3 %s %s" % (quoted(stack[-1], state["encoding"]),
                                      quoted("".join(text), state["encoding"])))
            del text[:]

    def decl(version, encoding, standalone):
        if encoding:
            state["encoding"] = encoding

    def start(name, attrs):
        flush()
        enc = state["encoding"]
        lines.append("4 " + quoted(name, enc))
        for i in range(0, len(attrs), 2):
            lines.append("1 %s %s %s" % (quoted(name, enc), quoted(attrs[i], enc),
                                         quoted(attrs[i + 1], enc)))
        lines.append("2 " + quoted(name, enc))
        stack.append(name)

    def end(name):
        flush()
        lines.append("0 " + quoted(name, state["encoding"]))
        stack.pop()

    p = xml.parsers.expat.ParserCreate()
    p.ordered_attributes = True
    p.XmlDeclHandler = decl
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = lambda t: text.append(t)
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError as e:
        print("error %d" % e.lineno)
        return 1
    print("\n".join(lines))
    return 0


sys.exit(main())
