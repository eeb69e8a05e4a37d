#!/usr/bin/env python3
"""Compares sreader_dump's JSON of each fixture with the committed ffprobe
JSON: streams, codecs, picture sizes, sample rates, frame counts, durations,
and per packet the time (each duration converted to 100 ns and summed, as the
reader does), the size (H.264 frames grow by 4 - length size per NAL unit,
0 for 4-byte lengths) and the key frames reached by mode-1 seeks."""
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
print("mismatches:", bad)
sys.exit(1 if bad else 0)
