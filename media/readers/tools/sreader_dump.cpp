// Prints a container reader's view of a file as JSON: the info record, each
// stream's record and configuration size, every frame with its times, size
// and FNV-1a hash, and the times that mode-1 seeks reach from the start. The
// reader is chosen by the file's first bytes (EBML: Matroska, the ASF
// Header Object GUID: ASF, "OggS": Ogg, RIFF AVI: AVI, "FLV" 1: FLV, an
// audio file by its detected type or the reader named: that audio reader,
// else MP4).
//   sreader_dump <file> [mp3|aac|flac|amr|wav]
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dump_audio.h"
#include "dump_json.h"
#include "mem_table.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/smkvd.h"
#include "sreaders/smp4fd.h"
#include "sreaders/soggd.h"
#include "sreaders/swmfd.h"

namespace {
// Reads the whole file into memory, picks a reader by its leading bytes and prints what that
// reader reports as one JSON object. main passes AVI, FLV and audio files to their own dump
// functions; for the rest it picks one of four view objects, which put different readers behind
// the same calls. dump runs after a successful create and takes the streams one at a time: open,
// pull frames until a call fails, rewind, step through the seeks, close. The view's destructor
// deletes the reader once dump has returned.
void text(const char *name, const stags_text &t) {
  printf(",\"%s\":\"", name);
  for (int i = 0; i < t.len; ++i) {
    uint8_t c = t.data[i];
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      putchar(c);
    } else {
      printf("\\u%04x", c);
    }
  }
  putchar('"');
}

// The common head of every container info record, as the dump prints it.
struct head {
  int64_t duration;
  int32_t seek, tracks, video, audio;
  int32_t region_count;
  // A plain pointer taken from the reader's info record. dump reads region_count entries through
  // it and frees nothing.
  const sfile_region *regions;
  // Null leaves the whole tags object out of the output.
  const stags *tags;
};

// The views fill this with positional brace lists, so reordering the fields would silently put
// values under the wrong JSON keys. sync takes whichever has-sync or seek value the reader
// reports, and samples is 0 where the view has no count to give.
struct vid {
  int32_t media_type, width, height, samples, sync, fps;
  uint32_t codec;
};
// Also filled by position. The codec is printed as an unsigned number here, while the video codec
// is printed as four characters.
struct aud {
  int32_t media_type, sample_rate, channels, bits;
  uint32_t codec;
};

// One reader behind the same few calls.
struct view {
  virtual ~view() = default;
  // On false the view has no reader, and main prints err instead of calling dump.
  virtual bool create(const mfal_ops *ops, int *err) = 0;
  virtual head info() = 0;
  virtual int kind(int i) = 0;  // 2 video, 1 audio, 0 other
  virtual void video(int i, vid *v) = 0;
  virtual void audio(int i, aud *a) = 0;
  virtual int config(int i) = 0;
  virtual bool open(int i) = 0;
  // Nonzero ends the stream, with no distinction between the end of the data and a failure. A null
  // buf with n of 0 asks for the size of the next frame.
  virtual int frame(void *buf, int n, int *size, int64_t *t0, int64_t *t1) = 0;
  virtual int seek(const int64_t *in, int64_t *out, int mode) = 0;
  // Called only for a stream whose open succeeded.
  virtual void close() = 0;
};

// The pattern for all the views: in is the record that create fills, d the reader, s the one
// stream open at the moment. d and s start null, so a view that main does not choose holds no
// reader.
struct mp4_view : view {
  smp4fd_info in{};
  smp4fd *d = nullptr;
  smp4fds *s = nullptr;
  // dump has closed its last stream by the time this runs, so the reader is deleted after its
  // streams.
  ~mp4_view() override { smp4fd_delete(d); }
  bool create(const mfal_ops *ops, int *err) override {
    return (d = smp4fd_create(ops, nullptr, &in, err)) != nullptr;
  }
  head info() override {
    return {in.duration,    in.seek,         in.track_count, in.video_count,
            in.audio_count, in.region_count, in.regions,     in.tags};
  }
  // Passed through without mapping, so the record's own kind numbers have to agree with the 2 and
  // 1 that dump tests for.
  int kind(int i) override { return in.kind[i]; }
  void video(int i, vid *v) override {
    // The codec comes from the file-wide record in, as the per-stream record supplies only the
    // other fields.
    smp4fd_info_vid x{};
    smp4fd_get_info_vid(d, i, &x);
    *v = {x.media_type, x.width, x.height, x.sample_count, x.has_sync, x.fps, in.codec[i]};
  }
  void audio(int i, aud *a) override {
    smp4fd_info_aud x{};
    smp4fd_get_info_aud(d, i, &x);
    *a = {x.media_type, x.sample_rate, x.channels, x.bits, in.codec[i]};
  }
  int config(int i) override {
    int n = 0;
    // With no buffer to fill, the call serves only to report the configuration size in n.
    smp4fd_get_format(d, i, nullptr, &n);
    return n;
  }
  bool open(int i) override { return (s = smp4fds_open(d, i, nullptr)) != nullptr; }
  int frame(void *buf, int n, int *size, int64_t *t0, int64_t *t1) override {
    return smp4fds_get_frm(s, buf, n, size, t0, t1);
  }
  int seek(const int64_t *t, int64_t *out, int mode) override {
    return smp4fds_seek(s, t, out, mode);
  }
  void close() override { smp4fds_close(s); }
};

struct mkv_view : view {
  smkvd_info in{};
  smkvd *d = nullptr;
  smkvds *s = nullptr;
  ~mkv_view() override { smkvd_delete(d); }
  bool create(const mfal_ops *ops, int *err) override {
    return (d = smkvd_create(ops, nullptr, &in, err)) != nullptr;
  }
  head info() override {
    return {in.duration,    in.seek,         in.track_count, in.video_count,
            in.audio_count, in.region_count, in.regions,     in.tags};
  }
  int kind(int i) override {
    // Kinds other than these two become 0, and dump then prints the stream without codec fields.
    return in.kind[i] == SMKVD_KIND_VIDEO ? 2 : in.kind[i] == SMKVD_KIND_AUDIO ? 1 : 0;
  }
  void video(int i, vid *v) override {
    smkvd_info_vid x{};
    smkvd_get_info_vid(d, i, &x);
    *v = {x.media_type, x.width, x.height, x.frame_count, x.seek, x.fps, x.codec};
  }
  void audio(int i, aud *a) override {
    smkvd_info_aud x{};
    smkvd_get_info_aud(d, i, &x);
    *a = {x.media_type, x.sample_rate, x.channels, x.bits, x.codec};
  }
  int config(int i) override {
    int n = 0;
    smkvd_get_format(d, i, nullptr, &n);
    return n;
  }
  bool open(int i) override { return (s = smkvds_open(d, i, nullptr)) != nullptr; }
  int frame(void *buf, int n, int *size, int64_t *t0, int64_t *t1) override {
    return smkvds_get_frm(s, buf, n, size, t0, t1);
  }
  int seek(const int64_t *t, int64_t *out, int mode) override {
    return smkvds_seek(s, t, out, mode);
  }
  void close() override { smkvds_close(s); }
};

struct asf_view : view {
  swmfd_info in{};
  swmfd *d = nullptr;
  swmfds *s = nullptr;
  ~asf_view() override { swmfd_delete(d); }
  bool create(const mfal_ops *ops, int *err) override {
    return (d = swmfd_create(ops, nullptr, &in, err)) != nullptr;
  }
  head info() override {
    return {in.duration,    in.seek,         in.stream_count, in.video_count,
            in.audio_count, in.region_count, in.regions,      in.tags};
  }
  int kind(int i) override {
    return in.kind[i] == SWMFD_KIND_VIDEO ? 2 : in.kind[i] == SWMFD_KIND_AUDIO ? 1 : 0;
  }
  // The media type is looked up from the codec code, and the sample count is a fixed 0 that says
  // nothing about how many frames the stream has.
  void video(int i, vid *v) override {
    swmfd_info_vid x{};
    swmfd_get_info_vid(d, i, &x);
    *v = {scmn_fcc2mt_vid(x.codec), x.width, x.height, 0, x.seek, x.fps, x.codec};
  }
  // The format tag serves twice: it is mapped to a media type and also printed as the codec.
  void audio(int i, aud *a) override {
    swmfd_info_aud x{};
    swmfd_get_info_aud(d, i, &x);
    *a = {scmn_fcc2mt_aud(static_cast<uint32_t>(x.format_tag)), x.sample_rate, x.channels, x.bits,
          static_cast<uint32_t>(x.format_tag)};
  }
  int config(int i) override {
    int n = 0;
    swmfd_get_format(d, i, nullptr, &n);
    return n;
  }
  bool open(int i) override { return (s = swmfds_open(d, i, nullptr)) != nullptr; }
  int frame(void *buf, int n, int *size, int64_t *t0, int64_t *t1) override {
    // The last argument is an extra output that the common frame call has no place for.
    return swmfds_get_frm(s, buf, n, size, t0, t1, nullptr);
  }
  int seek(const int64_t *t, int64_t *out, int mode) override {
    return swmfds_seek(s, t, out, mode);
  }
  void close() override { swmfds_close(s); }
};

// Ogg: the kinds by media type, the media type standing for the codec.
struct ogg_view : view {
  soggd_info in{};
  soggd *d = nullptr;
  soggds *s = nullptr;
  ~ogg_view() override { soggd_delete(d); }
  bool create(const mfal_ops *ops, int *err) override {
    // This create call is given a pointer to a zero duration where the other views pass null.
    int64_t none = 0;
    return (d = soggd_create(ops, &none, &in, err)) != nullptr;
  }
  head info() override {
    return {in.duration,    in.seek,         in.stream_count, in.video_count,
            in.audio_count, in.region_count, in.regions,      in.tags};
  }
  int kind(int i) override {
    int mt = in.media_type[i];
    // For example 150 counts as video and 300 as audio, while 99 and 500 fall outside both ranges
    // and become 0.
    return mt >= 100 && mt <= 299 ? 2 : mt >= 300 && mt <= 499 ? 1 : 0;
  }
  void video(int i, vid *v) override {
    soggd_info_vid x{};
    soggd_get_info_vid(d, i, &x);
    *v = {x.media_type, x.width, x.height, 0, x.seek, x.frame_rate, 0};
  }
  void audio(int i, aud *a) override {
    soggd_info_aud x{};
    soggd_get_info_aud(d, i, &x);
    *a = {x.media_type, x.sample_rate, x.channels, x.bits, static_cast<uint32_t>(x.media_type)};
  }
  int config(int i) override {
    int n = 0;
    soggd_get_format(d, i, nullptr, &n);
    return n;
  }
  bool open(int i) override { return (s = soggds_open(d, i, nullptr)) != nullptr; }
  int frame(void *buf, int n, int *size, int64_t *t0, int64_t *t1) override {
    return soggds_get_frm(s, buf, n, size, t0, t1);
  }
  int seek(const int64_t *t, int64_t *out, int mode) override {
    return soggds_seek(s, t, out, mode);
  }
  void close() override {
    soggds_close(s);
    s = nullptr;
  }
};

void dump(view &v) {
  head h = v.info();
  printf("{\"duration\":%lld,\"seek\":%d,\"tracks\":%d,\"video\":%d,\"audio\":%d",
         static_cast<long long>(h.duration), h.seek, h.tracks, h.video, h.audio);
  printf(",\"regions\":[");
  for (int i = 0; i < h.region_count; ++i) {
    printf("%s{\"kind\":%d,\"offset\":%lld,\"size\":%lld}", i ? "," : "", h.regions[i].kind,
           static_cast<long long>(h.regions[i].offset), static_cast<long long>(h.regions[i].size));
  }
  printf("]");
  if (h.tags != nullptr) {
    const stags &g = *h.tags;
    printf(",\"tags\":{\"year\":%d,\"track\":%d,\"track_total\":%d,\"pictures\":[", g.year, g.track,
           g.track_total);
    for (int i = 0; i < g.picture_count; ++i) {
      // Picture bytes are copied into a vector only because fnv takes one; the output carries
      // their hash and length, not the image.
      printf(
          "%s{\"type\":%d,\"length\":%lld,\"fnv\":\"%08x\"}", i ? "," : "", g.pictures[i].type,
          static_cast<long long>(g.pictures[i].length),
          fnv(std::vector<uint8_t>(g.pictures[i].data, g.pictures[i].data + g.pictures[i].length)));
    }
    printf("]");
    if (g.title.data) text("title", g.title);
    if (g.artist.data) text("artist", g.artist);
    if (g.album.data) text("album", g.album);
    if (g.genre.data) text("genre", g.genre);
    printf("}");
  }
  printf(",\"streams\":[");
  for (int i = 0; i < h.tracks; ++i) {
    int k = v.kind(i);
    printf("%s{\"index\":%d,\"kind\":\"%s\",\"config\":%d", i ? "," : "", i,
           k == 2   ? "video"
           : k == 1 ? "audio"
                    : "other",
           v.config(i));
    if (k == 2) {
      vid x;
      v.video(i, &x);
      printf(
          ",\"codec\":\"%s\",\"media_type\":%d,\"width\":%d,\"height\":%d,\"samples\":%d,"
          "\"sync\":%d,\"fps\":%d",
          fcc(x.codec).c_str(), x.media_type, x.width, x.height, x.samples, x.sync, x.fps);
    } else if (k == 1) {
      aud x;
      v.audio(i, &x);
      printf(",\"codec\":%u,\"media_type\":%d,\"sample_rate\":%d,\"channels\":%d,\"bits\":%d",
             x.codec, x.media_type, x.sample_rate, x.channels, x.bits);
    }
    // A stream that fails to open still gets its record, with both arrays below left empty, so the
    // JSON keeps its shape.
    bool open = v.open(i);
    printf(",\"frames\":[");
    int n = 0;
    while (open) {
      int size = 0;
      // Two calls for each frame: this one learns the size, the next fills a buffer of that size.
      if (v.frame(nullptr, 0, &size, nullptr, nullptr) != 0) break;
      std::vector<uint8_t> fr(static_cast<size_t>(size) + 1);  // a buffer even for an empty frame
      int64_t t0 = 0, t1 = 0;
      if (v.frame(fr.data(), size, &size, &t0, &t1) != 0) break;
      // Drops the spare byte, and anything beyond the size the second call reported, so the hash
      // covers the frame alone.
      fr.resize(static_cast<size_t>(size));
      printf("%s{\"start\":%lld,\"end\":%lld,\"size\":%d,\"fnv\":\"%08x\"}", n++ ? "," : "",
             static_cast<long long>(t0), static_cast<long long>(t1), size, fnv(fr));
    }
    // Mode-1 seeks from a rewind, while they move forward.
    printf("],\"next_key_times\":[");
    if (open) {
      int64_t zero = 0, at = 0, last = -1;
      // The frame loop has left the stream at its end; this mode-0 seek to time 0 brings it back
      // before the stepping starts.
      v.seek(&zero, &at, 0);
      // last starts at -1 so that a key frame at time 0 is accepted. Times of 0, 400, 400 print 0
      // and 400 and then stop, because a seek that no longer advances would repeat forever. The
      // cap on j bounds the output for a very long stream.
      for (int j = 0; v.seek(&zero, &at, 1) == 0 && at > last && j < 100000; ++j) {
        printf("%s%lld", j ? "," : "", static_cast<long long>(at));
        last = at;
      }
      v.close();
    }
    printf("]}");
  }
  printf("]}\n");
}
}  // namespace

// Exits with 2 for wrong arguments and 1 when the file cannot be opened or a view's create fails;
// an AVI, FLV or audio file gives its own dump function's result.
int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: %s <file> [mp3|aac|flac|amr|wav]\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> bytes;
  FILE *f = fopen(argv[1], "rb");
  if (f == nullptr) return 1;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  // Points into bytes without copying, so bytes must not grow or be reassigned from here on.
  sthmb_memsrc mem{bytes.data(), static_cast<int64_t>(bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  // Bytes 4 to 7 hold the RIFF size and are skipped. A RIFF file of another form, such as WAVE,
  // falls through to the checks below.
  if (bytes.size() >= 12 && memcmp(bytes.data(), "RIFF", 4) == 0 &&
      memcmp(bytes.data() + 8, "AVI ", 4) == 0) {
    return sreader_dump_avi(&ops);
  }
  if (bytes.size() >= 4 && memcmp(bytes.data(), "FLV\x01", 4) == 0) return sreader_dump_flv(&ops);
  const char *audio = argc == 3 ? argv[2] : nullptr;
  if (audio == nullptr) {
    // Keeps this value if the open below fails, and audio_reader_for then has only the bytes to go
    // by.
    int type = MT_FILE_UNKNOWN;
    void *h = ops.open(&ops, 0);
    if (h != nullptr) sthmb_get_file_type(&ops, h, &type);
    if (h != nullptr) ops.close(h);
    audio = audio_reader_for(bytes, type);
  }
  // Comes before the signature tests below, so a reader named on the command line wins over an
  // EBML, ASF or Ogg start. It does not override the AVI and FLV tests above.
  if (audio != nullptr) return dump_audio(bytes, audio);
  static const uint8_t kEbml[4] = {0x1A, 0x45, 0xDF, 0xA3};
  static const uint8_t kAsf[4] = {0x30, 0x26, 0xB2, 0x75};
  // Declared after mem and ops, so the views are destroyed first and a reader is deleted while its
  // I/O table still exists.
  mp4_view mp4;
  mkv_view mkv;
  asf_view asf;
  ogg_view ogg;
  // MP4 is the fallback: a file that matches no signature is tried as MP4, and its create decides
  // whether to refuse it.
  view *v = &mp4;
  if (bytes.size() >= 4 && memcmp(bytes.data(), kEbml, 4) == 0) v = &mkv;
  if (bytes.size() >= 4 && memcmp(bytes.data(), kAsf, 4) == 0) v = &asf;
  if (bytes.size() >= 4 && memcmp(bytes.data(), "OggS", 4) == 0) v = &ogg;
  int err = 0;
  if (!v->create(&ops, &err)) {
    printf("{\"error\":%d}\n", err);
    return 1;
  }
  dump(*v);
  return 0;
}
