#!/usr/bin/env python3
"""Compares sreader_dump's JSON of each fixture with the committed ffprobe
JSON: streams, codecs, picture sizes, sample rates, frame counts, durations,
and per packet the time (each duration converted to 100 ns and summed, as the
reader does), the size (H.264 frames grow by 4 - length size per NAL unit,
0 for 4-byte lengths) and the key frames reached by mode-1 seeks.

Matroska fixtures (fixtures/mkv) are checked against ffprobe and mkvinfo:
block payloads equal the sum of ffprobe's packets at one position (a laced
block carries several), block times (ms ticks) or DefaultDuration counting for
video, the duration, the first Cluster and the cue points mode-1 seeks reach.

AVI files are read in each create mode: every non-empty chunk against
ffprobe's packet (size, the file's bytes at its position, its time within
one unit per frame of the reader's single-precision clock, which is computed
here from the stream headers), the duration by the reader's formula from
the headers, and the key frames that mode-1 seeks reach.

ASF fixtures (fixtures/asf): each stream's media objects in size and time,
the duration and the WM/ tags.

FLV fixtures (fixtures/flv): each stream's frames against ffprobe's packets
(size, bytes behind the codec header, tag time), the rates and duration by
the reader's rules, key frames and seeks by the metadata's table or without."""
import json
import os
import re
import struct
import subprocess
import sys

dump, folder = sys.argv[1], sys.argv[2]
files = ["h264_bframes.mp4", "h264_moovlast.mp4", "h264_intra.mp4", "mpeg4.mp4",
         "h263_aac.3gp", "mov_aac.mov", "tags_cover.mp4", "audio_cover.m4a"]
codecs = {"h264": "avc1", "mpeg4": "m4s2", "h263": "s263", "aac": "\u00ff"}
bad = 0


def check(cond, what):
    global bad
    if not cond:
        print("MISMATCH", what)
        bad += 1


for name in files:
    stem = name.rsplit(".", 1)[0]
    probe = json.load(open(f"{folder}/{stem}.json"))
    mine = json.loads(subprocess.run([dump, f"{folder}/{name}"], capture_output=True,
                                     check=True, text=True).stdout)
    tracks = [s for s in probe["streams"] if s.get("disposition", {}).get("attached_pic") != 1]
    check(mine["tracks"] == len(tracks), f"{name} track count")
    longest = max(float(s["duration"]) for s in tracks)
    check(abs(mine["duration"] - longest * 1e7) < 1e4, f"{name} duration")
    for i, st in enumerate(tracks):
        m = mine["streams"][i]
        if st["codec_type"] == "video":
            check(m["kind"] == "video", f"{name} {i} kind")
            check((m["width"], m["height"]) == (st["width"], st["height"]), f"{name} size")
            check(m["samples"] == int(st["nb_frames"]), f"{name} frames")
        else:
            check(m["kind"] == "audio", f"{name} {i} kind")
            check(m["sample_rate"] == int(st["sample_rate"]), f"{name} rate")
            check(m["channels"] == st["channels"], f"{name} channels")
        num, den = map(int, st["time_base"].split("/"))
        pk = [p for p in probe["packets"] if p["stream_index"] == st["index"]]
        check(len(pk) == len(m["frames"]), f"{name} {i} packet count")
        t = 0
        keys = []
        for k, (p, fr) in enumerate(zip(pk, m["frames"])):
            check(fr["start"] == t, f"{name} {i} packet {k} time")
            if "K" in p["flags"] and k > 0:
                keys.append(t)
            t += int(p["duration"]) * 10000000 // den
            check(fr["size"] == int(p["size"]), f"{name} {i} packet {k} size")
        check(m["next_key_times"] == keys, f"{name} {i} key frames")


def check_stream(name, i, m, st):
    """A stream's kind, picture size or sample rate and channels."""
    check(m["kind"] == st["codec_type"], f"{name} {i} kind")
    if st["codec_type"] == "video":
        check((m["width"], m["height"]) == (st["width"], st["height"]), f"{name} size")
    else:
        check(m["sample_rate"] == int(st["sample_rate"]), f"{name} rate")
        check(m["channels"] == st["channels"], f"{name} channels")


def mkvinfo_facts(path):
    """First Cluster (data start, data size), cue times (100 ns) and each
    track's DefaultDuration (100 ns) from mkvinfo -v -v -P -z."""
    first, cues, dflt, track = None, [], {}, None
    for line in open(path):
        m = re.search(r"\+ Cluster at (\d+) size (\d+) data size (\d+)", line)
        if m and first is None:
            at, size, data = map(int, m.groups())
            first = (at + size - data, data)
        m = re.search(r"Cue time: (\d+):(\d+):(\d+)\.(\d+)", line)
        if m:
            h, mi, se, ns = map(int, m.groups())
            cues.append(((h * 60 + mi) * 60 + se) * 10000000 + ns // 100)
        m = re.search(r"Track number: (\d+)", line)
        if m:
            track = int(m.group(1))
        m = re.search(r"Default duration: (\d+):(\d+):(\d+)\.(\d+)", line)
        if m and track is not None:
            h, mi, se, ns = map(int, m.groups())
            dflt[track] = (((h * 60 + mi) * 60 + se) * 1000000000 + ns) // 100
    return first, cues, dflt


def check_mkv(name, whole=True):
    stem = name.rsplit(".", 1)[0]
    probe = json.load(open(f"{folder}/mkv/{stem}.json"))
    first, cues, dflt = mkvinfo_facts(f"{folder}/mkv/{stem}.mkvinfo")
    mine = json.loads(subprocess.run([dump, f"{folder}/mkv/{name}"], capture_output=True,
                                     check=True, text=True).stdout)
    check(mine["tracks"] == len(probe["streams"]), f"{name} track count")
    check(abs(mine["duration"] - float(probe["format"]["duration"]) * 1e7) < 1e4,
          f"{name} duration")
    tags = probe["format"].get("tags", {})
    got = mine.get("tags", {})
    want = {"title": tags.get("title", tags.get("TITLE")), "artist": tags.get("ARTIST"),
            "album": tags.get("ALBUM"),
            "genre": next((v for k, v in tags.items() if k in ("GENRE", "COMMENT", "DESCRIPTION")),
                          None)}
    for field, value in want.items():
        check(got.get(field) == value, f"{name} tag {field}")
    if first is not None and cues:
        check(mine["regions"][0] == {"kind": 0, "offset": first[0], "size": first[1]},
              f"{name} first Cluster")
    for i, st in enumerate(probe["streams"]):
        m = mine["streams"][i]
        video = st["codec_type"] == "video"
        check_stream(name, i, m, st)
        blocks = []
        for p in probe["packets"]:
            if p["stream_index"] != st["index"]:
                continue
            if blocks and blocks[-1][0] == p["pos"]:
                blocks[-1][1] += int(p["size"])
            else:
                blocks.append([p["pos"], int(p["size"]), int(p["pts"])])
        if whole:
            check(len(blocks) == len(m["frames"]), f"{name} {i} block count")
        step = dflt.get(i + 1, 0) if video else 0
        for k, (b, fr) in enumerate(zip(blocks, m["frames"])):
            check(fr["size"] == b[1], f"{name} {i} block {k} size")
            # ffprobe moves Opus times back by the codec delay: compare from
            # the first block.
            want = k * step if step >= 1 else (b[2] - blocks[0][2]) * 10000
            check(fr["start"] == want, f"{name} {i} block {k} time")
        # Mode 1 steps the cue index from its first entry to the last, and
        # stays on a single one.
        check(m["next_key_times"] == (cues[1:] if len(cues) > 1 else cues), f"{name} {i} cues")


for name in ["ff_h264_aac.mkv", "ff_mpeg4_mp3.mkv", "ff_vorbis.mka", "ff_pcm.mka",
             "ff_vfw_acm.mkv", "ff_vp8_opus.webm", "mm_lacing.mkv", "mm_nolace.mkv",
             "mm_nocues.mkv", "mm_three.mkv"]:
    check_mkv(name)


def utf16(text):
    """A UTF-16 tag text as the dump prints it (one character a byte)."""
    return bytes(ord(c) for c in text).decode("utf-16-le").rstrip("\0")


def check_asf(name, whole=True):
    """ASF fixtures (fixtures/asf): each stream's media objects in size and
    time (ffprobe's times already less the preroll), the duration, tags."""
    stem = name.rsplit(".", 1)[0]
    probe = json.load(open(f"{folder}/asf/{stem}.json"))
    mine = json.loads(subprocess.run([dump, f"{folder}/asf/{name}"], capture_output=True,
                                     check=True, text=True).stdout)
    # WM/Picture shows in ffprobe as a picture stream of its own.
    streams = [s for s in probe["streams"] if s.get("disposition", {}).get("attached_pic") != 1]
    check(mine["tracks"] == len(streams), f"{name} stream count")
    # ffprobe's stream durations; with a cover stream beside it, the end of
    # the last packet.
    if len(streams) == len(probe["streams"]):
        longest = max(float(s["duration"]) for s in streams) * 1e7
    else:
        longest = max((int(p["pts"]) + int(p["duration"])) * 1e4 for p in probe["packets"]
                      if p["stream_index"] in [s["index"] for s in streams])
    check(abs(mine["duration"] - longest) < 1e4, f"{name} duration")
    tags = probe["format"].get("tags", {})
    got = mine.get("tags", {})
    for field, key in (("title", "title"), ("artist", "artist"), ("album", "album"),
                       ("genre", "genre")):
        if key in tags:
            check(field in got and utf16(got[field]) == tags[key], f"{name} tag {field}")
    if "track" in tags:
        check(got.get("track") == int(tags["track"]), f"{name} track")
    for i, st in enumerate(streams):
        m = mine["streams"][i]
        check_stream(name, i, m, st)
        pk = [p for p in probe["packets"] if p["stream_index"] == st["index"]]
        check(len(pk) == len(m["frames"]), f"{name} {i} object count")
        for k, (p, fr) in enumerate(zip(pk, m["frames"])):
            check(fr["size"] == int(p["size"]), f"{name} {i} object {k} size")
            check(fr["start"] == int(p["pts"]) * 10000, f"{name} {i} object {k} time")


for name in ["wmv1_wmav2.wmv", "wmv1_noindex.wmv", "wmv2_small.wmv", "msmpeg4.asf",
             "audio_only.wma", "wmv3.wmv"]:
    check_asf(name)


def vorbiscomment_tags(path):
    """The texts, year and track as the reader keeps them from `vorbiscomment
    -l`: keys without regard to case, the later value of a key."""
    tags = {}
    if not os.path.exists(path):
        return tags
    for line in open(path, encoding="utf-8"):
        key, _, value = line.rstrip("\n").partition("=")
        key = key.upper()
        if key in ("TITLE", "ARTIST", "ALBUM", "GENRE"):
            tags[key.lower()] = value
        elif key == "DATE":
            tags["year"] = int(re.match(r"\d*", value).group() or 0)
        elif key == "TRACKNUMBER":
            tags["track"] = int(re.match(r"\d*", value).group() or 0)
    return tags


def check_ogg(name, streams, first_chain=None, duration=None):
    """Ogg fixtures (fixtures/ogg): the streams read (FLAC, Vorbis, Theora;
    Opus and Speex are not), the duration from the last granule position,
    the tags, and per stream the packets: header packets first (their pages
    carry granule 0), then ffprobe's packets in size, and the granule time of
    each page equal to the end of the last packet that completes on it."""
    stem = name.rsplit(".", 1)[0]
    probe = json.load(open(f"{folder}/ogg/{stem}.json"))
    mine = json.loads(subprocess.run([dump, f"{folder}/ogg/{name}"], capture_output=True,
                                     text=True).stdout)
    if not streams:
        check(mine == {"error": -3}, f"{name} refused")
        return
    read = [s for s in probe["streams"] if s["codec_name"] in streams]
    check(mine["tracks"] == len(read), f"{name} stream count")
    if duration is None:
        duration = max(float(s["duration"]) for s in read)
    check(abs(mine["duration"] - duration * 1e7) < 1e4, f"{name} duration")
    got = mine["tags"]
    for field, value in vorbiscomment_tags(f"{folder}/ogg/{stem}.comments").items():
        check(got.get(field) == value, f"{name} tag {field}")
    for i, st in enumerate(read):
        m = mine["streams"][i]
        check_stream(name, i, m, st)
        num, den = map(int, st["time_base"].split("/"))
        pk = [p for p in probe["packets"] if p["stream_index"] == st["index"]]
        if first_chain is not None:
            pk = pk[:first_chain]
        frames = m["frames"]
        heads = 0
        while heads < len(frames) and frames[heads]["end"] == 0:
            heads += 1
        data = [f for f in frames[heads:] if f["size"] > 0]
        check(heads >= 1 and len(data) == len(pk), f"{name} {i} packet count")
        # Theora key pages (mode 1 from the start) are those of ffprobe's key
        # frames, each reported at its page's granule time.
        if st["codec_name"] == "theora":
            keys = [fr["end"] for p, fr in zip(pk, data) if "K" in p["flags"]]
            check(m["next_key_times"] == keys, f"{name} {i} key pages")
        # oggz-info counts every packet of the stream, headers included (it
        # loses count beside a stream it does not know, as Opus).
        oggz = open(f"{folder}/ogg/{stem}.oggz").read()
        if first_chain is None and "Unknown:" not in oggz:
            counts = re.findall(r"(\d+) packets in \d+ pages", oggz)
            kinds = re.findall(r"^(\w+): serialno", oggz, re.M)
            want = [int(c) for k, c in zip(kinds, counts) if k.lower() == st["codec_name"]]
            check(want == [len(frames)], f"{name} {i} packets by oggz-info")
        for k, (p, fr) in enumerate(zip(pk, data)):
            check(fr["size"] == int(p["size"]), f"{name} {i} packet {k} size")
            last_on_page = k + 1 == len(data) or data[k + 1]["end"] != fr["end"]
            if last_on_page:
                end = (int(p["pts"]) + int(p["duration"])) * 10000000 * num // den
                check(fr["end"] == end, f"{name} {i} packet {k} granule time")


for name, streams in [("vorbis.ogg", ["vorbis"]), ("vorbis_mbp.ogg", ["vorbis"]),
                      ("vorbis_pages.ogg", ["vorbis"]),
                      ("flac.oga", ["flac"]), ("ff_flac.oga", ["flac"]),
                      ("theora_vorbis.ogv", ["theora", "vorbis"]),
                      ("theora_opus.ogv", ["theora"]), ("long_comment.ogg", ["vorbis"]),
                      ("huge_comment.ogg", []), ("opus.opus", []), ("speex.spx", [])]:
    check_ogg(name, streams)
# FLAC in Ogg against mutagen: tags, stream values and the cover as written.
mut = json.load(open(f"{folder}/ogg/flac.mutagen.json"))
flac = json.loads(subprocess.run([dump, f"{folder}/ogg/flac.oga"], capture_output=True,
                                 text=True).stdout)
check(flac["tags"]["title"] == mut["tags"]["title"][-1], "flac.oga mutagen title")
check(flac["tags"]["artist"] == mut["tags"]["artist"][-1], "flac.oga mutagen artist")
check(flac["tags"]["track"] == int(mut["tags"]["tracknumber"][-1]), "flac.oga mutagen track")
check(flac["streams"][0]["sample_rate"] == mut["sample_rate"], "flac.oga mutagen rate")
check(flac["streams"][0]["channels"] == mut["channels"], "flac.oga mutagen channels")
check(abs(flac["duration"] - mut["length"] * 1e7) < 1e4, "flac.oga mutagen length")
check(flac["tags"]["pictures"] == [{"type": 503, **mut["cover"]}], "flac.oga cover")
# Only the first of two chained streams is read, to its own end (ffprobe
# reports the last one's duration).
check_ogg("chained.ogg", ["vorbis"], first_chain=88, duration=2.0)


def fnv(b):
    h = 2166136261
    for c in b:
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return "%08x" % h


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def avi_headers(d):
    """avih words and per stream (strh words, strf bytes) in header order."""
    avih, streams, off = None, [], 12
    def walk(off, end):
        nonlocal avih
        while off + 8 <= end:
            cid, size = d[off:off + 4], struct.unpack("<I", d[off + 4:off + 8])[0]
            if cid == b"LIST" and d[off + 8:off + 12] in (b"hdrl", b"strl"):
                walk(off + 12, off + 8 + size)
            elif cid == b"avih":
                avih = struct.unpack("<14I", d[off + 8:off + 64])
            elif cid == b"strh":
                streams.append([struct.unpack("<4s4sI2H8I", d[off + 8:off + 56]), None])
            elif cid == b"strf":
                streams[-1][1] = d[off + 8:off + 8 + size]
            off += 8 + size + (size & 1)
    walk(12, len(d))
    return avih, streams


def avi_clock(strh, strf, avih, sizes):
    """Start times of the chunks by the reader's frame clock."""
    scale, rate, sample_size = strh[6], strh[7], strh[12]
    if strh[0] == b"auds" and struct.unpack("<H", strf[:2])[0] == 0x55 and \
            struct.unpack("<H", strf[12:14])[0] == 1152 and rate == 1:
        scale, rate = 1152, struct.unpack("<I", strf[4:8])[0]
    dur = f32(f32(f32(scale) * f32(1e7)) / f32(rate)) if rate else f32(avih[0] * 10.0)
    frame_based = strh[0] != b"auds" or (sample_size == 0 and scale > 1)
    byte_rate = struct.unpack("<I", strf[8:12])[0] if strh[0] == b"auds" else 0
    t, out = 0, []
    for n in sizes:
        out.append(t)
        if frame_based:
            t += int(f32(dur))
        elif n > 0 and byte_rate > 0:
            t += n * 10000000 // byte_rate
    return out


def idx1_flags(d, stream):
    at = d.find(b"idx1", d.find(b"movi"))
    if at < 0:
        return None
    n = struct.unpack("<I", d[at + 4:at + 8])[0] // 16
    ents = [struct.unpack("<4sIII", d[at + 8 + 16 * k:at + 24 + 16 * k]) for k in range(n)]
    return [e[1] for e in ents if e[0][:2] == b"%02d" % stream]


avi_files = sorted(f for f in os.listdir(folder) if f.endswith(".avi") and not f.startswith("fuzz_"))
for name in avi_files:
    raw = open(f"{folder}/{name}", "rb").read()
    probe = json.load(open(f"{folder}/{name[:-4]}.json"))
    avih, heads = avi_headers(raw)
    total = avih[4]
    for strh, _ in heads:
        if strh[0] == b"vids" and strh[9] and strh[9] < total:
            total = strh[9]
    want = total * avih[0] * 10
    for strh, _ in heads:
        if strh[7]:
            want = max(want, strh[9] * strh[6] * 10000000 // strh[7])
    for mode in (0, 1, 2):
        env = dict(os.environ, SREADER_AVI_MODE=str(mode))
        mine = json.loads(subprocess.run([dump, f"{folder}/{name}"], capture_output=True,
                                         check=True, text=True, env=env).stdout)
        tag = f"{name} mode {mode}"
        # Modes 1 and 2 know only the first media list: an OpenDML file's
        # second RIFF part is out of their reach.
        prefix = mode != 0 and "odml" in name
        check(mine["tracks"] == len(probe["streams"]), f"{tag} stream count")
        if not prefix:
            check(mine["duration"] == want, f"{tag} duration {mine['duration']} {want}")
        for i, st in enumerate(probe["streams"]):
            m = mine["streams"][i]
            strh, strf = heads[i]
            if st["codec_type"] == "video":
                check((m["kind"], m["width"], m["height"]) == ("video", st["width"], st["height"]),
                      f"{tag} {i} video")
            else:
                check((m["kind"], m["sample_rate"], m["channels"]) ==
                      ("audio", int(st["sample_rate"]), st["channels"]), f"{tag} {i} audio")
            clock = avi_clock(strh, strf, avih, [fr["size"] for fr in m["frames"]])
            check([fr["start"] for fr in m["frames"]] == clock, f"{tag} {i} clock")
            frames = [(k, fr) for k, fr in enumerate(m["frames"]) if fr["size"] > 0]
            pk = [p for p in probe["packets"] if p["stream_index"] == i]
            if prefix:
                pk = pk[:len(frames)]
            check(len(pk) == len(frames), f"{tag} {i} packet count {len(pk)} {len(frames)}")
            num, den = map(int, st["time_base"].split("/"))
            keys = []
            for (k, fr), p in zip(frames, pk):
                size, pos = int(p["size"]), int(p["pos"])
                check(fr["size"] == size, f"{tag} {i} packet {k} size")
                check(fr["fnv"] == fnv(raw[pos:pos + size]), f"{tag} {i} packet {k} bytes")
                exact = int(p.get("pts", p.get("dts"))) * num * 10000000 / den
                check(abs(fr["start"] - exact) <= k + 1, f"{tag} {i} packet {k} time")
                if "K" in p["flags"]:
                    keys.append(fr["start"])
            # Key frames as the file's legacy index flags them (ffprobe marks
            # every H.263 packet), or as ffprobe reads the OpenDML indexes.
            flags = idx1_flags(raw, i)
            if flags is not None:
                keys = [fr["start"] for fr, f in zip(m["frames"], flags)
                        if f & 0x10 and fr["size"] > 0]
            indexed = mode != 1 and "noidx" not in name
            if indexed and not prefix:
                check(m["next_key_times"] == keys, f"{tag} {i} key frames")
            elif not indexed:
                check(m["next_key_times"] == [], f"{tag} {i} no key-frame walk")

def flv_tags(d):
    """(type, ms, position, body) of every whole tag from the data offset."""
    at, out = struct.unpack(">I", d[5:9])[0] + 4, []
    while at + 11 <= len(d):
        size = int.from_bytes(d[at + 1:at + 4], "big")
        ms = int.from_bytes(d[at + 4:at + 7], "big") | d[at + 7] << 24
        out.append((d[at], ms, at, d[at + 11:at + 11 + size], size))
        at += 15 + size
    return out


def flv_meta_number(d, name):
    key = struct.pack(">H", len(name)) + name + b"\0"
    at = d.find(key)
    return struct.unpack(">d", d[at + len(key):at + len(key) + 8])[0] if at >= 0 else None


def flv_meta_array(d, name):
    key = struct.pack(">H", len(name)) + name + b"\x0a"
    at = d.find(key)
    if at < 0:
        return None
    at += len(key)
    n = struct.unpack(">I", d[at:at + 4])[0]
    return [struct.unpack(">d", d[at + 5 + 9 * k:at + 13 + 9 * k])[0] for k in range(n)]


def flv_table_seek(times, target):
    """The key-frame table's element for a time, in the search's probe order."""
    lo, hi = 0, len(times) - 1
    while lo <= hi:
        mid = (lo + hi) // 2
        t = times[mid]
        if target < t:
            c = -1
        elif target == t or mid == len(times) - 1:
            c = 0
        else:
            c = 1 if target > times[mid + 1] else 0
        if c == 0:
            return t
        lo, hi = (mid + 1, hi) if c > 0 else (lo, mid - 1)
    return None


def start_codes(body):
    """4-byte NAL lengths turned into start codes."""
    out, at = b"", 0
    while at + 4 <= len(body):
        n = min(struct.unpack(">I", body[at:at + 4])[0], len(body) - at - 4)
        out += b"\0\0\0\1" + body[at + 4:at + 4 + n]
        at += 4 + n
    return out


def check_flv(name):
    """FLV fixtures (fixtures/flv): each stream's frames against ffprobe's
    packets (size, the file's bytes behind the codec header, the tag time),
    the rates and the duration by the reader's rules, the key frames mode-1
    seeks reach, mode-0 seeks to each second by the key-frame table or to
    the latest key frame before, and a duration given by the caller."""
    raw = open(f"{folder}/flv/{name}", "rb").read()
    probe = json.load(open(f"{folder}/flv/{name[:-4]}.json"))
    tags = flv_tags(raw)
    mine = json.loads(subprocess.run([dump, f"{folder}/flv/{name}"], capture_output=True,
                                     check=True, text=True).stdout)
    given = json.loads(subprocess.run([dump, f"{folder}/flv/{name}"], capture_output=True,
                                      check=True, text=True,
                                      env=dict(os.environ, SREADER_FLV_DURATION="123456789")).stdout)
    check(given["duration"] == 123456789, f"{name} given duration")
    streams = sorted(probe["streams"], key=lambda s: s["codec_type"] != "audio")
    check(mine["tracks"] == len(streams), f"{name} stream count")
    seconds = flv_meta_number(raw, b"duration")
    last = tags[-1][1] * 10000  # the last tag of the file, in file order
    want = int(seconds * 1e7) if seconds and seconds > 0 else last
    check(mine["duration"] == want, f"{name} duration {mine['duration']} {want}")
    times = flv_meta_array(raw, b"times")
    for i, st in enumerate(streams):
        m, g = mine["streams"][i], given["streams"][i]
        kind = st["codec_type"]
        check(m["kind"] == kind, f"{name} {i} kind")
        check(m["frames"] == g["frames"], f"{name} {i} frames with a given duration")
        ttype = 8 if kind == "audio" else 9
        own = [t for t in tags if t[0] == ttype]
        if kind == "video":
            check((m["width"], m["height"]) == (st["width"], st["height"]), f"{name} size")
        else:
            flags = own[0][3][0]
            fmt = flags >> 4
            if fmt in (2, 10, 14):
                rate = int(st["sample_rate"])
            else:
                rate = {5: 8000, 4: 16000}.get(fmt, [5000, 11000, 22000, 44000][flags >> 2 & 3])
            check(m["sample_rate"] == rate, f"{name} rate {m['sample_rate']} {rate}")
            check(m["channels"] == st["channels"], f"{name} channels")
        pk = [p for p in probe["packets"] if p["stream_index"] == st["index"]]
        whole = [p for p in pk if int(p["pos"]) + 11 + int(p["size"]) <= len(raw)]
        check(len(m["frames"]) >= len(whole) - 1 and len(m["frames"]) <= len(pk),
              f"{name} {i} packet count {len(m['frames'])} {len(pk)}")
        avc = m["codec"] == "h264"
        hdr = 5 if avc else 2 if m["codec"] == "255" else 1
        for k, (p, fr) in enumerate(zip(pk, m["frames"])):
            pos, size = int(p["pos"]), int(p["size"])
            check(fr["size"] == size, f"{name} {i} packet {k} size")
            body = raw[pos + 11 + hdr:pos + 11 + hdr + size]
            check(fr["fnv"] == fnv(start_codes(body) if avc else body), f"{name} {i} packet {k} bytes")
            check(fr["start"] == int(p["dts"]) * 10000, f"{name} {i} packet {k} time")
        # Key frames: every audio tag; the video tags whose FrameType is 1
        # (the AVC end of sequence among them, which is no packet).
        keys = [t[1] * 10000 for t in own if t[2] >= own[0][2] and
                (ttype == 8 or t[3][:1] and t[3][0] >> 4 == 1) and
                (not avc or t[3][1:2] != b"\0") and (m["codec"] != "255" or t[3][1:2] != b"\0")]
        complete = [t for t in own if t[2] + 15 + t[4] <= len(raw)]
        if len(complete) == len(own):
            check(m["next_key_times"] == keys, f"{name} {i} key frames")
        for t, (rc, at) in zip(range(1, len(m["second_seeks"]) + 1), m["second_seeks"]):
            if times:
                hit = flv_table_seek([round(x * 1e7) for x in times], t * 10000000)
                check((rc, at) == ((0, hit) if hit is not None else (-3, -1)),
                      f"{name} {i} seek {t} s by the table {rc} {at} {hit}")
            elif t * 10000000 > own[-1][1] * 10000:
                # Past the stream's last tag, a forward walk finds nothing.
                check(rc == -3, f"{name} {i} seek {t} s past the last tag {rc}")
            else:
                # The latest key frame at or before the time; a walk that
                # meets a key frame right at the time may end on the one
                # before it.
                before = [x for x in keys if x <= t * 10000000]
                ok = before and (at == before[-1] or
                                 (before[-1] == t * 10000000 and len(before) > 1 and
                                  at == before[-2]))
                check(rc == 0 and ok, f"{name} {i} seek {t} s {rc} {at}")


for name in sorted(f for f in os.listdir(f"{folder}/flv") if f.endswith(".flv")):
    check_flv(name)
print("mismatches:", bad)
sys.exit(1 if bad else 0)
