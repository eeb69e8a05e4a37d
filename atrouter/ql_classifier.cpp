// Line classifier: which path a chunk from the PC takes in command mode.
#include "ql_classifier.h"

#include <string.h>

#include "cutils/properties.h"
#include "handset/settings.h"
#include "ql_info.h"
#include "ql_local_cmd.h"
#include "ql_modem.h"

namespace {

constexpr char kMobexStart[] = "AT+SYNCML=MOBEXSTART";

constexpr int kDialPolls = 51;

bool begins_with(const char *line, const char *prefix) {
  size_t n = strlen(prefix);
  return strlen(line) >= n && ql_strncasecmp(line, prefix, static_cast<uint32_t>(n)) == 0;
}

bool pdp_context_reads(const char *want) {
  char value[PROP_VALUE_MAX];
  property_get("gsm.defaultpdpcontext.active", value, "");
  return value[0] != '\0' && strcmp(value, want) == 0;
}

}  // namespace

bool ql_is_mobexstart(const char *line) {
  return begins_with(line, kMobexStart);
}

bool ql_is_local_at_cmd(const char *line) {
  return ql_local_cmd_known(line);
}

int ql_check_dun_dial(const char *line) {
  if (!begins_with(line, "ATDT")) return 0;
  // Only while the phone's own data connection is up does a dial-up dial
  // have to wait for it to go down.
  if (!pdp_context_reads("true")) return 0;
  ql_send_broadcast("broadcast -a android.net.action.DUN_ATTEMPTED");
  ql_info.dunFlag = 2;
  for (int i = 1; i <= kDialPolls; ++i) {
    if (pdp_context_reads("false")) {
      handset_sleep_ms(1000);
      return 0;
    }
    if (i < kDialPolls) handset_sleep_ms(1000);
  }
  return 1;
}

int ql_classify_line(const uint8_t *chunk, size_t n) {
  if (n == 1) return QL_STATE_SHORT_LINE;
  if (n == 2) {
    uint8_t b = chunk[1] == 0x0A ? chunk[0] : chunk[1];
    if (b == 0x0D) return QL_STATE_SHORT_LINE;
  }
  const char *line = reinterpret_cast<const char *>(chunk);
  if (ql_is_mobexstart(line)) return QL_STATE_PCSYNC;
  if (ql_is_local_at_cmd(line)) return QL_STATE_LOCAL;
  if (ql_check_dun_dial(line)) return QL_STATE_COMMAND;
  return QL_STATE_MODEM;
}
