// Default contents of the sync-info store's records.
#include <string.h>

#include "handset/settings.h"
#include "smlds_file.h"
#include "tnc_byteorder.h"
#include "tnc_file.h"
#include "tnc_str.h"

namespace {

// This build names no operator, so profile 0 starts as a plain HTTP profile.
// A build for an operator sets the name; profile 0 then points at its server.
constexpr const char *kOperatorName = "";
constexpr const char *kOperatorServerUrl = "http://sync.operator.invalid/syncml.osp";
constexpr const char *kOperatorServerHost = "sync.operator.invalid";
constexpr const char *kOperatorServerPath = "/syncml.osp";
constexpr const char *kOperatorContactsUri = "Kontakte";

constexpr uint8_t kSlowSync = 3;
constexpr uint16_t kDefaultPort = 80;

// The array size comes from the argument type, so the limit follows the field if its length
// changes. One byte is held back for the terminator; the records are zeroed before they get here.
template <size_t N>
void putText(char (&field)[N], const char *text) {
  tncStrNCpy(field, text, N - 1);
}

// Changes a record that already holds the HTTP defaults; fields not named here keep them.
void makeOperatorProfile(SmldsSyncInfo *r) {
  r->transport = SMLDS_TRANSPORT_HTTP;
  putText(r->serverUrl, kOperatorServerUrl);
  putText(r->serverHost, kOperatorServerHost);
  putText(r->serverPath, kOperatorServerPath);
  tncPutLe16(r->serverPort, kDefaultPort);
  // Every address is cleared, not just the first, so the other databases end up empty instead of
  // keeping the default "./".
  for (SmldsSyncDbBlock &db : r->db) memset(db.remoteUri, 0, sizeof db.remoteUri);
  putText(r->db[0].remoteUri, kOperatorContactsUri);
}

}  // namespace

const char *smldsProfilePcSuiteUser() {
  return handset_setting("SYNC_PC_USER", "TARNELL");
}
const char *smldsProfilePcSuitePassword() {
  return handset_setting("SYNC_PC_PASSWORD", "PRAVOK");
}

// Fills the caller's record in layers: zeros, then values that depend on whether this is the PC
// suite profile, then the operator's server for profile 0 alone.
void smldsProfileMakeDefault(uint8_t profile, SmldsSyncInfo *r) {
  static const char *const kPcSuiteUris[SMLDS_SYNC_DB_COUNT] = {"./Contacts", "./Schedule",
                                                                "./Task", "./Memo"};
  memset(r, 0, sizeof *r);
  bool pcSuite = profile == SMLDS_PC_SUITE_PROFILE;
  r->version = pcSuite ? 3 : 2;
  if (pcSuite) {
    const char *user = smldsProfilePcSuiteUser();
    const char *password = smldsProfilePcSuitePassword();
    // The fields hold what tncStrNibbleSwap produces, so code comparing them with the settings
    // needs the same conversion.
    tncStrNibbleSwap(user, tncStrLen(user), r->userName, sizeof r->userName);
    tncStrNibbleSwap(password, tncStrLen(password), r->password, sizeof r->password);
  }
  r->transport = pcSuite ? SMLDS_TRANSPORT_OBEX : SMLDS_TRANSPORT_HTTP;
  putText(r->text, "temp");
  // Numbers are stored byte by byte, low byte first, so the file does not depend on the processor:
  // 80 becomes 50 00 in hex.
  tncPutLe16(r->serverPort, kDefaultPort);
  putText(r->serverUrl, "http://");
  tncPutLe32(r->serverType, pcSuite ? 8 : 2);
  tncPutLe32(r->modeWordB, pcSuite ? 1 : 0);
  r->lastSyncType = kSlowSync;
  for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT; ++i) {
    r->db[i].syncType = kSlowSync;
    putText(r->db[i].remoteUri, pcSuite ? kPcSuiteUris[i] : "./");
  }
  // Only the first database starts enabled; the others keep the zero from the memset.
  tncPutLe32(r->db[0].enabled, 1);

  if (profile == 0) {
    // One byte longer than the stored field and zeroed, so a name that fills the field is still
    // terminated. If the read fails, the name stays empty and the plain profile is kept.
    char name[sizeof(SmldsProfileInfo::operatorName) + 1] = {};
    // The literal offset 1 has to match the place of operatorName in SmldsProfileInfo.
    tncFileReadOffset(SMLDS_FILE_PROFILE_INFO, nullptr, 1, sizeof name - 1, name);
    if (name[0]) makeOperatorProfile(r);
  }
}

void smldsProfileSetOperatorName(SmldsProfileInfo *record) {
  putText(record->operatorName, kOperatorName);
}

// lastLuid starts over here, which is why smldsFileCreateMapTableCurrentSize deletes the old
// tables before it writes this record.
void smldsMapTableCurrentSizeMakeDefault(SmldsMapTableCurrentSize *record) {
  for (auto &db : record->db) {
    tncPutLe32(db.size, 10);
    tncPutLe32(db.lastLuid, 1);
  }
}

void smldsOtherInfoMakeDefault(uint8_t record[SMLDS_OTHER_INFO_SIZE]) {
  static const uint8_t kDefault[SMLDS_OTHER_INFO_SIZE] = {0x00, 0x00, 0x01, 0x00};
  // The parameter is really a pointer, so the length must come from kDefault. Bytes beyond the
  // listed four are zero.
  memcpy(record, kDefault, sizeof kDefault);
}
