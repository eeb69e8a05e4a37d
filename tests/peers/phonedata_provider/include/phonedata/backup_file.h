// The stand-in provider's backup files: one store of one kind per file in
// the backup folder, written by the backup (170) and read back when a
// restore stages that kind (173). Layout, big-endian:
//   "PDBK", u16 version 1, u16 kind, u32 next identifier, u32 count n,
//   n times {u32 identifier, u32 length L, L bytes of item text},
//   u32 CRC-32 (IEEE) of every byte before it.
// Identifiers are positive and strictly ascending.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>

#include "phonedata/phone.h"

namespace phonedata {

// Backup kinds: 1 contacts, 2 groups, 4 events, 8 memos.
constexpr uint32_t kBackupKinds[] = {1, 2, 4, 8};
// The file name of a kind ("contacts.pdbk", ...), or "" for another kind.
std::string backupFileName(uint32_t kind);
// The store of a backup kind in a phone or a staged restore, or NULL.
template <typename Stores>
Store *backupStore(Stores &s, uint32_t kind) {
  switch (kind) {
    case 1:
      return &s.contacts;
    case 2:
      return &s.groups;
    case 4:
      return &s.events;
    case 8:
      return &s.memos;
    default:
      return nullptr;
  }
}

std::string encodeBackupFile(uint32_t kind, const Store &store);
// The store a backup file holds (items and next identifier); nothing when
// the bytes are not one whole, consistent file of `kind`.
std::optional<Store> decodeBackupFile(uint32_t kind, const std::string &bytes);

uint32_t crc32(const uint8_t *bytes, size_t n);

}  // namespace phonedata
