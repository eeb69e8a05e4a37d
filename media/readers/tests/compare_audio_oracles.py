#!/usr/bin/env python3
"""Compares sreader_dump's view of each audio fixture with what ffprobe,
mediainfo and mutagen-inspect recorded for it (fixtures/audio/*.json, *.txt)
and with the pictures ffmpeg and metaflac exported: format values, bit rates
and VBR mode, durations by the readers' formulas within the stated
tolerances, tags, pictures byte for byte, and every frame's size, time and
bytes at ffprobe's packet position."""
import json
import os
import subprocess
import sys

dump, folder = sys.argv[1], sys.argv[2]
bad = 0


def check(cond, what):
    global bad
    if not cond:
        print("MISMATCH", what)
        bad += 1


def fnv(b):
    h = 2166136261
    for x in b:
        h = ((h ^ x) * 16777619) & 0xFFFFFFFF
    return "%08x" % h


def load(name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def mine(name):
    out = subprocess.run([dump, os.path.join(folder, name)], capture_output=True, check=True,
                         text=True).stdout
    return json.loads(out)


def probe(name):
    return json.loads(load(name + ".ffprobe.json"))


def mediainfo(name):
    j = json.loads(load(name + ".mediainfo.json"))
    return [t for t in j["media"]["track"] if t["@type"] == "Audio"][0]


def text(t):
    if t is None:
        return None
    raw = bytes.fromhex(t["hex"])
    enc = {700: "latin-1", 701: "utf-16-le", 702: "utf-16-be", 703: "utf-8"}[t["code"]]
    # ID3v2 texts keep the terminator the frame carries.
    return raw.decode(enc).rstrip("\x00")


def mutagen(name):
    tags = {}
    for line in load(name + ".mutagen.txt").decode("utf-8").splitlines():
        if "=" in line and not line.startswith("-"):
            k, v = line.split("=", 1)
            tags.setdefault(k, v)
    return tags


def audio_stream(p):
    return [s for s in p["streams"] if s["codec_type"] == "audio"][0]


def packets(p, st):
    return [k for k in p["packets"] if k["stream_index"] == st["index"]]


def frames_vs_packets(name, m, p, header=0, with_pos=True):
    st = audio_stream(p)
    pk = packets(p, st)
    fr = m["frames"]
    check(len(fr) == len(pk), f"{name} frames {len(fr)} packets {len(pk)}")
    num, den = map(int, st["time_base"].split("/"))
    data = load(name)
    for k, (a, b) in enumerate(zip(fr, pk)):
        check(a["size"] == int(b["size"]) - header, f"{name} frame {k} size")
        exact = int(b["pts"]) * num * 10000000 / den
        check(abs(a["start"] - exact) <= k + 1, f"{name} frame {k} time {a['start']} {exact}")
        if with_pos and "pos" in b:
            pos = int(b["pos"]) + header
            check(fnv(data[pos:pos + a["size"]]) == a["fnv"], f"{name} frame {k} bytes")


def basics(name, m, p, bits=None):
    st = audio_stream(p)
    check(m["sample_rate"] == int(st["sample_rate"]), f"{name} sample rate")
    check(m["channels"] == st["channels"], f"{name} channels")
    if bits is not None:
        check(m["bits"] == bits, f"{name} bits {m['bits']} {bits}")


def frame_duration(m):
    return m["samples_per_frame"] * 10000000 // m["sample_rate"]


# MPEG audio: (file, has Xing/VBRI header)
mpeg = {"cbr_info.mp3": True, "vbr_xing.mp3": True, "vbri.mp3": True,
        "cbr_noxing.mp3": False, "vbr_noxing.mp3": False, "layer2.mp2": False,
        "mpeg2_22050.mp3": False, "mpeg25_8000.mp3": False, "id3v23.mp3": True,
        "id3v24_cover.mp3": True, "mutagen_tags.mp3": False, "id3v22_pic.mp3": False,
        "id3v1.mp3": False, "id3v11.mp3": False}
for name, header in mpeg.items():
    m, p, mi = mine(name), probe(name), mediainfo(name)
    basics(name, m, p, bits=16)
    st = audio_stream(p)
    check(m["vbr"] == (1 if mi["BitRate_Mode"] == "VBR" else 0), f"{name} VBR mode")
    if not m["vbr"]:
        check(m["byte_rate"] * 8 == int(st["bit_rate"]), f"{name} bit rate")
    exact = float(st["duration"]) * 1e7
    if header:
        check(abs(m["duration"] - exact) <= 2 * frame_duration(m), f"{name} duration")
    elif not m["vbr"]:
        check(abs(m["duration"] - exact) <= exact * 0.005, f"{name} duration {m['duration']} {exact}")
    else:
        count = len(packets(p, st))
        check(m["duration"] == count * frame_duration(m), f"{name} scanned duration")
    frames_vs_packets(name, m, p)

# AAC ADTS: every frame scanned for VBR, the first frame's length for CBR.
for name in ("adts.aac", "adts_tags.aac", "adts_cbr.aac"):
    m, p = mine(name), probe(name)
    basics(name, m, p, bits=16)
    check(m["transport"] == 1 and m["seek"] == 1, f"{name} ADTS")
    count = len(packets(p, audio_stream(p)))
    if m["vbr"]:
        check(m["duration"] == count * (10240000000 // m["sample_rate"]), f"{name} duration")
    frames_vs_packets(name, m, p, header=7)
check(mine("adts_cbr.aac")["vbr"] == 0, "adts_cbr.aac constant rate")
m = mine("adif.aac")
check((m["transport"], m["seek"], m["duration"], m["sample_rate"], m["channels"], m["byte_rate"]) ==
      (0, 0, 0, 44100, 1, 12000), "adif.aac header")

# FLAC: total samples / rate equal to ffprobe; frames equal to its packets.
for name in ("seektable_pics.flac", "six_24bit.flac", "ffmpeg_cover.flac", "tiff_first.flac",
             "no_total.flac"):
    m, p = mine(name), probe(name)
    st = audio_stream(p)
    basics(name, m, p, bits=int(st["bits_per_raw_sample"]))
    if m["total_samples"]:
        check(m["duration"] == m["total_samples"] * 10000000 // m["sample_rate"], f"{name} duration")
        check(abs(m["duration"] - float(st["duration"]) * 1e7) < 1, f"{name} duration vs ffprobe")
    frames_vs_packets(name, m, p, with_pos=False)
check(mine("no_total.flac")["duration"] == mine("six_24bit.flac")["duration"] + 360000,
      "no_total.flac last frame counted whole")

# AMR: frames x 20 ms.
for name, rate, mt in (("nb.amr", 8000, 309), ("wb.amr", 16000, 310)):
    m, p = mine(name), probe(name)
    basics(name, m, p, bits=16)
    check(m["media_type"] == mt, f"{name} media type")
    check(m["duration"] == len(packets(p, audio_stream(p))) * 200000, f"{name} duration")
    frames_vs_packets(name, m, p)

# WAV: the fixed header; whole seconds within a second of ffprobe.
for name in ("pcm16.wav", "sox_mono.wav", "pcm8.wav", "list_chunk.wav", "extensible.wav"):
    m, p = mine(name), probe(name)
    st = audio_stream(p)
    basics(name, m, p, bits=int(st["bits_per_sample"]))
    data = load(name)
    riff = int.from_bytes(data[4:8], "little")
    check(m["duration"] == riff // m["byte_rate"] * 10000000, f"{name} duration formula")
    check(abs(m["duration"] - float(st["duration"]) * 1e7) <= 1e7, f"{name} duration vs ffprobe")
    check(m["media_type"] == (0 if name == "extensible.wav" else 300), f"{name} media type")
    check(m["frames"][0]["start"] == 44 * 10000000 // m["byte_rate"], f"{name} first block time")

# Tags against mutagen-inspect and ffprobe's format tags; pictures against
# the files ffmpeg and metaflac exported.
def tags_equal(name, want):
    got = mine(name)["tags"]
    for k, v in want.items():
        if k in ("year", "track", "track_total"):
            check(got[k] == v, f"{name} {k} {got[k]} {v}")
        else:
            check(text(got.get(k)) == v, f"{name} {k} {text(got.get(k))!r} {v!r}")


mu = mutagen("mutagen_tags.mp3")
tags_equal("mutagen_tags.mp3", {"title": mu["TIT2"], "artist": mu["TPE1"], "album": mu["TALB"],
                                "genre": mu["TCON"], "year": int(mu["TDRC"]), "track": 3,
                                "track_total": 12})
ft = probe("id3v23.mp3")["format"]["tags"]
tags_equal("id3v23.mp3", {"title": ft["title"], "artist": ft["artist"], "album": ft["album"],
                          "year": int(ft["date"]), "track": int(ft["track"])})
mu = mutagen("id3v24_cover.mp3")
tags_equal("id3v24_cover.mp3", {"title": mu["TIT2"], "artist": mu["TPE1"], "genre": mu["TCON"]})
tags_equal("id3v1.mp3", {"title": "Eins" + " " * 26, "artist": "Alt", "album": "Erste",
                         "year": 1987, "genre": "Jazz"})
tags_equal("id3v11.mp3", {"title": "Elf", "year": 2001, "track": 7, "genre": None})
mu = mutagen("seektable_pics.flac")
low = {k.lower(): v for k, v in mu.items()}
tags_equal("seektable_pics.flac", {"title": low["title"], "artist": low["artist"],
                                   "album": low["album"], "genre": low["genre"], "year": 2011,
                                   "track": 4, "track_total": 10})

pics = {"id3v24_cover.mp3": ["id3v24_cover.mp3.pic0.jpg"],
        "ffmpeg_cover.flac": ["ffmpeg_cover.flac.pic0.jpg"],
        "seektable_pics.flac": ["seektable_pics.flac.pic0.bin", "seektable_pics.flac.pic1.bin"],
        "tiff_first.flac": ["tiff_first.flac.pic0.bin", "tiff_first.flac.pic1.bin"],
        "mutagen_tags.mp3": ["cover.png", "cover.jpg"],  # the TIFF APIC is skipped
        "id3v22_pic.mp3": ["cover.jpg"]}
for name, files in pics.items():
    got = mine(name)["tags"]["pictures"]
    check(len(got) == len(files), f"{name} picture count")
    for g, f in zip(got, files):
        check(g["fnv"] == fnv(load(f)) and g["length"] == len(load(f)), f"{name} picture {f}")
check([p["type"] for p in mine("tiff_first.flac")["tags"]["pictures"]] == [699, 501],
      "tiff_first.flac keeps the TIFF as 699")

print("mismatches:", bad)
sys.exit(1 if bad else 0)
