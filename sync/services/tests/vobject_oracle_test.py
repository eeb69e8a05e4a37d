#!/usr/bin/python3
"""The agent's vObject codec against python3-vobject, through vitem_tool:

- items the codec writes (templates 0, 1 and 2) read by vobject;
- the corpus and vobject's own vCard 3.0 items read by the codec, member by
  member beside vobject's reading of the same text;
- decode(encode(record)) == record for the members the codec decodes.

    vobject_oracle_test.py VITEM_TOOL CORPUS_FOLDER
"""
import base64
import codecs
import glob
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import vobject
from vobject.base import getLogicalLines, textLineToContentLine
from vobject.icalendar import stringToTextValues

TOOL = None
CORPUS = None

TYPE_NAMES = {
    "X-CUSTOM", "X-ETC", "INTERNET", "HOME", "WORK", "VOICE", "FAX", "MSG", "CELL", "PREF", "PAGER",
    "BBS", "MODEM", "CAR", "ISDN", "VIDEO", "PCS", "DOM", "INTL", "POSTAL", "PARCEL", "JPEG", "BASIC",
    "GIF", "BMP", "JPG", "AIM", "WINDOWSLIVE", "YAHOO", "SKYPE", "QQ", "GOOGLETALK", "ICQ", "JABBER",
    "X-CALLBACK", "X-MAIN", "X-RADIO", "X-TELEX", "X-TTYTTD", "X-MMS", "X-ASSISTANT"}
CATEGORY_BITS = {
    "APPOINTMENT": 0x1, "BUSINESS": 0x2, "EDUCATION": 0x4, "HOLIDAY": 0x8, "MEETING": 0x10,
    "MISCELLANEOUS": 0x20, "PERSONAL": 0x40, "PHONE CALL": 0x80, "SICK DAY": 0x100,
    "SPECIAL OCCASION": 0x200, "TRAVEL": 0x400, "VACATION": 0x800, "ANNIVERSARY": 0x1000,
    "MEMO": 0x8000, "BIRTHDAY": 0x10000}
CLASS_BITS = {"PUBLIC": 0x1, "PRIVATE": 0x2, "CONFIDENTIAL": 0x4}
STATUS_BITS = {
    "TENTATIVE": 0x1, "CONFIRMED": 0x2, "CANCELLED": 0x4, "NEEDS ACTION": 0x8, "COMPLETED": 0x10,
    "IN PROCESS": 0x20, "DRAFT": 0x40, "FINAL": 0x80, "ACCEPTED": 0x100, "SENT": 0x200,
    "DECLINED": 0x400, "DELEGATED": 0x800, "ON GOING": 0x1000}


# ------------------------------------------------------------------ the tool

def run_tool(*args):
    r = subprocess.run([TOOL] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise AssertionError("vitem_tool %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
    return r.stdout


def decode_bytes(kind, data, templet=0):
    with tempfile.NamedTemporaryFile(suffix=".item") as f:
        f.write(data)
        f.flush()
        return json.loads(run_tool("decode", kind, str(templet), f.name))


def encode(kind, record, templet):
    with tempfile.NamedTemporaryFile("w", suffix=".json", encoding="utf-8") as f:
        json.dump(record, f, ensure_ascii=False)
        f.flush()
        return run_tool("encode", kind, str(templet), f.name)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def ours_bytes(units_text):
    """The bytes a charset other than UTF-8 and Latin-1 leaves packed in a
    UCS-2 member."""
    raw = units_text.encode("utf-16-le", "surrogatepass")
    return raw.rstrip(b"\x00")


# ------------------------------------------------------------------ vobject's reading

def content_lines(text):
    """vobject's logical lines (unfolded, quoted-printable and charset
    decoded) with their parameters. vobject leaves a value whose ENCODING
    is written in lower case as it stands; such values are decoded here."""
    out = []
    for line, n in getLogicalLines(io.StringIO(text), allowQP=True):
        cl = textLineToContentLine(line, n)
        encoding = [v for v in cl.params.get("ENCODING", []) if v.upper() == "QUOTED-PRINTABLE"]
        if encoding:
            charset = cl.params.get("CHARSET", ["utf-8"])[0]
            cl.value = codecs.decode(cl.value.encode("latin-1"), "quoted-printable").decode(charset)
        out.append(cl)
    return out


def text_value(raw):
    """A value with its backslash escapes removed (vCard 2.1 reading: a
    backslash keeps the byte after it, so \\n reads as n)."""
    return re.sub(r"\\(.)", r"\1", raw, flags=re.S)


def parts(raw, count):
    fields = stringToTextValues(raw, listSeparator=";", charList=";")
    fields = [text_value(f) for f in fields[:count]]
    return fields + [""] * (count - len(fields))


def types_of(line):
    values = list(line.singletonparams)
    for v in line.params.values():
        values += v
    return sorted(v.upper() for v in values if v.upper() in TYPE_NAMES)


def is_phone(v):
    return bool(v) and re.fullmatch(r"\+?[0-9#*\-Pp]*", v) is not None and "+" not in v[1:]


def decode_text(data):
    """The item as text, and the charset that its CHARSET parameters name."""
    if b"SHIFT_JIS" in data.upper():
        return data.decode("shift_jis"), "shift_jis"
    for charset in ("utf-8", "latin-1"):
        try:
            return data.decode(charset), charset
        except UnicodeDecodeError:
            continue


def expected_card(text):
    """What the codec must read from a vCard, from vobject's lines."""
    e = {"TELList": [], "EMAILList": [], "ADRList": [], "ORGList": [], "URLList": [], "NICKNAME": []}
    for line in content_lines(text):
        if line.group:
            continue  # grouped names (item1.TEL) are not read
        name, value = line.name, line.value
        if name == "FN" and value:
            e["FULLNAME"] = text_value(value)
        elif name == "N":
            p = parts(value, 5)
            if any(p):
                e["NAME"] = dict(zip(("family", "given", "additional", "prefix", "suffix"), p))
        elif name == "TEL" and is_phone(value):
            e["TELList"].append({"text": value, "types": types_of(line)})
        elif name == "EMAIL" and value and " " not in value:
            e["EMAILList"].append({"text": text_value(value), "types": types_of(line)})
        elif name == "ADR":
            p = parts(value, 7)
            if any(p):
                keys = ("pobox", "extended", "street", "locality", "region", "postalcode", "country")
                e["ADRList"].append(dict(zip(keys, p), types=types_of(line)))
        elif name == "ORG":
            p = parts(value, 4)
            if any(p):
                e["ORGList"].append(dict(zip(("name", "unit1", "unit2", "unit3"), p), types=types_of(line)))
        elif name == "URL" and value:
            e["URLList"].append({"address": text_value(value), "types": types_of(line)})
        elif name in ("TITLE", "ROLE") and value:
            e[name] = text_value(value)
        elif name == "NICKNAME" and value:
            e["NICKNAME"].append(text_value(value))
        elif name == "BDAY" and value:
            digits = re.findall(r"\d+", value)
            if "-" in value:
                y, m, d = (list(map(int, digits)) + [0, 0, 0])[:3]
            else:
                s = digits[0] if digits else ""
                y, m, d = int(s[0:4] or 0), int(s[4:6] or 0), int(s[6:8] or 0)
            e["BDAY"] = (y, m, d)
        elif name == "PHOTO":
            e["PHOTO"] = (re.sub(r"\s", "", value), types_of(line))
        elif name == "X-GROUP":
            ids = []
            for v in value.split(","):
                if not v:
                    break
                ids.append(int(re.match(r"\s*[-+]?\d*", v).group() or 0))
            e["pnGroupID"] = [i for i in ids if i > 0]
    return {k: v for k, v in e.items() if v != []}


def ours_card(j, charset):
    """The tool's JSON in the shape of expected_card."""
    def t(v):
        if v is None:
            return ""
        if charset == "shift_jis" and any(ord(c) > 0x7F for c in v):
            return ours_bytes(v).decode("shift_jis")  # CHARSET=SHIFT_JIS values stay bytes
        return v

    o = {}
    if "FULLNAME" in j:
        o["FULLNAME"] = t(j["FULLNAME"])
    if "NAME" in j:
        o["NAME"] = {k: t(j["NAME"].get(k)) for k in ("family", "given", "additional", "prefix", "suffix")}
    for key, fields in (("TELList", ("text",)), ("EMAILList", ("text",)), ("URLList", ("address",)),
                        ("ADRList", ("pobox", "extended", "street", "locality", "region", "postalcode", "country")),
                        ("ORGList", ("name", "unit1", "unit2", "unit3"))):
        if key in j:
            o[key] = [dict({f: t(item.get(f)) for f in fields}, types=sorted(item["types"])) for item in j[key]]
    for key in ("TITLE", "ROLE"):
        if key in j:
            o[key] = t(j[key])
    if "NICKNAME" in j:
        o["NICKNAME"] = [t(n) for n in j["NICKNAME"]]
    if "BDAY" in j:
        o["BDAY"] = (j["BDAY"]["year"], j["BDAY"]["month"], j["BDAY"]["day"])
    if "PHOTO" in j:
        o["PHOTO"] = (re.sub(r"\s", "", j["PHOTO"].get("base64", "")), sorted(j["PHOTO"]["types"]))
    if "pnGroupID" in j:
        o["pnGroupID"] = j["pnGroupID"]
    return o


def expected_vcal(text):
    """What the codec must read from a vCalendar item, from vobject's lines."""
    e = {"nType": 0}
    alarms = []
    for line in content_lines(text):
        name, value = line.name, line.value
        if name == "BEGIN" and value.upper() == "VTODO":
            e["nType"] = 3
        elif name in ("SUMMARY", "DESCRIPTION", "LOCATION") and value:
            e["p" + name.capitalize()] = text_value(value)
        elif name in ("DTSTART", "DTEND", "DUE") and value:
            e[{"DTSTART": "ptStart", "DTEND": "ptEnd", "DUE": "ptDue"}[name]] = value.upper()
        elif name == "CATEGORIES" and value:
            e["pnCategory"] = CATEGORY_BITS.get(value.upper(), 0)
        elif name == "CLASS" and value:
            e["pnClass"] = CLASS_BITS.get(value.upper(), 0)
        elif name == "STATUS":
            if value:
                e["pnStatus"] = STATUS_BITS.get(value.upper(), 0)
            elif e["nType"] == 3:
                e["pnStatus"] = 0x8
        elif name == "PRIORITY" and value:
            e["pnPriority"] = int(re.match(r"-?\d*", value).group() or 0)
        elif name == "RRULE" and value:
            e["ptRRule"] = value
        elif name in ("DALARM", "AALARM"):
            f = (value.split(";") + ["", "", "", ""])[:4]
            alarm = {"runTime": f[0].upper() or None, "repeat": int(f[2] or 0)}
            if name == "DALARM":
                e["ptDisplayAlarm"] = alarm
            else:
                alarms.append(alarm)
    if alarms:
        e["ptAudioAlarm"] = alarms
    return e


def rule_text(r):
    """Our rule record written back the way the vCalendar grammar reads."""
    kind = r["kind"]
    out = [kind + str(r.get("interval", 0))]
    if kind == "W":
        out += r["weekly"]
    if kind == "MP":
        v = r["list"][0] if r["list"] else 0
        out.append("%d%s" % (v & 0x7F, "-" if v & 0x80 else "+"))
        out += r["mpWeekday"]
    if kind in ("MD", "YM", "YD"):
        out += [str(v) for v in r["list"]]
    if r["duration"] == -1:
        out.append("#0")
    elif r["duration"] > 0:
        out.append("#%d" % r["duration"])
    elif "end" in r:
        out.append(r["end"])
    return " ".join(out)


def source_rule(value):
    """A source rule in the same form: "-" day markers dropped (MD, YD keep the
    number, YM keeps nothing), weekday sets in MO..SU order."""
    tokens = value.split()
    kind = re.match(r"[A-Za-z]+", tokens[0]).group().upper()
    kind = kind[0] if kind[0] in "DW" else kind[:2]
    out = [kind + str(int(tokens[0][len(kind):] or 0))]
    days = [d for d in ("MO", "TU", "WE", "TH", "FR", "SA", "SU") if d in tokens[1:]]
    nums, end = [], None
    for tok in tokens[1:]:
        if tok.startswith("#"):
            end = tok
        elif len(tok) >= 4:
            end = tok
        elif tok[0].isdigit():
            nums.append(tok)
    if kind == "W":
        out += days
    if kind == "MP":
        last = nums[-1] if nums else "0+"
        out.append(last.rstrip("+-") + ("-" if last.endswith("-") else "+"))
        out += days
    if kind in ("MD", "YD"):
        out += [n.rstrip("-") for n in nums]
    if kind == "YM":
        out += [n for n in nums if not n.endswith("-")]
    out.append(end or "#0")
    return " ".join(out)


def ours_vcal(j):
    o = {k: j[k] for k in ("nType", "pSummary", "pDescription", "pLocation", "ptStart", "ptEnd", "ptDue",
                           "pnCategory", "pnClass", "pnStatus", "pnPriority") if k in j}
    if "ptRRule" in j:
        o["ptRRule"] = rule_text(j["ptRRule"])
    strip = lambda a: {"runTime": a.get("runTime"), "repeat": a["repeat"]}
    if "ptDisplayAlarm" in j:
        o["ptDisplayAlarm"] = strip(j["ptDisplayAlarm"])
    if "ptAudioAlarm" in j:
        o["ptAudioAlarm"] = [strip(a) for a in j["ptAudioAlarm"]]
    return o


def expected_vnote(text):
    e = {}
    for line in content_lines(text):
        if line.name == "DESCRIPTION" and line.value:
            e["pDescription"] = text_value(line.value)
        elif line.name == "CATEGORIES" and line.value:
            bits = 0
            for n in line.value.split(";"):
                bits |= CATEGORY_BITS.get(n.upper(), 0)
            e["pnCategory"] = bits
        elif line.name == "DTSTART" and line.value:
            e["ptLastModified"] = line.value.upper()
    return e


# ------------------------------------------------------------------ records the tests build

PHOTO = bytes(range(256)) * 3 + b"\xff\xd8\xff\xe0tail"


def card_record(ascii_only=False):
    if ascii_only:
        return {
            "FULLNAME": "Mary Ann Smith-Jones",
            "NAME": {"family": "Smith-Jones", "given": "Mary Ann", "prefix": "Ms."},
            "TELList": [{"text": "+1-555-0100", "types": ["HOME", "VOICE"]},
                        {"text": "5550199", "types": ["CELL", "PREF"]}],
            "EMAILList": [{"text": "mary@example.com", "types": ["INTERNET"]}],
            "ADRList": [{"street": "12 Main Street", "locality": "Springfield", "postalcode": "62701",
                         "country": "USA", "types": ["WORK"]}],
            "TITLE": "Chief Engineer of the Northern Regional Office for Water and Power Supply",
            "ROLE": "Engineering", "ORGList": [{"name": "ACME", "unit1": "Research", "types": []}],
            "URLList": [{"address": "http://example.com/~mary", "types": ["WORK"]}],
            "ptNoteList": ["Plain note"], "BDAY": {"year": 1980, "month": 2, "day": 29, "kind": 0},
            "pnGroupID": [2, 9]}
    return {
        "FULLNAME": "Δημήτρης Ωραιόπουλος; \\ , Müller",
        "NAME": {"family": "Ωραιόπουλος;Müller", "given": "Δημήτρης", "additional": "Back\\slash",
                 "prefix": "Dr.", "suffix": "Jr."},
        "NICKNAME": ["Μίμης"],
        "TELList": [{"text": "+30-210-1234567", "types": ["HOME", "VOICE"]},
                    {"text": "6971234567", "types": ["CELL", "PREF"]},
                    {"text": "*31#2101234", "types": ["WORK", "FAX"]}],
        "EMAILList": [{"text": "dimitris@example.gr", "types": ["INTERNET", "PREF"]},
                      {"text": "d.o@example.org", "types": ["INTERNET"]}],
        "ADRList": [{"street": "Οδός Ερμού 25, 3ος όροφος", "locality": "Αθήνα", "postalcode": "10563",
                     "country": "Ελλάδα", "types": ["HOME"]},
                    {"pobox": "PO Box 7", "street": "Hauptstraße 1; Hinterhaus", "locality": "Köln",
                     "region": "NRW", "postalcode": "50667", "country": "Deutschland", "types": ["WORK", "POSTAL"]}],
        "TITLE": "Διευθυντής Πωλήσεων και Ανάπτυξης Επιχειρηματικών Συνεργασιών Νοτιοανατολικής Ευρώπης",
        "ROLE": "Υπεύθυνος έργου",
        "ORGList": [{"name": "Ελληνικά Ταχυδρομεία", "unit1": "Τμήμα Β΄", "unit2": "Γραφείο 3", "types": []}],
        "URLList": [{"address": "http://example.gr/ένα", "types": []}],
        "ptNoteList": ["Γραμμή ένα, γραμμή δύο; και \\ τέλος. " * 3],
        "BDAY": {"year": 1985, "month": 4, "day": 12, "kind": 1},
        "pnGroupID": [3, 7, 12],
        "PHOTO": {"types": ["JPEG"], "base64": base64.b64encode(PHOTO).decode("ascii")},
        "ptGroup": {"name": "Οικογένεια", "type": "family"},
        "pBlood": "A+",
        "ptSoundName": {"family": "Oraiopoulos", "given": "Dimitris"},
    }


def cal_record(task, ascii_only=False):
    summary = "Weekly sync with the team" if ascii_only else "Σύσκεψη ομάδας; 会議, Besprechung"
    description = ("Agenda: budget, hiring and the roadmap for the next two quarters of the year " * 2
                   if ascii_only else "Θέματα: προϋπολογισμός, προσλήψεις\\ και σχέδιο — " * 3)
    r = {"nType": 3 if task else 0, "pSummary": summary, "pDescription": description,
         "pLocation": "Room 4" if ascii_only else "Αίθουσα 4, κτίριο Β",
         "pStartText": "20110307T090000", "pEndText": "20110307T100000Z",
         "pnClass": 2, "pnCategory": 0x10, "pnStatus": 0x8 if task else 0x2, "pnPriority": 1,
         "ptRRule": {"kind": "W", "interval": 1, "duration": 10, "weekly": ["MO", "WE", "FR"]},
         "ptDisplayAlarm": {"runTimeText": "20110307T085500",
                            "snooze": {"minutes": 5}, "repeat": 2},
         "ptAudioAlarm": [{"runTimeText": "20110307T085000", "snooze": {"days": 1}, "repeat": 3}]}
    if task:
        r["ptDue"] = "20110310T170000"
    return r


def note_record(ascii_only=False):
    text = ("Buy milk, bread and cheese; call the plumber about the leak in the kitchen sink"
            if ascii_only else "Αγορές: γάλα, ψωμί; τυρί — 牛乳とパン " * 3)
    return {"pDescription": text, "pnCategory": 0x40 | 0x2, "pDateText": "20110304T101500"}


def check_lines(testcase, text):
    """Every line ends CR LF; quoted-printable and base64 lines are at most 76
    columns."""
    testcase.assertTrue(text.endswith(b"\r\n"))
    lines = text.split(b"\r\n")[:-1]
    encoded = False
    for line in lines:
        testcase.assertNotIn(b"\n", line)
        testcase.assertNotIn(b"\r", line)
        head = line.split(b":")[0]
        starts = b"QUOTED-PRINTABLE" in head or b"BASE64" in head
        if encoded or starts:
            testcase.assertLessEqual(len(line), 76, line)
        if starts or not encoded:
            encoded = starts and (b"BASE64" in head or line.endswith(b"="))
        else:  # a continuation: soft break, or a base64 line
            encoded = line.endswith(b"=") or line.startswith(b" ")


# ------------------------------------------------------------------ tests

class OursReadByVobject(unittest.TestCase):
    maxDiff = None

    def test_vcard(self):
        for templet, ascii_only in ((0, False), (1, False), (0, True), (1, True), (2, True)):
            with self.subTest(templet=templet, ascii=ascii_only):
                record = card_record(ascii_only)
                text = encode("vcard", record, templet)
                check_lines(self, text)
                card = vobject.readOne(text.decode("ascii" if templet != 2 else "utf-8"), allowQP=True)
                n = card.n.value

                def joined(v):
                    return ",".join(v) if isinstance(v, list) else v

                rn = record["NAME"]
                for attr, key in (("family", "family"), ("given", "given"), ("additional", "additional"),
                                  ("prefix", "prefix"), ("suffix", "suffix")):
                    self.assertEqual(joined(getattr(n, attr)), rn.get(key, ""))
                # Texts from vobject's lines: its behaviours split unescaped commas.
                lines = {}
                for line in content_lines(text.decode("utf-8")):
                    lines.setdefault(line.name, line)
                self.assertEqual(text_value(lines["FN"].value), record["FULLNAME"])
                tels = card.contents["tel"]
                self.assertEqual([t.value for t in tels], [t["text"] for t in record["TELList"]])
                self.assertEqual([t.singletonparams for t in tels], [t["types"] for t in record["TELList"]])
                self.assertEqual([e.value for e in card.contents["email"]],
                                 [e["text"] for e in record["EMAILList"]])
                for got, want in zip(card.contents["adr"], record["ADRList"]):
                    a = got.value
                    self.assertEqual([joined(a.box), joined(a.extended), joined(a.street), joined(a.city),
                                      joined(a.region), joined(a.code), joined(a.country)],
                                     [want.get(k, "") for k in ("pobox", "extended", "street", "locality",
                                                                "region", "postalcode", "country")])
                    self.assertEqual(got.singletonparams, want["types"])
                self.assertEqual(card.org.value[:3],
                                 [record["ORGList"][0].get(k, "") for k in ("name", "unit1", "unit2")])
                for name, value in (("TITLE", record["TITLE"]), ("ROLE", record["ROLE"]),
                                    ("URL", record["URLList"][0]["address"]), ("NOTE", record["ptNoteList"][0])):
                    self.assertEqual(text_value(lines[name].value), value)
                b = record["BDAY"]
                self.assertEqual(lines["BDAY"].value, "%04d%02d%02d%s" % (b["year"], b["month"], b["day"],
                                                                         "L" if b["kind"] == 1 else ""))
                self.assertEqual(lines["X-GROUP"].value, ",".join(map(str, record["pnGroupID"])))
                if "PHOTO" in record:
                    self.assertEqual(card.photo.value, PHOTO)

    def test_vcal_and_vnote(self):
        for templet in (0, 1, 2):
            for task in (False, True):
                ascii_only = templet == 2
                with self.subTest(templet=templet, task=task):
                    record = cal_record(task, ascii_only)
                    text = encode("vcal", record, templet)
                    check_lines(self, text)
                    s = text.decode("utf-8")
                    if templet == 2:
                        self.assertTrue(s.startswith("BEGIN:VTODO" if task else "BEGIN:VEVENT"))
                        s = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n" + s + "END:VCALENDAR\r\n"
                    cal = vobject.readOne(s, allowQP=True)
                    self.assertEqual(cal.name, "VCALENDAR")
                    comp = cal.vtodo if task else cal.vevent
                    lines = {l.name: l for l in content_lines(s)}
                    for name, key in (("SUMMARY", "pSummary"), ("DESCRIPTION", "pDescription"),
                                      ("LOCATION", "pLocation")):
                        self.assertEqual(text_value(lines[name].value), record[key])
                    self.assertEqual(comp.dtstart.value.strftime("%Y%m%dT%H%M%S"), "20110307T090000")
                    self.assertEqual(lines["CLASS"].value, "PRIVATE")
                    self.assertEqual(lines["CATEGORIES"].value, "MEETING")
                    self.assertEqual(lines["STATUS"].value, "NEEDS ACTION" if task else "CONFIRMED")
                    self.assertEqual(lines["PRIORITY"].value, "1")
                    self.assertEqual(lines["RRULE"].value, "W1 MO WE FR #10")
                    self.assertEqual(lines["DALARM"].value, "20110307T085500;-PT5M;2;")
                    aalarms = [l.value for l in content_lines(s) if l.name == "AALARM"]
                    want = ["20110307T085000;-P1D;3;"] * (2 if templet == 2 else 1)
                    if templet == 2:
                        want.append("20110307T085500;-PT5M;2;")
                    self.assertEqual(aalarms, want)
                    if task:
                        self.assertEqual(lines["DUE"].value, "20110310T170000")
            with self.subTest(templet=templet, kind="vnote"):
                record = note_record(templet == 2)
                text = encode("vnote", record, templet)
                check_lines(self, text)
                s = text.decode("utf-8")
                cal = vobject.readOne(s, allowQP=True)
                self.assertEqual(cal.name, "VCALENDAR")
                self.assertIn("vnote", cal.contents)
                lines = {l.name: l for l in content_lines(s)}
                self.assertEqual(text_value(lines["DESCRIPTION"].value), record["pDescription"])
                self.assertEqual(lines["CATEGORIES"].value, "BUSINESS;PERSONAL")
                self.assertEqual(lines["DTSTART"].value, record["pDateText"])


class CorpusReadByOurs(unittest.TestCase):
    maxDiff = None

    def items(self, pattern):
        paths = sorted(glob.glob(os.path.join(CORPUS, pattern)))
        self.assertTrue(paths, pattern)
        return paths

    def test_vcards(self):
        for path in self.items("vcard*.vcf"):
            with self.subTest(item=os.path.basename(path)):
                data = read_file(path)
                text, charset = decode_text(data)
                self.assertEqual(ours_card(decode_bytes("vcard", data), charset), expected_card(text))

    def test_vcards_vobject_writes(self):
        for n, person in enumerate(("Ана Петровић", "Zoë d'Arc", "李 四")):
            card = vobject.vCard()
            family, given = person.split(" ", 1)[::-1] if " " in person else (person, "")
            card.add("n").value = vobject.vcard.Name(family=family, given=given)
            card.add("fn").value = person
            card.add("tel").value = "+381-11-%07d" % (1234567 + n)
            card.add("email").value = "p%d@example.org" % n
            card.add("note").value = "Line one\nline two, with a comma; and a semicolon"
            org = card.add("org")
            org.value = ["Acme, Inc.", "R;D"]
            data = card.serialize().encode("utf-8")
            with self.subTest(person=person):
                self.assertEqual(ours_card(decode_bytes("vcard", data), "utf-8"),
                                 expected_card(data.decode("utf-8")))

    def test_vcals(self):
        for path in self.items("vcal*.vcs"):
            with self.subTest(item=os.path.basename(path)):
                data = read_file(path)
                text = data.decode("utf-8")
                want = expected_vcal(text)
                if "ptRRule" in want:
                    want["ptRRule"] = source_rule(want["ptRRule"])
                self.assertEqual(ours_vcal(decode_bytes("vcal", data)), want)

    def test_vnotes(self):
        for path in self.items("vnote*.vnt"):
            with self.subTest(item=os.path.basename(path)):
                data = read_file(path)
                j = decode_bytes("vnote", data)
                got = {k: j[k] for k in ("pDescription", "pnCategory", "ptLastModified") if k in j}
                self.assertEqual(got, expected_vnote(data.decode("utf-8")))


def decodable_card(record, templet):
    o = ours_card(record, "utf-8")
    if "NAME" in o:
        o["NAME"] = {k: v for k, v in o["NAME"].items() if v}
    for key in ("ADRList", "ORGList", "URLList", "TELList", "EMAILList"):
        for item in o.get(key, []):
            for k in [k for k, v in item.items() if v == ""]:
                del item[k]
    if "ptGroup" in record:
        o["ptGroup"] = (record["ptGroup"].get("name"), record["ptGroup"].get("type"))
    if "pBlood" in record:
        o["pBlood"] = record["pBlood"]
    if "ptSoundName" in record:
        s = record["ptSoundName"]
        o["ptSoundName"] = ({"family": s.get("family")} if templet == 1
                            else {k: v for k, v in s.items() if v})
    return o


class RoundTrip(unittest.TestCase):
    maxDiff = None

    def test_vcard(self):
        for templet in (0, 1):
            for ascii_only in (False, True):
                with self.subTest(templet=templet, ascii=ascii_only):
                    record = card_record(ascii_only)
                    if templet == 1 and "ptSoundName" in record:
                        record["ptSoundName"] = {"family": "Oraiopoulos Dimitris"}
                    back = decode_bytes("vcard", encode("vcard", record, templet), templet)
                    self.assertEqual(decodable_card(back, templet), decodable_card(record, templet))

    def test_vcal(self):
        for templet in (0, 1):
            for task in (False, True):
                with self.subTest(templet=templet, task=task):
                    record = cal_record(task)
                    record["ptRRule"] = {"kind": "MP", "interval": 2, "duration": -1, "list": [0x81],
                                         "mpWeekday": ["FR"]} if task else record["ptRRule"]
                    back = decode_bytes("vcal", encode("vcal", record, templet), templet)
                    want = {k: record[k] for k in ("nType", "pSummary", "pDescription", "pLocation",
                                                   "pnClass", "pnCategory", "pnStatus", "pnPriority")}
                    want["ptStart"] = record["pStartText"]
                    want["ptEnd"] = record["pEndText"]
                    if task:
                        want["ptDue"] = record["ptDue"]
                    got = {k: back.get(k) for k in want}
                    self.assertEqual(got, want)
                    rule = back["ptRRule"]
                    self.assertEqual((rule["kind"], rule["interval"], rule["duration"]),
                                     (record["ptRRule"]["kind"], record["ptRRule"]["interval"],
                                      record["ptRRule"]["duration"]))
                    self.assertEqual(rule["weekly"], record["ptRRule"].get("weekly", []))
                    self.assertEqual(rule["mpWeekday"], record["ptRRule"].get("mpWeekday", []))
                    self.assertEqual(rule["list"], record["ptRRule"].get("list", []))
                    alarm = back["ptDisplayAlarm"]
                    self.assertEqual((alarm["runTime"], alarm["snooze"]["minutes"], alarm["repeat"]),
                                     ("20110307T085500", 5, 2))
                    self.assertEqual([(a["runTime"], a["snooze"]["days"], a["repeat"]) for a in back["ptAudioAlarm"]],
                                     [("20110307T085000", 1, 3)])

    def test_vnote(self):
        for templet in (0, 1):
            with self.subTest(templet=templet):
                record = note_record()
                back = decode_bytes("vnote", encode("vnote", record, templet), templet)
                self.assertEqual((back["pDescription"], back["pnCategory"], back["ptLastModified"]),
                                 (record["pDescription"], record["pnCategory"], record["pDateText"]))


if __name__ == "__main__":
    TOOL, CORPUS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
