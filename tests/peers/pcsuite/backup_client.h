// The PC suite's backup and restore of the phone: the kinds chosen, the
// entry table the phone answers, contacts and groups as item records
// through the backup loads, and the backup folder's files through the file
// service; the restore puts all of it back step by step.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mobex_client.h"

namespace pcsuite {

// The backup folder as the file service names it.
constexpr const char *kBackupFolder = "BR";

struct PhoneBackup {
  uint32_t flags = 0;  // 1 contacts, 2 groups, 4 events, 8 memos
  Bytes entries;       // the entry header and entries backup ready answered
  std::vector<MobexItem> contacts, groups;
  std::map<std::string, Bytes> files;  // the backup folder's files by name
};

// Backup ready, the backup loads, every file of the backup folder, backup
// finish. False (and why in `error`) when a step failed.
bool backup(MobexClient &pc, uint32_t flags, PhoneBackup *out, std::string *error);

// A restore step: its name and, for the group saves, the group's index.
struct RestoreStep {
  std::string name;  // "start", "files", "ready", "contacts/ready", "group/save",
                     // "contacts/save", "contacts/finish", "finish"
  size_t index = 0;
};
// Restore start, the files put back, restore ready with the backup's
// entries, contacts ready, one group save per group, one contacts save of
// every contact, contacts finish and finish. `before` is asked before each
// step and may stop the restore there (false: restore returns false with
// an empty `error`).
bool restore(MobexClient &pc, const PhoneBackup &b, std::string *error,
             const std::function<bool(const RestoreStep &)> &before = {});

// Request bodies: groups {u32 n, n x {u32 identifier, u32 length, text}};
// contacts {u32 n, n PC identifiers, the cards one after another}.
Bytes groupSaveBody(const std::vector<MobexItem> &groups);
Bytes contactsSaveBody(const std::vector<MobexItem> &contacts);
// The names in a file listing ("name,size,attributes,time" lines, each
// ended by the four characters backslash r backslash n).
std::vector<std::string> listedNames(const Bytes &listing);

}  // namespace pcsuite
