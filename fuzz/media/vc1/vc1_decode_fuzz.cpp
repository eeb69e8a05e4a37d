// The access unit as the front end builds it (sequence record, frame
// record), decoded into a small destination so the hand-off runs too.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sthmb/sthmb_video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> unit(data, data + size);
  void *h = svc1td_create(0, nullptr);
  if (h == nullptr) return 0;
  bitb au{};
  au.data = unit.data();
  au.length = static_cast<int64_t>(unit.size());
  sthmbcd_info info{};
  sthmbcd_out out{};
  sthmbc_dbuf dst{};
  if (sthmbc_dbuf_alloc_yuv(32, 24, SIMGP_CS_YUV420, &dst) == 0) {
    svc1td_decode(h, &au, &info, &dst, &out);
    sthmbc_dbuf_free(&dst);
  }
  svc1td_decode(h, &au, &info, nullptr, &out);
  svc1td_delete(h);
  return 0;
}
