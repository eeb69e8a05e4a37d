// Outside bytes through the bit reader and the key-frame test. The first
// bytes choose the reads; the rest is the stream. The reader over the
// default refill and over a one-byte-per-call refill must agree, and the
// key-frame test must stay inside the data for every media type.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_mt.h"

namespace {

int one_byte_refill(ScmnBsr *r, int count) {
  return scmn_bsr_flush(r, count > 1 ? 1 : count);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const size_t ops = data[0] % 32;
  if (size < 1 + ops) return 0;
  const uint8_t *program = data + 1;
  // The stream gets its own exact-size copy so that any read past it is seen.
  std::vector<uint8_t> stream(data + 1 + ops, data + size);
  const int len = static_cast<int>(stream.size());

  ScmnBsr a, b;
  scmn_bsr_init(&a, stream.data(), len, nullptr);
  scmn_bsr_init(&b, stream.data(), len, one_byte_refill);
  for (size_t i = 0; i < ops; ++i) {
    const int n = program[i] & 31, m = (program[i] >> 3) & 31;
    switch (program[i] >> 5) {
      case 0:
        check(scmn_bsr_read(&a, n) == scmn_bsr_read(&b, n));
        break;
      case 1:
        check(scmn_bsr_read1(&a) == scmn_bsr_read1(&b));
        break;
      case 2:
        check(scmn_bsr_peek(&a, n + 1) == scmn_bsr_peek(&b, n + 1));
        break;
      case 3:
        check((scmn_bsr_skip(&a, n) == 0) == (scmn_bsr_skip(&b, n) == 0));
        break;
      case 4:
        check(scmn_bsr_skip_peek(&a, n, m) == scmn_bsr_skip_peek(&b, n, m));
        break;
      case 5:
        scmn_bsr_skip_to_align8(&a);
        scmn_bsr_skip_to_align8(&b);
        break;
      default:
        check(scmn_bsr_clz_in_code(scmn_bsr_peek(&a, 32)) <= 32);
        break;
    }
  }

  for (int type : {102, 103, 104, 105, 106, 107, 110, 111}) {
    int key = scmn_is_vkeyfrm(type, stream.data(), len);
    check(key == 0 || key == 1);
  }

  ScmnBsr le;
  scmn_bsr_init(&le, stream.data(), len, scmn_bsr_le_flush);
  for (size_t i = 0; i < ops; ++i) scmn_bsr_le_read(&le, 1 + (program[i] & 31));
  return 0;
}
