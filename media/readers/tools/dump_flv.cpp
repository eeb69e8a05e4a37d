// The dump tool's view of an FLV file (the duration worked out, or the one
// SREADER_FLV_DURATION gives): the info record, each stream's record
// and configuration, every frame with its times, size and hash, the key
// frames that mode-1 seeks reach from the start and the times that mode-0
// seeks to each whole second reach.
#include <stdio.h>
#include <stdlib.h>

#include "dump_json.h"
#include "sreaders/sflvd.h"

namespace {
void frames(sflvds *st) {
  printf(",\"frames\":[");
  for (int k = 0;; ++k) {
    int size = 0;
    if (sflvds_get_frm(st, nullptr, 0, &size, nullptr, nullptr) != 0) break;
    std::vector<uint8_t> fr(static_cast<size_t>(size) + 1);
    int64_t t0 = 0, t1 = 0;
    if (sflvds_get_frm(st, fr.data(), size, &size, &t0, &t1) != 0) break;
    fr.resize(static_cast<size_t>(size));
    printf("%s{\"start\":%lld,\"end\":%lld,\"size\":%d,\"fnv\":\"%08x\"}", k ? "," : "",
           static_cast<long long>(t0), static_cast<long long>(t1), size, fnv(fr));
  }
  printf("]");
}

void seeks(sflvds *st, int64_t duration) {
  printf(",\"next_key_times\":[");
  int64_t zero = 0, at = 0;
  sflvds_seek(st, &zero, &at, 0);
  for (int j = 0; j < 100000 && sflvds_seek(st, &zero, &at, 1) == 0; ++j) {
    printf("%s%lld", j ? "," : "", static_cast<long long>(at));
    int size = 0;
    if (sflvds_get_frm(st, nullptr, 0, &size, nullptr, nullptr) != 0) break;
    std::vector<uint8_t> fr(static_cast<size_t>(size) + 1);
    if (sflvds_get_frm(st, fr.data(), size, &size, nullptr, nullptr) != 0) break;
  }
  printf("],\"second_seeks\":[");
  for (int64_t t = 10000000, j = 0; t <= duration; t += 10000000, ++j) {
    at = -1;
    int rc = sflvds_seek(st, &t, &at, 0);
    printf("%s[%d,%lld]", j ? "," : "", rc, static_cast<long long>(rc == 0 ? at : -1));
  }
  printf("]");
}
}  // namespace

int sreader_dump_flv(const mfal_ops *ops) {
  sflvd_info info{};
  int err = 0;
  // SREADER_FLV_DURATION: a duration the caller knows (100 ns), else 0.
  const char *given = getenv("SREADER_FLV_DURATION");
  int64_t duration = given != nullptr ? atoll(given) : 0;
  sflvd *d = sflvd_create(ops, &duration, &info, &err);
  if (d == nullptr) {
    printf("{\"error\":%d}\n", err);
    return 1;
  }
  dump_head(info.duration, info.seek, info.stream_count, info.video_count, info.audio_count,
            info.regions, info.region_count);
  printf(",\"streams\":[");
  for (int i = 0; i < info.stream_count; ++i) {
    int cfg = 0;
    sflvd_get_format(d, i, nullptr, &cfg);
    bool video = info.kind[i] == SFLVD_TAG_VIDEO;
    printf("%s{\"index\":%d,\"kind\":\"%s\",\"codec\":\"%s\",\"config\":%d", i ? "," : "", i,
           video ? "video" : "audio",
           info.codec[i] < 0x10000 ? std::to_string(info.codec[i]).c_str()
                                   : fcc(info.codec[i]).c_str(),
           cfg);
    if (video) {
      sflvd_info_vid v{};
      sflvd_get_info_vid(d, i, &v);
      printf(
          ",\"width\":%d,\"height\":%d,\"samples\":%d,\"fps\":%d,\"byte_rate\":%d,"
          "\"max_frame\":%d",
          v.width, v.height, v.frame_count, v.fps, v.byte_rate, v.max_frame);
    } else {
      sflvd_info_aud a{};
      sflvd_get_info_aud(d, i, &a);
      printf(",\"sample_rate\":%d,\"channels\":%d,\"bits\":%d,\"byte_rate\":%d,\"bit_rate\":%d",
             a.sample_rate, a.channels, a.bits, a.byte_rate, a.bit_rate);
    }
    sflvds *st = sflvds_open(d, i, &err);
    if (st != nullptr) {
      frames(st);
      seeks(st, info.duration);
      sflvds_close(st);
    }
    printf("}");
  }
  printf("]}\n");
  sflvd_delete(d);
  return 0;
}
