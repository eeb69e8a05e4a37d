// The WLAN test service: the binder object published as "QuillotService".
#ifndef QUILLOT_QUILLOTSERVICE_H
#define QUILLOT_QUILLOTSERVICE_H

#include "IQuillotService.h"

namespace android {

// Command numbers of getVal; the numbers not named here are not implemented.
enum QuillotCmdId : int32_t {
  QUILLOT_OPEN_DUT = 0,
  QUILLOT_CLOSE_DUT = 1,
  QUILLOT_DATA_RATE = 2,
  QUILLOT_PREAMBLE = 5,
  QUILLOT_CHANNEL = 6,
  QUILLOT_TX_GAIN = 7,
  QUILLOT_BURST_INTERVAL = 8,
  QUILLOT_PAYLOAD = 9,
  QUILLOT_TX_START = 10,
  QUILLOT_TX_STOP = 11,
  QUILLOT_RX_START = 12,
  QUILLOT_RX_STOP = 13,
  QUILLOT_ERROR_FRAMES = 14,
  QUILLOT_GOOD_FRAMES = 15,
  QUILLOT_TX_POWER = 18,
  QUILLOT_DEEP_SLEEP = 24,
  QUILLOT_WAKE_UP = 25,
  QUILLOT_LAST_CMD = 25,
};

class QuillotService : public BnQuillotService {
 public:
  // Creates the service and registers it with the service manager.
  static void instantiate();

  QuillotService();
  ~QuillotService() override;

  // Runs one command on the WLAN test library; the reply is "OK", "NG" or a
  // decimal number.
  void getVal(int32_t cmdId, int32_t data, String16 &reply) override;
};

}  // namespace android

#endif
