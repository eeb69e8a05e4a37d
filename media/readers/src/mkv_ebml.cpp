// EBML coding of the Matroska reader: leading-zero counts, element IDs and
// sizes, bare numbers, unsigned and float values, texts; and the buffered
// handle the parsers read them through.
#include <string.h>

#include <limits>

#include "mkv_internal.h"

namespace {
// Leading zero bits of a nibble.
constexpr uint8_t kNibbleClz[16] = {4, 3, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};

// One EBML-coded number from a byte source. is_id keeps the marker bit and
// allows 4 bytes; otherwise the marker is masked and max_bytes bounds the
// length. 0, or -1 on a bad leading byte or a short source.
template <class Next>
int ebml_number(Next next, bool is_id, int max_bytes, uint64_t *value, int *bytes) {
  uint8_t b;
  if (next(&b) != 0 || b == 0) return -1;
  int n = smkvd_get_clz(b);
  if (n >= max_bytes) return -1;
  uint64_t v = is_id ? b : (b & (0x7Fu >> n));
  for (int i = 0; i < n; ++i) {
    uint8_t c;
    if (next(&c) != 0) return -1;
    v = (v << 8) | c;
  }
  *value = v;
  if (bytes != nullptr) *bytes = n + 1;
  return 0;
}

// Byte source of the exported readers: the table's read slot itself.
struct slot_source {
  const mfal_ops *ops;
  void *h;
  int operator()(uint8_t *b) const { return ops->read(h, b, 1) == 1 ? 0 : -1; }
};

struct io_source {
  win_io *io;
  int operator()(uint8_t *b) const { return wio_byte(io, b); }
};

int header(auto next, bool size64, uint32_t *id, uint64_t *size) {
  uint64_t v;
  if (ebml_number(next, true, 4, &v, nullptr) != 0) return -1;
  uint64_t s;
  if (ebml_number(next, false, size64 ? 8 : 4, &s, nullptr) != 0) return -1;
  *id = static_cast<uint32_t>(v);
  *size = s;
  return 0;
}
}  // namespace

extern "C" {

int smkvd_get_clz(uint8_t byte) {
  return byte >= 16 ? kNibbleClz[byte >> 4] : 4 + kNibbleClz[byte & 15];
}

int smkvd_ebml_get_id_len64(const mfal_ops *ops, void *h, uint32_t *id, uint64_t *size) {
  return header(slot_source{ops, h}, true, id, size);
}

int smkvd_ebml_get_id_len32(const mfal_ops *ops, void *h, uint32_t *id, uint32_t *size) {
  uint64_t s;
  if (header(slot_source{ops, h}, false, id, &s) != 0) return -1;
  *size = static_cast<uint32_t>(s);
  return 0;
}

int smkvd_ebml_get_len64(const mfal_ops *ops, void *h, uint64_t *value) {
  return ebml_number(slot_source{ops, h}, false, 8, value, nullptr);
}

int smkvd_ebml_get_len32(const mfal_ops *ops, void *h, uint32_t *value) {
  uint64_t v;
  if (ebml_number(slot_source{ops, h}, false, 4, &v, nullptr) != 0) return -1;
  *value = static_cast<uint32_t>(v);
  return 0;
}
}

int mkv_read_header(win_io *io, bool size64, uint32_t *id, uint64_t *size) {
  return header(io_source{io}, size64, id, size);
}

int mkv_read_num(win_io *io, int max_bytes, uint64_t *value, int *bytes) {
  return ebml_number(io_source{io}, false, max_bytes, value, bytes);
}

int mkv_read_uint(win_io *io, uint64_t size, uint64_t *value) {
  if (size > 8) {
    wio_seek(io, io->pos + (size - 8));
    size = 8;
  }
  uint8_t b[8];
  if (wio_read(io, b, size) != 0) return -1;
  uint64_t v = 0;
  for (uint64_t i = 0; i < size; ++i) v = (v << 8) | b[i];
  *value = v;
  return 0;
}

int mkv_read_float(win_io *io, uint64_t size, double *value, bool *ok) {
  *ok = false;
  if (size != 4 && size != 8) return 0;
  uint8_t b[8];
  if (wio_read(io, b, size) != 0) return -1;
  uint64_t bits = 0;
  for (uint64_t i = 0; i < size; ++i) bits = (bits << 8) | b[i];
  if (size == 4) {
    uint32_t w = static_cast<uint32_t>(bits);
    float f;
    memcpy(&f, &w, sizeof f);
    *value = f;
  } else {
    double f;
    memcpy(&f, &bits, sizeof f);
    *value = f;
  }
  *ok = true;
  return 0;
}

int mkv_read_text(win_io *io, uint64_t size, char *dst, size_t cap) {
  uint64_t n = size < cap ? size : cap;
  if (wio_read(io, dst, n) != 0) return -1;
  dst[n] = 0;
  return 0;
}

uint64_t mkv_add(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t mkv_u64_of_double(double v) {
  if (!(v > 0)) return 0;  // negative and NaN
  if (v >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

int32_t mkv_i32_of_double(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}
