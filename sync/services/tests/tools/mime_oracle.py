#!/usr/bin/env python3
"""Checks the MIME codec against python's email package both ways.
usage: mime_oracle.py MIME_TOOL WORKDIR; prints each mismatch, exits 1 on any.

read:  email.mime messages through "mime_tool parse" give the part tree of
       walk() (types, charsets, file names, boundaries) and the first part's
       decoded body.
write: records through "mime_tool compose" parse with email's default policy
       into the expected structure, header words, bodies and attachments."""
import binascii
import email
import email.header
import email.policy
import json
import os
import re
import subprocess
import sys
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.message import Message

TOOL, WORK = sys.argv[1], sys.argv[2]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL " + what)


def unhex(v):
    return None if v is None else binascii.unhexlify(v)


def param(text, name):
    m = re.search(r'(?:^|[;\s])' + name + r'=("([^"]*)"|[^\s;]*)', text or "")
    return None if not m else (m.group(2) if m.group(2) is not None else m.group(1))


def flatten(parts):
    for p in parts:
        yield p
        yield from flatten(p["children"])


def parse_with_tool(data, name):
    path = os.path.join(WORK, name + ".eml")
    with open(path, "wb") as f:
        f.write(data)
    out = subprocess.run([TOOL, "parse", path], capture_output=True)
    return json.loads(out.stdout)


def attachment(data, filename, quoted=True):
    a = MIMEApplication(data, Name=filename)
    a.add_header("Content-Disposition", "attachment", filename=filename)
    return a


def read_cases():
    cases = []
    cases.append(("plain", MIMEText("Hello\nsecond line\n", "plain", "us-ascii")))
    m = MIMEMultipart("mixed")
    m["Subject"] = "=?iso-8859-1?q?a_b?= and =?utf-8?b?w6nDqQ==?= =?utf-8?b?w6k=?="
    m["From"] = "Sender <s@example.com>"
    m["To"] = "a@example.com,\r\n b@example.com"
    m.attach(MIMEText("caf\xe9 body\n" * 30, "plain", "iso-8859-1"))
    alt = MIMEMultipart("alternative")
    alt.attach(MIMEText("text version", "plain", "utf-8"))
    alt.attach(MIMEText("<p>html version</p>", "html", "utf-8"))
    m.attach(alt)
    m.attach(attachment(bytes(range(256)), "table.bin"))
    m.attach(attachment(b"GIF89a", "picture.gif"))
    cases.append(("nested", m))
    m = MIMEMultipart("mixed", boundary="simple-boundary_1")
    m.attach(MIMEText("quoted boundary body", "plain", "us-ascii"))
    m.attach(attachment(b"x", "notes.txt"))
    cases.append(("quoted", m))
    m = MIMEMultipart("mixed", boundary="unquoted.boundary-2")
    m.attach(MIMEText("\u00e9t\u00e9 " * 40, "plain", "utf-8"))
    m.attach(MIMEText("second", "plain", "us-ascii"))
    cases.append(("unquoted", m))
    return cases


def check_read():
    for name, msg in read_cases():
        data = msg.as_bytes(policy=email.policy.SMTP)
        if name == "unquoted":
            data = data.replace(b'boundary="unquoted.boundary-2"', b"boundary=unquoted.boundary-2")
        ours = parse_with_tool(data, name)
        theirs = email.message_from_bytes(data, policy=email.policy.default)
        if ours["result"] != 4:
            fail("%s: parse result %d" % (name, ours["result"]))
            continue
        parts = list(flatten(ours["parts"]))
        walked = list(theirs.walk())
        if len(parts) != len(walked):
            fail("%s: %d parts, email has %d" % (name, len(parts), len(walked)))
            continue
        for i, (p, w) in enumerate(zip(parts, walked)):
            ctype = unhex(p["content_type_hex"]).decode().split(";")[0].strip().lower()
            if ctype != w.get_content_type():
                fail("%s part %d: type %s, email %s" % (name, i, ctype, w.get_content_type()))
            if w.is_multipart():
                b = unhex(p["boundary_hex"])
                if b != ("--" + w.get_boundary()).encode():
                    fail("%s part %d: boundary %r" % (name, i, b))
                continue
            cs = unhex(p["charset_hex"])
            if (cs.decode().lower() if cs else None) != w.get_content_charset():
                fail("%s part %d: charset %r, email %r" % (name, i, cs, w.get_content_charset()))
            fn = unhex(p["filename_hex"])
            if (fn.decode() if fn else None) != w.get_filename():
                fail("%s part %d: file name %r, email %r" % (name, i, fn, w.get_filename()))
        first = walked[1] if theirs.is_multipart() else walked[0]
        if not first.is_multipart():
            body = unhex(ours["decodedBody_hex"])
            if body != first.get_payload(decode=True):
                fail("%s: first body %r, email %r" % (name, body, first.get_payload(decode=True)))
        if name == "nested":
            want = [b"a b", b"and", "\u00e9\u00e9\u00e9".encode()]
            subject = unhex(ours["subject_hex"])
            if subject != b"a b and " + "\u00e9\u00e9\u00e9".encode():
                fail("nested: subject %r" % subject)
            if unhex(ours["to_hex"]) != b"a@example.com, b@example.com":
                fail("nested: folded To %r" % unhex(ours["to_hex"]))
    # A plain message without MIME headers: its body is the decoded body.
    plain = b"From: a@example.com\r\nTo: b@example.com\r\nX-Priority: 1\r\n\r\nJust text\r\n"
    ours = parse_with_tool(plain, "notmime")
    if ours["parts"] != [] or unhex(ours["decodedBody_hex"]) != b"Just text\r\n" or ours["priority"] != 1:
        fail("not MIME: %r" % ours)
    # Nesting: 32 levels read, 33 fail.
    for depth, result in ((32, 4), (33, 2)):
        inner = MIMEText("leaf", "plain", "us-ascii")
        for level in range(depth - 1):
            outer = MIMEMultipart("mixed", boundary="b%d" % level)
            outer.attach(inner)
            inner = outer
        outer = MIMEMultipart("mixed", boundary="top")
        outer.attach(inner)
        ours = parse_with_tool(outer.as_bytes(policy=email.policy.SMTP), "deep%d" % depth)
        if ours["result"] != result or (result == 2 and ours["parts"] != []):
            fail("nesting %d: result %d" % (depth, ours["result"]))


def compose(record, name):
    path = os.path.join(WORK, name + ".json")
    with open(path, "w") as f:
        json.dump(record, f)
    out = subprocess.run([TOOL, "compose", path], capture_output=True)
    if out.returncode != 0:
        fail("%s: compose exit %d %r" % (name, out.returncode, out.stderr))
    return out.stdout


def words(text):
    return text.split()


def check_write():
    files = {}
    for fname, data in (("photo.JPG", b"\xff\xd8\xff"), ("notes.txt", b"text"), ("archive.tar.gz", b"\x1f\x8b")):
        path = os.path.join(WORK, fname)
        with open(path, "wb") as f:
            f.write(data)
        files[fname] = path
    records = [
        ("seven", {"to": "bob@example.com", "from": "amy@example.com", "subject": "Plain words only",
                   "body": "Hello Bob,\r\nsee you at 10.\r\n", "date": "Tue, 2 Mar 2010 9:5:7 +0900",
                   "seed": "7"}, "7bit", []),
        ("qp", {"to": "bob@example.com", "subject": "Bell \x07 in the subject " + "long " * 20,
                "body": "Line with a bell \x07 and = sign " * 10 + "\r\nend",
                "attachments": files["photo.JPG"] + "," + os.path.join(WORK, "missing.png") + "," +
                files["notes.txt"], "seed": "99"}, "quoted-printable",
         [("photo.JPG", "image/jpeg"), ("notes.txt", "text/plain")]),
        ("b64", {"to": "carol@example.com", "cc": "dave@example.com", "bcc": "eve@example.com",
                 "replyTo": "amy@example.com", "subject": "Binary\x01\x02\x03 body",
                 "body": "".join(chr(c) for c in range(1, 32)) * 4 + "tail",
                 "attachments": files["archive.tar.gz"]}, "base64",
         [("archive.tar.gz", "application/x-gzip")]),
    ]
    for name, record, method, attachments in records:
        data = compose(record, name)
        for line in data.split(b"\r\n"):
            if len(line) > 76:
                fail("%s: line of %d characters: %r" % (name, len(line), line[:80]))
        msg = email.message_from_bytes(data, policy=email.policy.default)
        for key, header in (("to", "To"), ("subject", "Subject"), ("cc", "Cc"), ("bcc", "Bcc")):
            if key not in record:
                continue
            # The header as written, unfolded, through decode_header.
            line = re.search((header + r": (.*?)\r\n(?![ \t])").encode(), data, re.S)
            if not line:
                fail("%s: no %s header" % (name, header))
                continue
            parts = email.header.decode_header(
                re.sub(r"\r\n[ \t]", " ", line.group(1).decode("latin-1")))
            got = b"".join(b if isinstance(b, bytes) else b.encode("latin-1") for b, _ in parts)
            want = record[key].encode("latin-1")
            if key in ("to", "cc", "bcc"):
                want = b"<" + want + b">"
            # Blanks between two encoded words are not part of the text.
            if words(got.decode("latin-1")) != words(want.decode("latin-1")) and \
                    got.replace(b" ", b"") != want.replace(b" ", b""):
                fail("%s: %s %r, want %r" % (name, header, got, want))
        body_part = msg
        if attachments:
            if msg.get_content_type() != "multipart/mixed":
                fail("%s: type %s" % (name, msg.get_content_type()))
                continue
            b = msg.get_boundary()
            if len(b) != 34 or not b.endswith("_++======") or not re.match("^[0-9a-f]{25}", b):
                fail("%s: boundary %r" % (name, b))
            parts = msg.get_payload()
            body_part = parts[0]
            got = [(p.get_filename(), p.get_content_type()) for p in parts[1:]]
            if got != attachments:
                fail("%s: attachments %r, want %r" % (name, got, attachments))
            for p in parts[1:]:
                # Empty: only the line break that ends every part's content.
                if p.get_payload(decode=True) not in (b"", b"\r\n"):
                    fail("%s: attachment content %r" % (name, p.get_payload(decode=True)))
        if body_part["Content-Transfer-Encoding"] != method:
            fail("%s: method %s, want %s" % (name, body_part["Content-Transfer-Encoding"], method))
        want = record["body"].encode("latin-1")
        if method == "7bit":
            want += b"\r\n"
            if body_part.get_content_charset() != "us-ascii":
                fail("%s: charset %s" % (name, body_part.get_content_charset()))
        if body_part.get_payload(decode=True) != want:
            fail("%s: body %r, want %r" % (name, body_part.get_payload(decode=True)[:60], want[:60]))


check_read()
check_write()
print("ok" if not failures else "%d failures" % len(failures))
sys.exit(1 if failures else 0)
