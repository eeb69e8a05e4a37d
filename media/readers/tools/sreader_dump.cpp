// Prints a container reader's view of a file as JSON: the info record, each
// stream's record and configuration size, every frame with its times, size
// and FNV-1a hash, and the times that mode-1 seeks reach from the start.
//   sreader_dump <file>   (MP4/3GP/MOV or AVI)
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dump_audio.h"
#include "dump_json.h"
#include "mem_table.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/smp4fd.h"

namespace {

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
}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: %s <file> [mp3|aac|flac|amr|wav]\n", argv[0]);
    return 2;
  }
  struct {
    std::vector<uint8_t> bytes;
  } s;
  FILE *f = fopen(argv[1], "rb");
  if (f == nullptr) return 1;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.bytes.insert(s.bytes.end(), buf, buf + n);
  fclose(f);
  sthmb_memsrc mem{s.bytes.data(), static_cast<int64_t>(s.bytes.size())};
  mfal_ops ops = sreader_mem_table(&mem);
  if (s.bytes.size() >= 12 && memcmp(s.bytes.data(), "RIFF", 4) == 0 &&
      memcmp(s.bytes.data() + 8, "AVI ", 4) == 0) {
    return sreader_dump_avi(&ops);
  }
  const char *audio = argc == 3 ? argv[2] : nullptr;
  if (audio == nullptr) {
    int type = MT_FILE_UNKNOWN;
    void *h = ops.open(&ops, 0);
    if (h != nullptr) sthmb_get_file_type(&ops, h, &type);
    if (h != nullptr) ops.close(h);
    audio = audio_reader_for(s.bytes, type);
  }
  if (audio != nullptr) return dump_audio(s.bytes, audio);
  smp4fd_info info{};
  int err = 0;
  smp4fd *d = smp4fd_create(&ops, nullptr, &info, &err);
  if (d == nullptr) {
    printf("{\"error\":%d}\n", err);
    return 1;
  }
  dump_head(info.duration, info.seek, info.track_count, info.video_count, info.audio_count,
            info.regions, info.region_count);
  if (info.tags != nullptr) {
    const stags &g = *info.tags;
    printf(",\"tags\":{\"year\":%d,\"track\":%d,\"track_total\":%d,\"pictures\":[", g.year, g.track,
           g.track_total);
    for (int i = 0; i < g.picture_count; ++i) {
      printf("%s{\"type\":%d,\"length\":%lld}", i ? "," : "", g.pictures[i].type,
             static_cast<long long>(g.pictures[i].length));
    }
    printf("]");
    if (g.title.data) text("title", g.title);
    if (g.artist.data) text("artist", g.artist);
    if (g.album.data) text("album", g.album);
    if (g.genre.data) text("genre", g.genre);
    printf("}");
  }
  printf(",\"streams\":[");
  for (int i = 0; i < info.track_count; ++i) {
    int cfg = 0;
    smp4fd_get_format(d, i, nullptr, &cfg);
    printf("%s{\"index\":%d,\"kind\":\"%s\",\"codec\":\"%s\",\"config\":%d", i ? "," : "", i,
           info.kind[i] == 2 ? "video" : "audio", fcc(info.codec[i]).c_str(), cfg);
    if (info.kind[i] == 2) {
      smp4fd_info_vid v{};
      smp4fd_get_info_vid(d, i, &v);
      printf(",\"media_type\":%d,\"width\":%d,\"height\":%d,\"samples\":%d,\"sync\":%d,\"fps\":%d",
             v.media_type, v.width, v.height, v.sample_count, v.has_sync, v.fps);
    } else {
      smp4fd_info_aud a{};
      smp4fd_get_info_aud(d, i, &a);
      printf(",\"media_type\":%d,\"sample_rate\":%d,\"channels\":%d,\"bits\":%d,\"object_type\":%d",
             a.media_type, a.sample_rate, a.channels, a.bits, a.object_type);
    }
    smp4fds *st = smp4fds_open(d, i, &err);
    printf(",\"frames\":[");
    int k = 0;
    while (st != nullptr) {
      int size = 0;
      if (smp4fds_get_frm(st, nullptr, 0, &size, nullptr, nullptr) != 0) break;
      std::vector<uint8_t> fr(static_cast<size_t>(size));
      int64_t t0 = 0, t1 = 0;
      if (smp4fds_get_frm(st, fr.data(), size, &size, &t0, &t1) != 0) break;
      fr.resize(static_cast<size_t>(size));
      printf("%s{\"start\":%lld,\"end\":%lld,\"size\":%d,\"fnv\":\"%08x\"}", k++ ? "," : "",
             static_cast<long long>(t0), static_cast<long long>(t1), size, fnv(fr));
    }
    printf("],\"next_key_times\":[");
    if (st != nullptr) {
      int64_t zero = 0, at = 0;
      smp4fds_seek(st, &zero, nullptr, 0);
      for (int j = 0; smp4fds_seek(st, &zero, &at, 1) == 0; ++j) {
        printf("%s%lld", j ? "," : "", static_cast<long long>(at));
      }
      smp4fds_close(st);
    }
    printf("]}");
  }
  printf("]}\n");
  smp4fd_delete(d);
  return 0;
}
