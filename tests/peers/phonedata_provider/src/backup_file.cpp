// The stand-in provider's backup files: encoding and the checked reading.
#include "phonedata/backup_file.h"

#include <string.h>

namespace phonedata {

namespace {

constexpr char kMagic[4] = {'P', 'D', 'B', 'K'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHead = 4 + 2 + 2 + 4 + 4;
constexpr size_t kRecordHead = 8;
constexpr size_t kTail = 4;

void put16(std::string &out, uint32_t v) {
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}

void put32(std::string &out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

uint32_t get16(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

uint32_t get32(const uint8_t *p) {
  return (get16(p) << 16) | get16(p + 2);
}

}  // namespace

std::string backupFileName(uint32_t kind) {
  switch (kind) {
    case 1:
      return "contacts.pdbk";
    case 2:
      return "groups.pdbk";
    case 4:
      return "events.pdbk";
    case 8:
      return "memos.pdbk";
    default:
      return "";
  }
}

uint32_t crc32(const uint8_t *bytes, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string encodeBackupFile(uint32_t kind, const Store &store) {
  std::string out(kMagic, sizeof kMagic);
  put16(out, kVersion);
  put16(out, kind);
  put32(out, static_cast<uint32_t>(store.nextId));
  put32(out, static_cast<uint32_t>(store.items.size()));
  for (const auto &[id, text] : store.items) {
    put32(out, static_cast<uint32_t>(id));
    put32(out, static_cast<uint32_t>(text.size()));
    out += text;
  }
  put32(out, crc32(reinterpret_cast<const uint8_t *>(out.data()), out.size()));
  return out;
}

std::optional<Store> decodeBackupFile(uint32_t kind, const std::string &bytes) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
  size_t size = bytes.size();
  if (size < kHead + kTail || memcmp(p, kMagic, sizeof kMagic) != 0) return std::nullopt;
  size_t end = size - kTail;  // records lie in [kHead, end)
  if (crc32(p, end) != get32(p + end)) return std::nullopt;
  if (get16(p + 4) != kVersion || get16(p + 6) != kind) return std::nullopt;
  uint32_t next = get32(p + 8);
  uint32_t count = get32(p + 12);
  // Each record needs its head: a count the bytes cannot hold is refused
  // before anything is read for it.
  if (count > (end - kHead) / kRecordHead) return std::nullopt;
  Store store;
  size_t at = kHead;
  uint32_t last = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - at < kRecordHead) return std::nullopt;
    uint32_t id = get32(p + at);
    uint32_t length = get32(p + at + 4);
    at += kRecordHead;
    if (id == 0 || id > 0x7FFFFFFFu || id <= last) return std::nullopt;
    if (length > end - at) return std::nullopt;
    store.items.emplace(static_cast<int32_t>(id), bytes.substr(at, length));
    at += length;
    last = id;
  }
  if (at != end) return std::nullopt;
  // The store gives the next item a larger identifier than every one it
  // holds: a file whose last item has the largest leaves it none.
  if (next > 0x7FFFFFFFu || last == 0x7FFFFFFFu) return std::nullopt;
  store.nextId = static_cast<int32_t>(next > last ? next : last + 1);
  return store;
}

}  // namespace phonedata
