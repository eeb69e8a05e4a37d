// A calibration store file of any content (another process may write it),
// loaded by the compass library, which then runs on samples taken from the
// rest of the input.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "rsk_h6.h"

namespace {

uint8_t store[28];
uint16_t nvm_read(uint32_t pos) {
  return pos < RSK_H6_NVM_SIZE ? store[pos] : 0xffff;
}
int nvm_write(uint32_t pos, uint32_t v) {
  if (pos >= RSK_H6_NVM_SIZE) return 0;
  store[pos] = static_cast<uint8_t>(v);
  return 1;
}
const RskH6Config kConfig = {RSK_H6_CONFIG_SIZE, 1, 0, nvm_read, nvm_write};

uint16_t u16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < RSK_H6_NVM_SIZE) return 0;
  memcpy(store, data, RSK_H6_NVM_SIZE);
  // The first byte after the block seals it, so that both valid and rejected
  // blocks are reached.
  if (size > RSK_H6_NVM_SIZE && (data[RSK_H6_NVM_SIZE] & 1)) {
    uint8_t sum = 0;
    for (int i = 0; i < RSK_H6_NVM_SIZE - 1; ++i) sum = static_cast<uint8_t>(sum + store[i]);
    store[RSK_H6_NVM_SIZE - 1] = static_cast<uint8_t>(73 - sum);
  }
  rsk_h6_init(&kConfig);
  uint16_t now = 0;
  // A bounded run per input: whole fits are long, and each sample may start one.
  size_t end = size < RSK_H6_NVM_SIZE + 1 + 12 * 48 ? size : RSK_H6_NVM_SIZE + 1 + 12 * 48;
  for (size_t off = RSK_H6_NVM_SIZE + 1; off + 12 <= end; off += 12) {
    const uint8_t *p = data + off;
    int16_t a[3] = {static_cast<int16_t>(u16(p)), static_cast<int16_t>(u16(p + 2)),
                    static_cast<int16_t>(u16(p + 4))};
    rsk_h6_put_mag(a[0], a[1], a[2], u16(p + 6), u16(p + 8), u16(p + 10));
    now = static_cast<uint16_t>(now + 50);
    for (int i = 0; i < 3000 && rsk_h6_process(now) == RSK_H6_STATUS_WORKED; ++i) {
    }
    int16_t o[3];
    rsk_h6_get_orientation(o, a[0], a[1], a[2], u16(p + 6), u16(p + 8), u16(p + 10));
    int q = rsk_h6_get_quality(), n = rsk_h6_get_noise_level();
    if (q < 0 || q > 100 || n < 0 || n > 100) __builtin_trap();
  }
  rsk_h6_flush();
  return 0;
}
