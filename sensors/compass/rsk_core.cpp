// The library's interface: configuration, block load, the process state
// machine and the byte-by-byte write-back of the block.
#include <string.h>

#include "rsk_internal.h"

// The record the daemon fills is 12 bytes on the phone's 32-bit ABI.
static_assert(sizeof(void *) != 4 || sizeof(RskH6Config) == RSK_H6_CONFIG_SIZE,
              "configuration record layout");

namespace {

// Drives the calibration library around the shared state g_rsk. Init loads the stored block and
// enters kIdle; a magnetic sample then moves the state to kStart, and repeated process calls run
// the estimator, the tracking and one write-back step each. When samples stop, the state passes
// through kTimedOut, where the write-back finishes, back to kIdle. Time is a wrapping 16-bit
// millisecond count supplied by the caller.
uint16_t no_read(uint32_t) {
  return 0xffff;
}
int no_write(uint32_t, uint32_t) {
  return 1;
}

// In use until an init succeeds: every read fails.
const RskH6Config kBuiltinConfig = {RSK_H6_CONFIG_SIZE, 1, 0, no_read, no_write};

// Internal states.
enum { kNone = 0, kIdle = 1, kStart = 2, kCollect = 3, kWorked = 4, kTimedOut = 5 };

constexpr int kMaxLoadFailures = 256;
constexpr uint16_t kSampleTimeoutMs = 2000;
constexpr uint16_t kTickMs = 200;

// Reads positions 25 down to 0, retrying failures; false when rejected.
bool load_block() {
  uint8_t img[RSK_H6_NVM_SIZE];
  uint8_t sum = 0;
  int failures = 0;
  for (int pos = RSK_H6_NVM_SIZE - 1; pos >= 0;) {
    uint16_t r = g_rsk.config->nvm_read(static_cast<uint32_t>(pos));
    if (r & 0xff00) {
      // Failures are counted over the whole load, not per byte; the same position is read again
      // until the total reaches 256.
      if (++failures >= kMaxLoadFailures) return false;
      continue;
    }
    img[pos] = static_cast<uint8_t>(r);
    sum = static_cast<uint8_t>(sum + img[pos]);
    --pos;
  }
  rsk_block_decode(img, &g_rsk.block);
  // The stored check byte is part of the sum. The block has been decoded by now even when the sum
  // is wrong, so the caller must act on false.
  return sum == kRskCheckSum;
}

// One byte per call; 0 when no write-back is running.
int writeback_step() {
  if (g_rsk.wb_pos >= RSK_H6_NVM_SIZE) return 0;
  uint8_t pos = g_rsk.wb_pos;
  uint8_t byte = rsk_block_byte(g_rsk.block, pos);
  uint16_t stored = g_rsk.config->nvm_read(pos);
  if (stored & 0xff00) return 1;
  if (static_cast<uint8_t>(stored) != byte) {
    // The position does not advance here: the next call reads the byte back and moves on only if
    // it matches.
    g_rsk.config->nvm_write(pos, byte);  // verified by the next call
    return 1;
  }
  // The check starts over at position 0 and loses each confirmed byte, so it is complete when
  // position 25 is reached. This relies on the ascending order.
  if (pos == 0) g_rsk.block.check = kRskCheckSum;
  g_rsk.block.check = static_cast<uint8_t>(g_rsk.block.check - byte);
  g_rsk.wb_pos = static_cast<uint8_t>(pos + 1);
  return 1;
}

int status_of(int state) {
  switch (state) {
    case kIdle:
      return RSK_H6_STATUS_IDLE;
    case kStart:
    case kCollect:
    case kTimedOut:
      return RSK_H6_STATUS_CALIBRATING;
    case kWorked:
      return RSK_H6_STATUS_WORKED;
    default:
      return RSK_H6_STATUS_NONE;
  }
}

}  // namespace

RskState g_rsk = [] {
  RskState s{};
  s.config = &kBuiltinConfig;
  // A position at the block's end means that no write-back is running.
  s.wb_pos = RSK_H6_NVM_SIZE;
  s.rescore = kRskRescoreIdle;
  s.skip_next = true;
  s.last_step_sq = 0xffffffffu;
  s.err_acc = 0xffffffffu;
  for (int c = 0; c < 3; ++c) {
    s.run_min[c] = 32767;
    s.run_max[c] = -32768;
  }
  return s;
}();

void rsk_writeback_start() {
  // Restarting in the middle of a write-back is fine: bytes already stored correctly only cost a
  // read, and the check is rebuilt from position 0.
  g_rsk.wb_pos = 0;
}

extern "C" uint16_t rsk_h6_get_version(void) {
  return 0x0100;
}

extern "C" uint8_t *rsk_h6_get_build_date(uint8_t out[6]) {
  static const uint8_t kDate[6] = {0x10, 0x06, 0x21, 0x14, 0x30, 0x00};
  memcpy(out, kDate, sizeof kDate);
  return out;
}

extern "C" int rsk_h6_get_nvm_size(void) {
  return RSK_H6_NVM_SIZE;
}

extern "C" int rsk_h6_init(const RskH6Config *config) {
  // Until init gets past the checks below, samples are ignored and process does nothing.
  g_rsk.state = kNone;
  if (!config || config->size != RSK_H6_CONFIG_SIZE) return RSK_H6_BAD_SIZE;
  if (config->version != 1 || config->reserved != 0) return RSK_H6_BAD_VERSION;
  if (!config->nvm_read || !config->nvm_write) return RSK_H6_BAD_SIZE;
  // The pointer is kept, so the record must outlive the library's use of it.
  g_rsk.config = config;
  bool valid = load_block();
  g_rsk.auto_cal = 1;
  rsk_held_reset();
  if (valid)
    rsk_samples_reset();
  else
    rsk_full_reset();
  rsk_noise_reset();
  rsk_track_reset(true);
  // A rejected block still leaves the library running; the return value only reports it.
  g_rsk.state = kIdle;
  return valid ? RSK_H6_OK : RSK_H6_BLOCK_REJECTED;
}

extern "C" int rsk_h6_get_status(void) {
  return status_of(g_rsk.state);
}

extern "C" void rsk_h6_put_mag(int16_t, int16_t, int16_t, uint16_t mx, uint16_t my, uint16_t mz) {
  if (g_rsk.state == kNone) return;
  // Flipping the top bit turns offset binary into signed: 32768 becomes 0 and 36864 becomes 4096.
  g_rsk.cur[0] = static_cast<int16_t>(mx ^ 0x8000);
  g_rsk.cur[1] = static_cast<int16_t>(my ^ 0x8000);
  g_rsk.cur[2] = static_cast<int16_t>(mz ^ 0x8000);
  g_rsk.last_sample_time = g_rsk.now;
  // Until process has left kStart, each further sample restarts the collection.
  if (g_rsk.state != kCollect && g_rsk.state != kWorked) {
    g_rsk.state = kStart;
    rsk_samples_reset();
    rsk_noise_reset();
  }
  rsk_noise_update();
  rsk_sample_intake();
}

extern "C" int rsk_h6_process(uint16_t now) {
  g_rsk.now = now;
  switch (g_rsk.state) {
    case kNone:
    case kIdle:
      break;
    case kStart:
      g_rsk.tick_ref = now;
      // Both references start now, so time spent idle counts neither as a timeout nor as decay
      // ticks.
      g_rsk.last_sample_time = now;
      [[fallthrough]];
    case kCollect:
    case kWorked:
      // The 16-bit difference survives a wrap: from 65000 to 500 is 1036 ms.
      if (static_cast<uint16_t>(now - g_rsk.last_sample_time) >= kSampleTimeoutMs) {
        g_rsk.state = kTimedOut;
        rsk_samples_reset();
        rsk_noise_reset();
        break;
      }
      while (static_cast<uint16_t>(now - g_rsk.tick_ref) >= kTickMs) {
        // Advancing by whole ticks keeps the remainder: after 450 ms there are two decays and 50
        // ms carry over.
        g_rsk.tick_ref = static_cast<uint16_t>(g_rsk.tick_ref + kTickMs);
        rsk_noise_decay();
      }
      g_rsk.state = rsk_estimator_step() ? kWorked : kCollect;
      rsk_track_step();
      writeback_step();
      break;
    case kTimedOut:
      if (!writeback_step()) g_rsk.state = kIdle;
      break;
    default:
      g_rsk.state = kNone;
      break;
  }
  return status_of(g_rsk.state);
}

extern "C" int rsk_h6_flush(void) {
  if (g_rsk.state == kNone) return 0;
  // Each byte takes a read, perhaps a write and a read back; failures retry.
  for (int i = 0; i < 1024 && g_rsk.wb_pos < RSK_H6_NVM_SIZE; ++i) writeback_step();
  return g_rsk.wb_pos < RSK_H6_NVM_SIZE ? -1 : 0;
}

extern "C" uint32_t rsk_h6_get_disagreeing(void) {
  return g_rsk.disagreeing;
}

extern "C" uint32_t rsk_h6_get_restarts(void) {
  return g_rsk.restarts;
}

extern "C" int rsk_h6_get_auto_cal(void) {
  return g_rsk.auto_cal;
}

extern "C" void rsk_h6_set_auto_cal(int flag) {
  // Only the low byte counts, so 256 means 0.
  uint8_t f = static_cast<uint8_t>(flag);
  if (f == g_rsk.auto_cal) return;
  g_rsk.auto_cal = f;
  rsk_samples_reset();
}
