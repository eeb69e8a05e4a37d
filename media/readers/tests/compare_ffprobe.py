#!/usr/bin/env python3
"""Compares sreader_dump's JSON of each fixture with the committed ffprobe
JSON: streams, codecs, picture sizes, sample rates, frame counts, durations,
and per packet the time (each duration converted to 100 ns and summed, as the
reader does), the size (H.264 frames grow by 4 - length size per NAL unit,
0 for 4-byte lengths) and the key frames reached by mode-1 seeks.

Matroska fixtures (fixtures/mkv) are checked against ffprobe and mkvinfo:
block payloads equal the sum of ffprobe's packets at one position (a laced
block carries several), block times (ms ticks) or DefaultDuration counting for
video, the duration, the first Cluster and the cue points mode-1 seeks reach."""
import re
import json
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
        check(m["kind"] == st["codec_type"], f"{name} {i} kind")
        if video:
            check((m["width"], m["height"]) == (st["width"], st["height"]), f"{name} size")
        else:
            check(m["sample_rate"] == int(st["sample_rate"]), f"{name} rate")
            check(m["channels"] == st["channels"], f"{name} channels")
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
        check(m["kind"] == st["codec_type"], f"{name} {i} kind")
        if st["codec_type"] == "video":
            check((m["width"], m["height"]) == (st["width"], st["height"]), f"{name} size")
        else:
            check(m["sample_rate"] == int(st["sample_rate"]), f"{name} rate")
            check(m["channels"] == st["channels"], f"{name} channels")
        pk = [p for p in probe["packets"] if p["stream_index"] == st["index"]]
        check(len(pk) == len(m["frames"]), f"{name} {i} object count")
        for k, (p, fr) in enumerate(zip(pk, m["frames"])):
            check(fr["size"] == int(p["size"]), f"{name} {i} object {k} size")
            check(fr["start"] == int(p["pts"]) * 10000, f"{name} {i} object {k} time")


for name in ["wmv1_wmav2.wmv", "wmv1_noindex.wmv", "wmv2_small.wmv", "msmpeg4.asf",
             "audio_only.wma"]:
    check_asf(name)
print("mismatches:", bad)
sys.exit(1 if bad else 0)
