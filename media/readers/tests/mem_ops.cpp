/*
 * Serves a byte vector through the mfal_ops table, so readers can be tested without real files.
 * Every handle keeps its own position, while the counters and the planned failure belong to the
 * mem_source and are shared by all its handles.
 */
#include "mem_ops.h"

#include <stdio.h>
#include <string.h>

namespace {
struct handle {
  mem_source *src;
  int64_t pos;
};

mem_source *of(const mfal_ops *t) {
  return static_cast<mem_source *>(t->priv);
}

void *m_open(const mfal_ops *t, int) {
  mem_source *s = of(t);
  // A failed open leaves the handle count alone, so the count still balances with closes.
  if (s->fail_now()) return nullptr;
  s->open_handles++;
  return new handle{s, 0};
}
void m_close(void *h) {
  auto *hd = static_cast<handle *>(h);
  hd->src->open_handles--;
  delete hd;
}
int m_read(void *h, void *buf, int n) {
  auto *hd = static_cast<handle *>(h);
  // fail_now comes first so that a call with a bad size is counted too.
  if (hd->src->fail_now() || n < 1) return -1;
  int64_t size = static_cast<int64_t>(hd->src->bytes.size());
  // At or past the end nothing is left and the read returns 0. With 10 bytes, position 8 and n = 4
  // it returns 2.
  int64_t left = hd->pos < size ? size - hd->pos : 0;
  int k = n < left ? n : static_cast<int>(left);
  if (k > 0) memcpy(buf, hd->src->bytes.data() + hd->pos, static_cast<size_t>(k));
  hd->pos += k;
  hd->src->bytes_read += k;
  if (hd->pos > hd->src->furthest) hd->src->furthest = hd->pos;
  return k;
}
int m_tell(void *h, int64_t *p) {
  auto *hd = static_cast<handle *>(h);
  if (hd->src->fail_now()) return -1;
  *p = hd->pos;
  return 0;
}
int m_seek(void *h, const int64_t *p) {
  auto *hd = static_cast<handle *>(h);
  if (hd->src->fail_now() || *p < 0) return -1;
  hd->pos = *p;
  return 0;
}
int m_skip(void *h, const int64_t *n) {
  auto *hd = static_cast<handle *>(h);
  if (hd->src->fail_now() || *n <= 0) return -1;
  // Skipping past the end succeeds, as seeking does; the next read then returns 0.
  hd->pos += *n;
  return 0;
}
int m_size(void *h, int64_t *size) {
  auto *hd = static_cast<handle *>(h);
  if (hd->src->fail_now()) return -1;
  *size = static_cast<int64_t>(hd->src->bytes.size());
  return 0;
}
}  // namespace

mem_source::mem_source() {
  ops.open = m_open;
  ops.close = m_close;
  ops.read = m_read;
  ops.tell = m_tell;
  ops.seek = m_seek;
  ops.skip = m_skip;
  ops.size = m_size;
  // The table points back at this object, which must therefore stay at its address while the table
  // is in use.
  ops.priv = this;
}

mem_source::mem_source(std::vector<uint8_t> data) : mem_source() {
  bytes = std::move(data);
}

bool mem_source::fail_now() {
  // Exactly one call fails: with fail_at 3 and a fresh counter, the third fails and the fourth
  // works again.
  return ++calls == fail_at;
}

std::vector<uint8_t> read_fixture(const std::string &name) {
  std::string path = std::string(READERS_FIXTURES) + "/" + name;
  std::vector<uint8_t> out;
  FILE *f = fopen(path.c_str(), "rb");
  // A file that can't be opened gives an empty vector, just like an empty file.
  if (f == nullptr) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}
