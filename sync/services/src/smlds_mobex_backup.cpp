// m-obex backup: the PC's choice of kinds handed to the provider, the entry
// table it answers, and the backup files' permissions for the PC to fetch them.
#include "smlds_mobex_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "handset/settings.h"
#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

constexpr const char *kBackupFolder = "/data/_HalvornBnR_/BR";

// The files directly in the backup folder get the backup file mode. Only
// regular files are changed, a link is never followed, and names that begin
// with a dot are left alone; failures are ignored.
void setBackupFileModes() {
  std::string folder = handset::path(kBackupFolder);
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  mode_t mode = static_cast<mode_t>(smldsBackupFileMode());
  while (struct dirent *e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    int fd = openat(dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, mode);
    close(fd);
  }
  closedir(dir);
}

}  // namespace

//                                         0  1  2   3   4   5   6   7
const tMobexResultTable g_mobexBackupPlain = {0, 0, 1, -1, -1, -1, -1, -1};
const tMobexResultTable g_mobexBackupFinish = {0, 2, 1, -1, -1, -1, -1, -1};
const tMobexResultTable g_mobexRestore = {0, 0, 1, 6, 0, 0, 7, -1};
const tMobexResultTable g_mobexGroupSave = {0, 0, 7, 6, 0, 0, 7, -1};

tMobexEntryTable::tMobexEntryTable()
    : entries(
          static_cast<tBackupEntry *>(tncMemAlloc(SMLDS_BACKUP_ENTRY_MAX * sizeof(tBackupEntry)))) {
}

tMobexEntryTable::~tMobexEntryTable() {
  tncMemFree(entries);
}

void smldsMObexPutEntries(TncDataBuffer *buffer, const tMobexEntryTable &table) {
  uint32_t n = table.entries ? table.header.nNumber : 0;
  if (n > SMLDS_BACKUP_ENTRY_MAX) n = SMLDS_BACKUP_ENTRY_MAX;
  smldsMObexPutU16(buffer, static_cast<uint16_t>(n));
  smldsMObexPutU16(buffer, table.header.nWidth);
  for (uint32_t i = 0; i < n; ++i) {
    const tBackupEntry &e = table.entries[i];
    smldsMObexPutU32(buffer, e.nKind);
    smldsMObexPutU16(buffer, e.nSecond);
    smldsMObexPutU16(buffer, e.nCount);
    for (uint32_t v : e.nValues) smldsMObexPutU32(buffer, v);
  }
}

bool smldsMObexTakeEntries(TncDataBuffer *body, tMobexEntryTable &table) {
  if (!table.entries) return false;
  table.header.nNumber = smldsMObexReadU16(body);
  table.header.nWidth = smldsMObexReadU16(body);
  uint32_t n = table.header.nNumber;
  if (n > SMLDS_BACKUP_ENTRY_MAX || tncBufferGetLength(body) / kMobexEntryBytes < n) {
    tncLogPrint("ERROR : restore entries %u", static_cast<unsigned>(n));
    table.header = tBackupHeader{};
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    tBackupEntry &e = table.entries[i];
    e.nKind = smldsMObexReadU32(body);
    e.nSecond = smldsMObexReadU16(body);
    e.nCount = smldsMObexReadU16(body);
    for (uint32_t &v : e.nValues) v = smldsMObexReadU32(body);
  }
  return true;
}

MOBEX_HANDLER(smldsMObexHandlerBackupReady) {
  uint32_t flags = smldsMObexReadU32(body);
  tMobexEntryTable table;
  tPimResult r = table.entries ? smldsConvertVcardToAppBackup(flags, &table.header, table.entries,
                                                              SMLDS_BACKUP_ENTRY_MAX)
                               : SMLDS_PIM_FAIL;
  tncLogPrint("smldsMObexHandlerBackupReady flags=%u result=%d", static_cast<unsigned>(flags), r);
  // The header goes out whatever the result: no entries when none came.
  smldsMObexPutEntries(replyBody, table);
  setBackupFileModes();
  smldsMObexPutStatus(replyAppParams, smldsMObexStatusOf(g_mobexBackupPlain, r));
}

MOBEX_HANDLER(smldsMObexHandlerBackupFinish) {
  smldsMObexPutStatus(replyAppParams,
                      smldsMObexStatusOf(g_mobexBackupFinish, smldsConvertVcardToAppBackups()));
}

MOBEX_HANDLER(smldsMObexHandlerBackupCancel) {
  smldsMObexPutStatus(replyAppParams, MOBEX_OK);
}
