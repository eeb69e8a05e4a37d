// Backup and restore of the phone's stores through the provider.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "handset/settings.h"
#include "javakvd_call.h"
#include "javakvd_settings.h"
#include "javakvd_text.h"
#include "smlds_pim_adapter.h"
#include "smlds_pim_internal.h"
#include "tnc_char.h"
#include "tnc_log.h"

namespace {

// Runs the backup and restore steps as numbered provider calls whose arguments are decimal digits
// of fixed width, and reads the entry lists of the replies into the caller's header and entries.
// The vCard backup first makes both folders, the outer one before the inner one. A restore packs
// the caller's entries into one text and then overwrites them with those of the reply. Where a
// reply carries entries, success needs both a good status and a readable list.
constexpr const char *kUserArea = "/data/_HalvornBnR_";
constexpr const char *kBackupFolder = "/data/_HalvornBnR_/BR";
// The field widths add up to 4 + 2 + 2 + 4 x 4 = 24, so a header with a narrower slot is refused
// before anything is formatted.
constexpr uint32_t kEntryText = 24;  // "%04u%02u%02u%04u%04u%04u%04u" at its narrowest

uint32_t mode(const char *name, uint32_t fallback) {
  long v = handset_setting_long(name, static_cast<long>(fallback));
  // A value outside the twelve mode bits is replaced by the fallback as a whole, not masked down.
  if (v < 0 || v > 07777) return fallback;
  return static_cast<uint32_t>(v);
}

bool makeFolder(const char *fixed) {
  std::string path = handset::path(fixed);
  struct stat st;
  // A folder that exists is accepted with its mode unchanged. A plain file of that name goes on to
  // mkdir, which then fails.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  uint32_t m = smldsBackupFolderMode();
  // mkdir makes one level only, so the parent folder must be made by an earlier call.
  if (mkdir(path.c_str(), static_cast<mode_t>(m)) != 0) {
    tncLogPrint("ERROR : mkdir error=%d", errno);
    return false;
  }
  chmod(path.c_str(), static_cast<mode_t>(m));  // the mode as set, whatever the umask
  return true;
}

constexpr uint32_t kFlagsMax = 99999999;  // what eight decimal digits hold

std::string flagDigits(uint32_t flags) {
  char digits[16];
  // The width pads but does not cut: 5 gives 00000005, while 100000000 would give nine digits and
  // shift everything behind it. Callers therefore check kFlagsMax first.
  snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(flags));
  return digits;
}

// Items 1 and 2: the number of entries and the entry width; then kind and
// count per entry. At most `capacity` entries, and no more than the reply
// holds. False when the reply says more than SMLDS_BACKUP_ENTRY_MAX entries:
// the header then holds none.
bool readEntries(const JavaCall &call, tBackupHeader *header, tBackupEntry *entries,
                 uint32_t capacity) {
  // A null header means the caller does not want the list, which is no failure.
  if (!header) return true;
  // The ceiling is one above the maximum so that an oversized count stays visible; with the
  // maximum itself it would look like a full list.
  if (javakvdReadCount(call.item(1), SMLDS_BACKUP_ENTRY_MAX + 1) > SMLDS_BACKUP_ENTRY_MAX) {
    tncLogPrint("ERROR : %s backup entries", call.item(1));
    header->nNumber = 0;
    header->nWidth = 0;
    return false;
  }
  uint32_t limit = capacity < SMLDS_BACKUP_ENTRY_MAX ? capacity : SMLDS_BACKUP_ENTRY_MAX;
  if (!entries) limit = 0;
  uint32_t said = javakvdReadCount(call.item(1), limit);
  // Three items come before the pairs, so 7 items hold (7 - 3) / 2 = 2 entries. A reply that says
  // 5 entries but has 7 items yields 2.
  uint32_t held = call.count() > 3 ? static_cast<uint32_t>(call.count() - 3) / 2 : 0;
  uint32_t n = said < held ? said : held;
  header->nNumber = static_cast<uint16_t>(n);
  header->nWidth = static_cast<uint16_t>(javakvdReadCount(call.item(2), 0xFFFF));
  for (uint32_t i = 0; i < n; ++i) {
    tBackupEntry &e = entries[i];
    // Entry i sits at items 3 + 2i and 4 + 2i, so entry 1 is read from items 5 and 6.
    e.nKind = static_cast<uint32_t>(tncAtoi(call.item(static_cast<int32_t>(3 + 2 * i))));
    // Only kind and count come from the reply. The other fields get fixed values, since a restore
    // passes in an array that still holds the entries it sent.
    e.nSecond = 0;
    e.nCount = static_cast<uint16_t>(tncAtoi(call.item(static_cast<int32_t>(4 + 2 * i))));
    e.nValues[0] = 0;
    e.nValues[1] = 0;
    e.nValues[2] = 1;
    e.nValues[3] = 0;
  }
  return true;
}

// A failed call passes on its own code through smldsPimLowByte; a call that went through with a
// bad status gives SMLDS_PIM_FAIL.
tPimResult simple(uint32_t code, const std::string &arguments) {
  JavaCall call(code, arguments);
  if (call.failed()) return smldsPimLowByte(call.rc());
  return call.ok() ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

}  // namespace

uint32_t smldsBackupFolderMode() {
  return mode("SYNC_BACKUP_FOLDER_MODE", 0770);
}

uint32_t smldsBackupFileMode() {
  return mode("SYNC_BACKUP_FILE_MODE", 0660);
}

tPimResult smldsConvertVcardToAppBackup(uint32_t flags, tBackupHeader *header,
                                        tBackupEntry *entries, uint32_t capacity) {
  if (flags > kFlagsMax) return SMLDS_PIM_FAIL;
  if (!makeFolder(kUserArea) || !makeFolder(kBackupFolder)) return SMLDS_PIM_FAIL;
  JavaCall call(170, flagDigits(flags));
  if (call.failed()) return smldsPimLowByte(call.rc());
  // Read before the status is judged, so the header may be filled even when the result is
  // SMLDS_PIM_FAIL.
  bool read = readEntries(call, header, entries, capacity);
  return call.ok() && read ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsConvertVcardToAppBackups() {
  return simple(171, "");
}

tPimResult smldsPimAdapterRestoreStart() {
  return simple(176, "");
}

tPimResult smldsPimAdapterRestoreContactsReady(uint32_t flags) {
  if (flags > kFlagsMax) return SMLDS_PIM_FAIL;
  return simple(179, flagDigits(flags));
}

tPimResult smldsConvertVcardToAppRestore(tBackupHeader *header, tBackupEntry *entries,
                                         uint32_t capacity) {
  // The loops below index entries up to nNumber, so the count must fit the array; a null array is
  // accepted only with a count of 0.
  if (!header || header->nWidth < kEntryText || header->nNumber > SMLDS_BACKUP_ENTRY_MAX ||
      header->nNumber > capacity || (header->nNumber > 0 && !entries))
    return SMLDS_PIM_FAIL;
  uint32_t number = header->nNumber;
  uint32_t width = header->nWidth;
  uint32_t kinds = 0;
  // The request opens with the kinds of all entries combined: kinds 1 and 4 give 00000005.
  for (uint32_t i = 0; i < number; ++i) kinds |= entries[i].nKind;
  if (kinds > kFlagsMax) return SMLDS_PIM_FAIL;
  // Entry i starts at character 11 + i x width; a wider slot than its text is
  // padded with blanks so the request stays one text.
  std::string arguments = flagDigits(kinds);
  for (uint32_t i = 0; i < number; ++i) {
    const tBackupEntry &e = entries[i];
    // Seven numbers of at most ten digits need 70 characters, so the text is not cut.
    char text[96];
    int n =
        snprintf(text, sizeof text, "%04u%02u%02u%04u%04u%04u%04u", static_cast<unsigned>(e.nKind),
                 static_cast<unsigned>(e.nSecond), static_cast<unsigned>(e.nCount),
                 static_cast<unsigned>(e.nValues[0]), static_cast<unsigned>(e.nValues[1]),
                 static_cast<unsigned>(e.nValues[2]), static_cast<unsigned>(e.nValues[3]));
    // The format's widths are minimums: a kind of 12345 makes 25 characters, which is refused at
    // width 24 and fills a slot of 25 without padding.
    if (n < 0 || static_cast<uint32_t>(n) > width) return SMLDS_PIM_FAIL;
    arguments.append(text, static_cast<size_t>(n));
    arguments.append(width - static_cast<uint32_t>(n), ' ');
  }
  JavaCall call(173, arguments);
  if (call.failed()) return smldsPimLowByte(call.rc());
  if (!call.ok()) return SMLDS_PIM_FAIL;
  return readEntries(call, header, entries, capacity) ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsPimAdapterRestoreFinish(tBackupHeader *header, tBackupEntry *entries,
                                        uint32_t capacity) {
  JavaCall call(174, "");
  if (call.failed()) return smldsPimLowByte(call.rc());
  bool read = readEntries(call, header, entries, capacity);
  return call.ok() && read ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}
