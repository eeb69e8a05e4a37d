// sreader_dump for the audio readers: the info record, the tags with a hash
// of every picture, every frame with its times, size and FNV-1a hash, and
// seeks to a few times with the start of the frame read after each.
#include "dump_audio.h"

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "mem_table.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/saacfd.h"
#include "sreaders/samrfd.h"
#include "sreaders/sflacfd.h"
#include "sreaders/smp123fd.h"
#include "sreaders/swavd.h"

namespace {
// Prints one JSON object for an audio file, piece by piece, so the order of the calls is what
// keeps the output well formed. audio_reader_for picks a reader word, and dump_audio creates that
// reader over the bytes in memory. It then prints the common fields, the reader's own fields and,
// except for WAV, the tags. The frame and seek calls are wrapped in lambdas, which lets one
// function walk the output of every reader.
uint32_t fnv(const uint8_t *p, size_t n) {
  uint32_t h = 2166136261u;
  // The byte is mixed in before the multiplication, as FNV-1a requires, and the product wraps
  // modulo 2^32. Empty input returns the starting value.
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// An unset text leaves its member out altogether. Hex output keeps quotes and bytes of any
// encoding from breaking the JSON: 'a', 'b' prints as 6162. The leading comma relies on a member
// having been printed before it.
void text(const char *name, const stags_text &t) {
  if (t.data == nullptr) return;
  printf(",\"%s\":{\"code\":%d,\"hex\":\"", name, t.code);
  for (int i = 0; i < t.len; ++i) printf("%02x", t.data[i]);
  printf("\"}");
}

void tags(const stags *g) {
  if (g == nullptr) {
    printf(",\"tags\":null");
    return;
  }
  printf(",\"tags\":{\"year\":%d,\"track\":%d,\"track_total\":%d,\"pictures\":[", g->year, g->track,
         g->track_total);
  for (int i = 0; i < g->picture_count; ++i) {
    const bitb &p = g->pictures[i];
    printf("%s{\"type\":%d,\"length\":%lld,\"fnv\":\"%08x\"}", i ? "," : "", p.type,
           static_cast<long long>(p.length), fnv(p.data, static_cast<size_t>(p.length)));
  }
  printf("]");
  text("title", g->title);
  text("artist", g->artist);
  text("album", g->album);
  text("genre", g->genre);
  printf("}");
}

// A reader seen through its frame and seek entries.
struct frames_api {
  std::function<int(void *, int, int *, int64_t *, int64_t *)> get_frm;
  // Takes the time by value; the lambdas pass the address of their own copy to the reader.
  std::function<int(int64_t, int64_t *)> seek;
  // Zero means the size of each frame is asked for first. A nonzero value is used as the buffer
  // size instead, which AAC also does when its transport is 0.
  int block;  // WAV: caller-sized blocks
};

// Reads to the end first and seeks afterwards, so the seeks start from a reader that has already
// been run through.
void frames(const frames_api &api, int64_t duration) {
  printf(",\"frames\":[");
  std::vector<uint8_t> buf;
  for (int k = 0;; ++k) {
    int size = api.block;
    if (api.block == 0 && api.get_frm(nullptr, 0, &size, nullptr, nullptr) != 0) break;
    // The extra byte keeps data() non-null for a frame of size zero; a null buffer is how the call
    // above asks for the size.
    buf.resize(static_cast<size_t>(size) + 1);
    int64_t t0 = 0, t1 = 0;
    int got = 0;
    int rc = api.get_frm(buf.data(), size, &got, &t0, &t1);
    // A return of 1 can still carry bytes. Such a last block is printed, and the loop then stops
    // below; with no bytes it is dropped.
    if (rc < 0 || (rc == 1 && got <= 0)) break;
    printf("%s{\"start\":%lld,\"end\":%lld,\"size\":%d,\"fnv\":\"%08x\"}", k ? "," : "",
           static_cast<long long>(t0), static_cast<long long>(t1), got,
           fnv(buf.data(), static_cast<size_t>(got)));
    if (rc == 1) break;
  }
  printf("],\"seeks\":[");
  // A duration of 30000000 gives 0, 10000000, 15000000, 20000000 and 40000000, the last one past
  // the end. A duration under 10000000 makes the fourth time negative, and it is passed on as it
  // is.
  const int64_t at[] = {0, duration / 3, duration / 2, duration - 10000000, duration + 10000000};
  for (size_t i = 0; i < sizeof at / sizeof at[0]; ++i) {
    int64_t out = -1;
    int rc = api.seek(at[i], &out);
    int64_t t0 = -1, t1 = 0;
    int size = 0;
    std::vector<uint8_t> one(65536);
    // After a failed seek nothing is read: next is -99 and next_start keeps its -1.
    int next =
        rc == 0 ? api.get_frm(one.data(), api.block ? api.block : 65536, &size, &t0, &t1) : -99;
    printf("%s{\"in\":%lld,\"rc\":%d,\"out\":%lld,\"next\":%d,\"next_start\":%lld}", i ? "," : "",
           static_cast<long long>(at[i]), rc, static_cast<long long>(out), next,
           static_cast<long long>(t0));
  }
  printf("]");
}

// Leaves the object open; dump_audio prints the closing brace after the frames and seeks.
void head(const char *reader, int sample_rate, int channels, int bits, int byte_rate,
          int64_t duration, int seek) {
  printf(
      "{\"reader\":\"%s\",\"sample_rate\":%d,\"channels\":%d,\"bits\":%d,\"byte_rate\":%d,"
      "\"duration\":%lld,\"seek\":%d",
      reader, sample_rate, channels, bits, byte_rate, static_cast<long long>(duration), seek);
}
}  // namespace

const char *audio_reader_for(const std::vector<uint8_t> &b, int type) {
  // Tested before the type, so this signature selects the AMR reader whatever type was detected.
  // The size check keeps memcmp within the buffer.
  if (b.size() >= 9 && memcmp(b.data(), "#!AMR-WB\n", 9) == 0) return "amr";
  switch (type) {
    case MT_AUD_MP1:
    case MT_AUD_MP2:
    case MT_AUD_MP3:
      return "mp3";
    case MT_AUD_FLAC:
      return "flac";
    case MT_FILE_AAC:
      return "aac";
    case MT_FILE_AMR:
      return "amr";
    case MT_FILE_WAV:
      return "wav";
    default:
      return nullptr;
  }
}

// Returns 0 after a full dump, 1 when the reader can't be created and 2 for an unknown reader
// word.
int dump_audio(std::vector<uint8_t> &bytes, const char *reader) {
  // Only points at the caller's bytes, and the table below points at this record, so both must
  // stay alive until the reader is deleted.
  sthmb_memsrc mem{bytes.data(), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  int err = 0;
  const int64_t hint = 0;
  std::string r = reader;
  if (r == "mp3") {
    smp123fd_info in;
    smp123fd *d = smp123fd_create(&ops, &hint, &in, &err);
    // The comma operator prints a complete error object and then returns 1. Nothing has been
    // opened by head yet, so no brace is left hanging.
    if (d == nullptr) return printf("{\"error\":%d}\n", err), 1;
    head("mp3", in.sample_rate, in.channels, in.bits, in.byte_rate, in.duration, in.seek);
    printf(",\"layer\":%d,\"vbr\":%d,\"samples_per_frame\":%d", in.layer, in.vbr,
           in.samples_per_frame);
    tags(in.tags);
    // The lambdas hold the raw reader pointer, so the reader is deleted only after frames returns.
    frames({[d](void *b, int n, int *s, int64_t *a, int64_t *e) {
              return smp123fd_get_frm(d, b, n, s, a, e);
            },
            [d](int64_t t, int64_t *o) { return smp123fd_seek(d, &t, o); }, 0},
           in.duration);
    smp123fd_delete(d);
  } else if (r == "aac") {
    saacfd_info in;
    saacfd *d = saacfd_create(&ops, &hint, &in, &err);
    if (d == nullptr) return printf("{\"error\":%d}\n", err), 1;
    head("aac", in.sample_rate, in.channels, in.bits, in.byte_rate, in.duration, in.seek);
    printf(",\"transport\":%d,\"vbr\":%d", in.transport, in.vbr);
    tags(in.tags);
    frames({[d](void *b, int n, int *s, int64_t *a, int64_t *e) {
              return saacfd_get_frm(d, b, n, s, a, e);
            },
            [d](int64_t t, int64_t *o) { return saacfd_seek(d, &t, o); },
            in.transport == 0 ? 4096 : 0},
           in.duration);
    saacfd_delete(d);
  } else if (r == "flac") {
    sflacfd_info in;
    sflacfd *d = sflacfd_create(&ops, &hint, &in, &err);
    if (d == nullptr) return printf("{\"error\":%d}\n", err), 1;
    head("flac", in.sample_rate, in.channels, in.bits, in.byte_rate, in.duration, in.seek);
    printf(",\"total_samples\":%lld,\"block\":%d,\"max_frame\":%d",
           static_cast<long long>(in.total_samples), in.min_block, in.max_frame);
    tags(in.tags);
    frames({[d](void *b, int n, int *s, int64_t *a, int64_t *e) {
              return sflacfd_get_frm(d, b, n, s, a, e);
            },
            [d](int64_t t, int64_t *o) { return sflacfd_seek(d, &t, o); }, 0},
           in.duration);
    sflacfd_delete(d);
  } else if (r == "amr") {
    samrfd_info in;
    samrfd *d = samrfd_create(&ops, nullptr, &in, &err);
    if (d == nullptr) return printf("{\"error\":%d}\n", err), 1;
    head("amr", in.sample_rate, in.channels, in.bits, in.byte_rate, in.duration, in.seek);
    printf(",\"media_type\":%d", in.media_type);
    tags(in.tags);
    frames({[d](void *b, int n, int *s, int64_t *a, int64_t *e) {
              return samrfd_get_frm(d, b, n, s, a, e);
            },
            [d](int64_t t, int64_t *o) { return samrfd_seek(d, &t, o); }, 0},
           in.duration);
    samrfd_delete(d);
  } else if (r == "wav") {
    swavd_info in;
    swavd *d = swavd_create(&ops, &in, &err, nullptr);
    if (d == nullptr) return printf("{\"error\":%d}\n", err), 1;
    head("wav", in.sample_rate, in.channels, in.bits, in.byte_rate, in.duration, in.seek);
    printf(",\"media_type\":%d", in.media_type);
    // Each entry under frames is a block read with a 4096-byte buffer, not a unit whose size the
    // reader reported.
    frames({[d](void *b, int n, int *s, int64_t *a, int64_t *e) {
              return swavd_get_frm(d, b, n, s, a, e);
            },
            [d](int64_t t, int64_t *o) { return swavd_seek(d, &t, o); }, 4096},
           in.duration);
    swavd_delete(d);
  } else {
    fprintf(stderr, "unknown reader %s\n", reader);
    return 2;
  }
  printf("}\n");
  return 0;
}
