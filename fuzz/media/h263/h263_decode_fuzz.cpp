// The H.263 and Sorenson decoder over any access unit, in either framing.
#include "../video_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_video_decoder(data, size, s263td_create, s263td_decode, s263td_delete);
  return 0;
}
