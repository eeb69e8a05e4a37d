// First byte: bit 0 picks length-record framing; the rest is the access
// unit, decoded twice on one handle (the second call finds the first one's
// layer headers and stores).
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sthmb/sthmb_video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  int mode = data[0] & 1;
  std::vector<uint8_t> unit(data + 1, data + size);
  void *h = smp4vtd_create(mode, nullptr);
  if (h == nullptr) return 0;
  bitb au{};
  au.data = unit.data();
  au.length = static_cast<int64_t>(unit.size());
  sthmbcd_info info{};
  sthmbcd_out out{};
  for (int pass = 0; pass < 2; ++pass) smp4vtd_decode(h, &au, &info, nullptr, &out);
  smp4vtd_delete(h);
  return 0;
}
