// The access unit as the front end builds it (size header, WMV8 sequence
// header, length records), decoded into a small destination and then
// without one.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sthmb/sthmb_video.h"

#if FUZZ_KIND == 2
#define DECODER(name) swmv8td_##name
#define MODE 4
#elif FUZZ_KIND == 1
#define DECODER(name) swmv7td_##name
#define MODE 3
#else
#define DECODER(name) sdiv3td_##name
#define MODE 3
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> unit(data, data + size);
  void *h = DECODER(create)(MODE, nullptr);
  if (h == nullptr) return 0;
  bitb au{};
  au.data = unit.data();
  au.length = static_cast<int64_t>(unit.size());
  sthmbcd_info info{};
  sthmbcd_out out{};
  sthmbc_dbuf dst{};
  if (sthmbc_dbuf_alloc_yuv(32, 24, SIMGP_CS_YUV420, &dst) == 0) {
    DECODER(decode)(h, &au, &info, &dst, &out);
    sthmbc_dbuf_free(&dst);
  }
  DECODER(decode)(h, &au, &info, nullptr, &out);
  DECODER(delete)(h);
  return 0;
}
