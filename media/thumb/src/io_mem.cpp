// The memory table: each open makes a cursor over the source record in slot 13.
#include <string.h>

#include "mem.h"
#include "sthmb/sthmb.h"

namespace {
struct cursor {
  uint8_t *data;
  int64_t size;
  int64_t pos;
};

// The length that may be moved at the cursor: len clipped to what is left,
// which is zero at the end and negative after a seek past it.
int clip(const cursor *c, int len) {
  int64_t left = c->size - c->pos;
  if (left >= len) return len;
  return left < -1 ? -1 : static_cast<int>(left);
}
}  // namespace

extern "C" {

void *sthmb_bitb_open(const mfal_ops *table, int /*mode*/) {
  if (table == nullptr || table->priv == nullptr) return nullptr;
  const auto *src = static_cast<const sthmb_memsrc *>(table->priv);
  auto *c = static_cast<cursor *>(sthmb_malloc(sizeof(cursor)));
  if (c == nullptr) return nullptr;
  c->data = src->data;
  c->size = src->size;
  c->pos = 0;
  return c;
}

void sthmb_bitb_close(void *handle) {
  sthmb_free(handle);
}

int sthmb_bitb_read(void *handle, void *buf, int len) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || buf == nullptr || len <= 0) return -1;
  int n = clip(c, len);
  if (n <= 0) return n;
  memcpy(buf, c->data + c->pos, static_cast<size_t>(n));
  c->pos += n;
  return n;
}

int sthmb_bitb_write(void *handle, const void *buf, int len) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || buf == nullptr || len <= 0) return -1;
  int n = clip(c, len);
  if (n <= 0) return n;
  memcpy(c->data + c->pos, buf, static_cast<size_t>(n));
  c->pos += n;
  return n;
}

int sthmb_bitb_tell(void *handle, int64_t *pos) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || pos == nullptr) return -1;
  *pos = c->pos;
  return 0;
}

int sthmb_bitb_seek(void *handle, const int64_t *pos) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || pos == nullptr || *pos < 0) return -1;
  c->pos = *pos;
  return 0;
}

int sthmb_bitb_skip(void *handle, const int64_t *count) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || count == nullptr || *count <= 0 || *count > INT64_MAX - c->pos) return -1;
  c->pos += *count;
  return 0;
}

int sthmb_bitb_size(void *handle, int64_t *size) {
  auto *c = static_cast<cursor *>(handle);
  if (c == nullptr || size == nullptr) return -1;
  *size = c->size;
  return 0;
}
}
