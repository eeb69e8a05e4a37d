// The MPEG-4 Part 2 decoder over any access unit, in either framing.
#include "../video_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_video_decoder(data, size, smp4vtd_create, smp4vtd_decode, smp4vtd_delete);
  return 0;
}
