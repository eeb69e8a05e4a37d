// One fuzz input through a video decoder: the first byte's bit 0 picks
// length-record framing (mode 1), the rest is the access unit, decoded
// twice on one handle (the second call finds the first one's headers and
// stores).
#ifndef FUZZ_MEDIA_VIDEO_DECODER_FUZZ_H
#define FUZZ_MEDIA_VIDEO_DECODER_FUZZ_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sthmb/sthmb_video.h"

inline void fuzz_video_decoder(const uint8_t *data, size_t size, sthmbc_create_fn create,
                               sthmbc_decode_fn decode, sthmbc_delete_fn destroy) {
  if (size < 1) return;
  std::vector<uint8_t> unit(data + 1, data + size);
  void *h = create(data[0] & 1, nullptr);
  if (h == nullptr) return;
  bitb au{};
  au.data = unit.data();
  au.length = static_cast<int64_t>(unit.size());
  sthmbcd_info info{};
  sthmbcd_out out{};
  for (int pass = 0; pass < 2; ++pass) decode(h, &au, &info, nullptr, &out);
  destroy(h);
}

#endif
