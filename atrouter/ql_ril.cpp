// The RIL side of the router: OEM-hook requests and the broadcasts they carry.
#include <stdio.h>
#include <string.h>

#include "handset/settings.h"
#include "ql_info.h"
#include "ql_modem.h"

// The DSR level last reported by the line state event; it counts as on until the first such event.
std::atomic<uint8_t> dsr_on{1};

namespace {

// With a pause of one second between tries, this gives up after about 49 seconds plus the time the
// connects take.
constexpr int kConnectTries = 50;

// Takes the place of a real handler once connecting has been given up, so that a late event
// changes nothing.
int empty_hdlr(HRilClient, const void *, size_t) {
  return 0;
}

// The payload's ints (host order on the phone, little-endian here and on
// the phone's processor); false when it is shorter than `count` of them.
bool payload_ints(const void *data, size_t len, int32_t *out, size_t count, const char *what) {
  // Only a short payload is refused; bytes beyond the wanted ints are ignored.
  if (!data || len < 4 * count) {
    fprintf(stderr, "ril: %s event of %zu bytes ignored\n", what, len);
    return false;
  }
  const unsigned char *p = static_cast<const unsigned char *>(data);
  // Built byte by byte, so the payload needs no alignment: 01 00 00 00 gives 1, and FF FF FF FF
  // gives -1.
  for (size_t i = 0; i < count; ++i, p += 4)
    out[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                  (static_cast<uint32_t>(p[2]) << 16) |
                                  (static_cast<uint32_t>(p[3]) << 24));
  return true;
}

}  // namespace

std::string ql_oem_broadcast_record(const char *text) {
  size_t n = strlen(text);
  // The total counts the four header bytes, the text and its ending zero, and is stored high byte
  // first. A text of 10 characters gives 15, stored as 00 0F. The text must stay within 65530
  // characters to fit the 16 bits.
  uint16_t total = static_cast<uint16_t>(n + 5);
  std::string r;
  r.push_back('\x16');
  r.push_back('\x00');
  r.push_back(static_cast<char>(total >> 8));
  r.push_back(static_cast<char>(total & 0xFF));
  r.append(text, n);
  r.push_back('\x00');
  return r;
}

bool ql_send_broadcast(const char *text) {
  std::string rec = ql_oem_broadcast_record(text);
  return InvokeOemRequestHookRaw(ql_info.rilClient.load(), rec.data(), rec.size()) ==
         RIL_CLIENT_ERR_SUCCESS;
}

void ql_broadcast_pc_service(bool start) {
  if (start) {
    ql_send_broadcast("broadcast -a com.intent.action.PELL_TNSERVICE_START");
    ql_send_broadcast("broadcast -a com.intent.action.PELL_APP_START");
  } else {
    ql_send_broadcast("broadcast -a com.intent.action.PELL_TNSERVICE_STOP");
    ql_send_broadcast("broadcast -a com.intent.action.PELL_APP_STOP");
  }
}

int ql_ril_dun_state_hdlr(HRilClient, const void *data, size_t len) {
  int32_t v;
  if (!payload_ints(data, len, &v, 1, "dial-up state")) return 0;
  if (v == 1) {
    // The call pins the line to the modem, but never takes a sync
    // session's line.
    int s = QL_STATE_COMMAND;
    // A failed exchange puts the actual state into `s`, so a line already held by the modem is not
    // reported.
    if (!ql_info.state.compare_exchange_strong(s, QL_STATE_MODEM) && s != QL_STATE_MODEM) {
      fprintf(stderr, "ril: data call up in line state %d\n", s);
    }
    ql_info.dunCallState = QL_DUN_CALL_UP;
    ql_info.dunFlag = 1;
    ql_dun_connected();
    return 0;
  }
  // The line is free before the call's end is announced. A call that ends
  // in another state still clears its hold on the line.
  ql_info.dunCallState = 0;
  ql_info.psSuspended = 0;
  int s = QL_STATE_MODEM;
  // Only a line held by the modem is freed; a sync session keeps its state.
  ql_info.state.compare_exchange_strong(s, QL_STATE_COMMAND);
  // The exchange clears the flag and tells whether a call was up, so a repeated "down" event does
  // not announce the end twice.
  if (ql_info.dunFlag.exchange(0)) ql_dun_disconnected();
  return 0;
}

// The first int selects the line, the second is its level: 1 is on, any other value off. Other
// line numbers are ignored.
int ql_ril_line_state_hdlr(HRilClient, const void *data, size_t len) {
  int32_t v[2];
  if (!payload_ints(data, len, v, 2, "line state")) return 0;
  bool on = v[1] == 1;
  switch (v[0]) {
    case 4:  // DSR
      dsr_on = on ? 1 : 0;
      ql_set_dun_line(on ? 2 : 0);
      break;
    case 3:  // DCD
      ql_set_dun_line(on ? 1 : 0);
      break;
    case 6:  // RI
      ql_set_dun_line(on ? 8 : 0);
      break;
    default:
      break;
  }
  return 0;
}

int ql_ril_ps_status_hdlr(HRilClient, const void *data, size_t len) {
  int32_t v;
  if (!payload_ints(data, len, &v, 1, "packet service")) return 0;
  int value = v;
  ql_smd_ps_status_event_hdlr(static_cast<int>(QL_RIL_PS_STATUS), &value);
  return 0;
}

extern "C" bool ql_smd_ps_status_event_hdlr(int, int *value) {
  // Packet service events count only during a call; ql_ril_dun_state_hdlr clears `psSuspended`
  // when the call ends. A value of 0 means suspended.
  if (!value || !ql_info.dunFlag) return false;
  ql_info.psSuspended = *value == 0 ? 1 : 0;
  return true;
}

bool ql_ril_connect() {
  HRilClient client = OpenClient_RILD();
  if (!client) return false;
  // The handlers are in place before the connect, so the first events after it find them.
  if (RegisterUnsolicitedHandler(client, QL_RIL_DUN_STATE, ql_ril_dun_state_hdlr) != 0 ||
      RegisterUnsolicitedHandler(client, QL_RIL_LINE_STATE, ql_ril_line_state_hdlr) != 0 ||
      RegisterUnsolicitedHandler(client, QL_RIL_PS_STATUS, ql_ril_ps_status_hdlr) != 0) {
    CloseClient_RILD(client);
    return false;
  }
  for (int i = 0; i < kConnectTries; ++i) {
    if (i) handset_sleep_ms(1000);
    if (Connect_RILD(client) == RIL_CLIENT_ERR_SUCCESS) {
      // Stored only after a successful connect, since ql_send_broadcast takes its client from
      // here.
      ql_info.rilClient = client;
      fprintf(stderr, "ril: connected at try %d\n", i + 1);
      return true;
    }
  }
  RegisterUnsolicitedHandler(client, QL_RIL_DUN_STATE, empty_hdlr);
  RegisterUnsolicitedHandler(client, QL_RIL_LINE_STATE, empty_hdlr);
  CloseClient_RILD(client);
  fprintf(stderr, "ril: no radio after %d connects\n", kConnectTries);
  return false;
}

void ql_ril_thread() {
  // The result is not needed: the thread ends either way, and after a failure nothing here tries
  // again.
  ql_ril_connect();
}
