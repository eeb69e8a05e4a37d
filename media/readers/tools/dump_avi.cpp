// The dump tool's view of an AVI file: the info record, each stream's record
// and configuration size, every chunk with its times, size and hash, and
// the key frames that mode-1 seeks reach from the start.
#include <stdio.h>
#include <stdlib.h>

#include "dump_json.h"
#include "sreaders/savid.h"

// Prints one JSON object for an AVI file, working through the streams one at a time. Each stream
// is opened, read to its end for the frame list, sent back to time zero and then walked again by
// key frame. Both walks use the same stream handle, so the second depends on that return to the
// start. Streams are closed before the file reader they came from is deleted. The result is 0, or
// 1 with an error object when the reader can't be created.
int sreader_dump_avi(const mfal_ops *ops) {
  const char *m = getenv("SREADER_AVI_MODE");
  // An unset variable gives mode 0, and so does text that doesn't start with a number, because
  // atoi returns 0 for it.
  int mode = m != nullptr ? atoi(m) : 0;
  savid_info info{};
  int err = 0;
  savid *d = savid_create(ops, &mode, &info, &err);
  if (d == nullptr) {
    printf("{\"error\":%d}\n", err);
    return 1;
  }
  printf("{\"duration\":%lld,\"seek\":%d,\"tracks\":%d,\"video\":%d,\"audio\":%d",
         static_cast<long long>(info.duration), info.seek, info.stream_count, info.video_count,
         info.audio_count);
  printf(",\"regions\":[");
  for (int i = 0; i < info.region_count; ++i) {
    printf("%s{\"kind\":%d,\"offset\":%lld,\"size\":%lld}", i ? "," : "", info.regions[i].kind,
           static_cast<long long>(info.regions[i].offset),
           static_cast<long long>(info.regions[i].size));
  }
  printf("],\"streams\":[");
  for (int i = 0; i < info.stream_count; ++i) {
    int cfg = 0;
    // A null buffer asks for the configuration size alone; cfg stays 0 if the call doesn't set it.
    savid_get_format(d, i, nullptr, &cfg);
    const char *kind = info.kind[i] == 2 ? "video" : info.kind[i] == 1 ? "audio" : "other";
    // Audio codecs print as decimal numbers, the others through fcc. The temporary strings live
    // until the printf call ends, so their c_str pointers stay valid.
    printf("%s{\"index\":%d,\"kind\":\"%s\",\"codec\":\"%s\",\"config\":%d", i ? "," : "", i, kind,
           info.kind[i] == 1 ? std::to_string(info.codec[i]).c_str() : fcc(info.codec[i]).c_str(),
           cfg);
    if (info.kind[i] == 2) {
      savid_info_vid v{};
      savid_get_info_vid(d, i, &v);
      printf(
          ",\"media_type\":%d,\"width\":%d,\"height\":%d,\"samples\":%d,\"fps\":%d,"
          "\"byte_rate\":%d,\"max_frame\":%d",
          v.media_type, v.width, v.height, v.frame_count, v.fps, v.byte_rate, v.max_frame);
    } else if (info.kind[i] == 1) {
      savid_info_aud a{};
      savid_get_info_aud(d, i, &a);
      printf(",\"media_type\":%d,\"sample_rate\":%d,\"channels\":%d,\"bits\":%d,\"byte_rate\":%d",
             a.media_type, a.sample_rate, a.channels, a.bits, a.byte_rate);
    }
    savids *st = savids_open(d, i, &err);
    printf(",\"frames\":[");
    int k = 0;
    // A stream that failed to open skips this loop and the key frame walk, leaving both arrays
    // empty but the JSON complete.
    while (st != nullptr) {
      int size = 0;
      if (savids_get_frm(st, nullptr, 0, &size, nullptr, nullptr) != 0) break;
      std::vector<uint8_t> fr(static_cast<size_t>(size) + 1);
      int64_t t0 = 0, t1 = 0;
      if (savids_get_frm(st, fr.data(), size, &size, &t0, &t1) != 0) break;
      // Drops the spare byte and anything the read did not fill, so the hash covers the frame's
      // bytes alone.
      fr.resize(static_cast<size_t>(size));
      printf("%s{\"start\":%lld,\"end\":%lld,\"size\":%d,\"fnv\":\"%08x\"}", k++ ? "," : "",
             static_cast<long long>(t0), static_cast<long long>(t1), size, fnv(fr));
    }
    printf("],\"next_key_times\":[");
    if (st != nullptr) {
      // A mode-1 seek lands on a key frame; reading it moves past, so the
      // next seek finds the following one.
      int64_t zero = 0, at = 0;
      savids_seek(st, &zero, nullptr, 0);
      // The target passed is zero every time, so progress comes from the reads in the body. The
      // loop ends when a seek or a read fails.
      for (int j = 0; savids_seek(st, &zero, &at, 1) == 0; ++j) {
        printf("%s%lld", j ? "," : "", static_cast<long long>(at));
        int size = 0;
        std::vector<uint8_t> fr(1);
        if (savids_get_frm(st, nullptr, 0, &size, nullptr, nullptr) != 0) break;
        fr.resize(static_cast<size_t>(size) + 1);
        if (savids_get_frm(st, fr.data(), size, &size, nullptr, nullptr) != 0) break;
      }
      savids_close(st);
    }
    printf("]}");
  }
  printf("]}\n");
  savid_delete(d);
  return 0;
}
