// Aligned blocks and block fills.
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_mem.h"

namespace {

// The raw address sits in the pointer-sized word just below the block, so
// the block lies between sizeof(void*) and sizeof(void*) + 31 bytes above it.
constexpr uintptr_t kAlign = 32;
// Space for the saved address, which free_aligned reads back from the same distance below the
// block.
constexpr uintptr_t kBack = sizeof(void *);

void *alloc_aligned(int length) {
  if (length < 0) return nullptr;
  // The extra bytes cover the worst alignment case plus the saved address. A length of 0 still
  // yields a block that can be freed.
  size_t total = static_cast<size_t>(length) + kAlign + kBack;
  void *raw = std::malloc(total);
  if (raw == nullptr) return nullptr;
  // Skips the saved word, then rounds up to 32. With 4-byte pointers, raw 0x101C gives 0x1020,
  // leaving exactly the 4 bytes needed below the block.
  uintptr_t addr = (reinterpret_cast<uintptr_t>(raw) + kBack + kAlign - 1) & ~(kAlign - 1);
  auto *block = reinterpret_cast<unsigned char *>(addr);
  std::memcpy(block - kBack, &raw, sizeof raw);
  return block;
}

void free_aligned(void *block) {
  if (block == nullptr) return;
  void *raw;
  // Valid only for blocks from alloc_aligned; for any other pointer the word below is not an
  // address malloc returned.
  std::memcpy(&raw, static_cast<unsigned char *>(block) - kBack, sizeof raw);
  std::free(raw);
}

// Stores one 32-bit word; the destination is word aligned by contract.
inline void put_word(unsigned char *p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Only the low byte counts: 0x112 gives 0x12121212.
inline uint32_t byte_word(int value) {
  return 0x01010101u * (static_cast<uint32_t>(value) & 0xFF);
}

}  // namespace

extern "C" {

void *scmn_malloc_align32(int length) {
  return alloc_aligned(length);
}
void *scmn_malloc_fast_align32(int length) {
  return alloc_aligned(length);
}
void scmn_mfree_align32(void *block) {
  free_aligned(block);
}
void scmn_mfree_fast_align32(void *block) {
  free_aligned(block);
}

void scmn_blk_mcpy(void *dst, const void *src, int dst_pitch, int src_pitch, int row_bytes,
                   int rows) {
  auto *d = static_cast<unsigned char *>(dst);
  const auto *s = static_cast<const unsigned char *>(src);
  // A negative size would become a huge size_t in the memmove below.
  if (row_bytes <= 0) return;
  for (int r = 0; r < rows; ++r) {
    // memmove: rows may overlap when the destination pitch is below the row size.
    std::memmove(d, s, static_cast<size_t>(row_bytes));
    d += dst_pitch;
    s += src_pitch;
  }
}

void *scmn_mset_x128(void *dst, int value, int count) {
  auto *d = static_cast<unsigned char *>(dst);
  uint32_t v = static_cast<uint32_t>(value);
  // Rounds up, and a count of zero or less still fills one block: 1 writes 128 bytes, 129 writes
  // 256. The destination needs room for that.
  int blocks = count <= 0 ? 1 : (count + 127) / 128;
  for (int b = 0; b < blocks; ++b, d += 128)
    for (int i = 0; i < 128; i += 4) put_word(d + i, v);
  return d;
}

void *scmn_mset_x64(void *dst, int value, int count) {
  auto *d = static_cast<unsigned char *>(dst);
  uint32_t v = byte_word(value);
  // Rounds down: a count of 100 writes 64 bytes and returns dst + 64.
  for (int n = count / 64; n > 0; --n, d += 64)
    for (int i = 0; i < 64; i += 4) put_word(d + i, v);
  return d;
}

void *scmn_mset_x64a(void *dst, int value, int count) {
  auto *d = static_cast<unsigned char *>(dst);
  uint32_t v = static_cast<uint32_t>(value);
  for (int n = count / 64; n > 0; --n, d += 64)
    for (int i = 0; i < 64; i += 4) put_word(d + i, v);
  // The tail repeats the low byte of value, so it continues the pattern only if all four bytes of
  // value are equal.
  for (int n = count % 64; n > 0; --n) *d++ = static_cast<unsigned char>(v & 0xFF);
  return d;
}

void *scmn_mset_x32(void *dst, int value, int count) {
  auto *d = static_cast<unsigned char *>(dst);
  uint32_t v = static_cast<uint32_t>(value);
  for (int n = count / 32; n > 0; --n, d += 32)
    for (int i = 0; i < 32; i += 4) put_word(d + i, v);
  return d;
}

// Carries on where scmn_mset_x32 stopped, in whole words: a count of 46 writes 32 + 12 bytes and
// leaves the last 2 alone.
void *scmn_mset_x32ax4(void *dst, int value, int count) {
  auto *d = static_cast<unsigned char *>(scmn_mset_x32(dst, value, count));
  uint32_t v = static_cast<uint32_t>(value);
  for (int n = (count % 32) / 4; n > 0; --n, d += 4) put_word(d, v);
  return d;
}

void *scmn_mclr_x64(void *dst, int count) {
  return scmn_mset_x64(dst, 0, count);
}

}  // extern "C"
