// The numbered test commands of getVal over the WLAN test library.
#include <stdio.h>

#include <atomic>
#include <string>

#include "QuillotService.h"
#include "android/log.h"
#include "libquillot.h"

namespace android {

namespace {

constexpr const char *kTag = "QuillotService";
// These two texts are the reply itself for the commands that do not answer a number, so callers
// can compare against them.
constexpr const char *kOK = "OK";
constexpr const char *kNG = "NG";

// Logs at error priority, for successes as well as failures.
#define QLOG(...) __android_log_print(ANDROID_LOG_ERROR, kTag, __VA_ARGS__)

// Last counts read from the chip; binder threads share them.
std::atomic<int32_t> g_goodFrames{0};
std::atomic<int32_t> g_errorFrames{0};

// The library may have no text for a code.
const char *errorText(int result) {
  const char *text = GetErrorString(result);
  return text ? text : "(null)";
}

std::string number(int value) {
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
  // enough.
  char buf[16];
  snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// data picks both the library call and its argument. Note the senses: 1 asks for the short
// preamble by passing 0 to SetLongPreamble, while 3 asks for the short guard interval by passing 1
// to SetShortGuardInterval. The "Set" line is logged before the result is tested, so a failed call
// logs that line and then the error.
std::string preamble(int32_t data) {
  int r;
  switch (data) {
    case 1:
      r = SetLongPreamble(0);
      QLOG("CMDTYPE_SP: Set short preamble for 802.11b/g!!");
      break;
    case 2:
      r = SetLongPreamble(1);
      QLOG("CMDTYPE_SP: Set long preamble for 802.11b/g!!");
      break;
    case 3:
      r = SetShortGuardInterval(1);
      QLOG("CMDTYPE_SP: Set Short Guard Interval for 802.11n!!");
      break;
    case 4:
      r = SetShortGuardInterval(0);
      QLOG("CMDTYPE_SP: Set Long Guard Interval for 802.11n!!");
      break;
    // Must return here, since r has no value on this path.
    default:
      QLOG("ERROR setting Preamble");
      return kNG;
  }
  if (r != 0) {
    QLOG("ERROR setting Preamble");
    return kNG;
  }
  QLOG("Preamble: %d; retval: %d ", data, r);
  return kOK;
}

// Just the value 2 selects the unmodulated carrier; any other value, 0 and negatives included,
// starts with modulation.
std::string txStart(int32_t data) {
  int r;
  if (data == 2) {
    QLOG("Cont. Tx without modulation");
    r = TxStartWoMod();
  } else {
    QLOG("Cont. Tx with modulation");
    r = TxStartWithMod();
  }
  if (r != 0) {
    QLOG("ERROR with Tx start");
    return kNG;
  }
  QLOG("Tx start retApi: %d ", r);
  return kOK;
}

// A library call whose failure carries the library's error text.
std::string checked(int r, const char *success, const char *failureFormat) {
  if (r != 0) {
    // failureFormat needs exactly one %s, which takes the library's text for r.
    QLOG(failureFormat, errorText(r));
    return kNG;
  }
  QLOG("%s", success);
  return kOK;
}

// Maps a command number to its library call and gives the reply text. Numbers inside the accepted
// range but without a case, such as 3 or 4, end in the default branch with "NG".
std::string run(int32_t cmdId, int32_t data) {
  switch (cmdId) {
    case QUILLOT_OPEN_DUT: {
      int r = OpenDUT();
      if (r != 0) {
        QLOG("the reason of ERROR Opening DUT : %s", errorText(r));
        return kNG;
      }
      QLOG("OpenDUT executed successfully : %d ", r);
      return kOK;
    }
    case QUILLOT_CLOSE_DUT:
      g_goodFrames = 0;
      g_errorFrames = 0;
      CloseDUT();
      QLOG("DUT is closed");
      return kOK;
    case QUILLOT_DATA_RATE:
      // Accepts 1 to 22; 0 or 23 answers "NG" without reaching the library.
      if (data < 1 || data > 22) {
        QLOG("The data rate is out of range!");
        return kNG;
      }
      SetDataRate(data);
      QLOG("Set data rate index(%d)", data);
      return kOK;
    case QUILLOT_PREAMBLE:
      return preamble(data);
    case QUILLOT_CHANNEL:
      // Accepts 1 to 14, and like the data rate refuses other values before the library is called.
      if (data < 1 || data > 14) {
        QLOG("The channel is out of range!");
        return kNG;
      }
      SetChannel(data);
      QLOG("Set Channel : %d", data);
      return kOK;
    case QUILLOT_TX_GAIN:
    case QUILLOT_TX_POWER: {
      // Too high a power is lowered instead of refused: 45 is sent as 30 and still answers "OK",
      // and 12 is sent as 12.
      int power = data > 30 ? 30 : data;
      TxGain(power);
      QLOG("Set Power : %d", power);
      return kOK;
    }
    case QUILLOT_BURST_INTERVAL:
      // Logs nothing here, so this command shows up just in the two lines that getVal writes
      // around it.
      SetBurstInterval(data);
      return kOK;
    case QUILLOT_PAYLOAD:
      QLOG("Payload: %d ", data);
      SetPayload(data);
      return kOK;
    case QUILLOT_TX_START:
      return txStart(data);
    case QUILLOT_TX_STOP: {
      int r = TxStop();
      if (r != 0) {
        QLOG("ERROR with Tx stop");
        return kNG;
      }
      QLOG("Tx stop retApi: %d ", r);
      return kOK;
    }
    case QUILLOT_RX_START:
      return checked(RxStart(), "Rx Start successfully", "ERROR in Rx Start : %s");
    case QUILLOT_RX_STOP:
      return checked(RxStop(), "Rx Stop successfully", "ERROR with Rx Stop : %s");
    case QUILLOT_ERROR_FRAMES: {
      int n = GetErrorFrame();
      // The reply is built from n and not from the shared counter, which another binder thread may
      // overwrite in the meantime.
      g_errorFrames = n;
      QLOG("TotalErrorFrames: %d ", n);
      return number(n);
    }
    case QUILLOT_GOOD_FRAMES: {
      int n = GetGoodFrame();
      g_goodFrames = n;
      QLOG("TotalGoodFrames: %d ", n);
      return number(n);
    }
    case QUILLOT_DEEP_SLEEP:
      return checked(DeepSleep(), "change deep sleep mode successfully",
                     "ERROR with Deep Sleep : %s");
    case QUILLOT_WAKE_UP:
      return checked(WakeUp(), "Wake up successfully", "ERROR with Wake Up : %s");
    default:
      QLOG("ERROR!! COMMAND NOT IMPLEMENTED");
      return kNG;
  }
}

}  // namespace

void QuillotService::getVal(int32_t cmdId, int32_t data, String16 &reply) {
  QLOG("getVal : CmdId: %d, Data: %d", cmdId, data);
  // Starts as "NG" so that a refused number needs no assignment of its own.
  std::string text = kNG;
  // The cast makes one test cover both ends: -1 becomes 4294967295, which is above 25, so negative
  // numbers are refused too.
  if (static_cast<uint32_t>(cmdId) > QUILLOT_LAST_CMD) {
    QLOG("ERROR!! WRONG COMMAND SENT");
  } else {
    text = run(cmdId, data);
  }
  QLOG("retval : %s", text.c_str());
  reply = String16(text.c_str());
}

}  // namespace android
