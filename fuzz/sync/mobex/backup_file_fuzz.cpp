// The stand-in provider's backup-file reader, which a restore runs on the
// files the PC put back into the backup folder. When the first byte is odd
// the rest gets its CRC-32 appended, so inputs reach past the check; a file
// that reads is written again and must come out the same.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "phonedata/backup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  uint32_t kind = phonedata::kBackupKinds[(data[0] >> 1) & 3];
  std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  if (data[0] & 1) {
    uint32_t crc = phonedata::crc32(data + 1, size - 1);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(crc >> shift));
  }
  std::optional<phonedata::Store> store = phonedata::decodeBackupFile(kind, bytes);
  if (!store) return 0;
  std::string again = phonedata::encodeBackupFile(kind, *store);
  std::optional<phonedata::Store> back = phonedata::decodeBackupFile(kind, again);
  if (!back || back->items != store->items || back->nextId != store->nextId) abort();
  return 0;
}
