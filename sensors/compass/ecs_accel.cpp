// The accelerometer "/dev/bma_accel" and its offsets file.
#include <fcntl.h>
#include <handset/devices.h>
#include <handset/settings.h>
#include <string.h>
#include <unistd.h>

#include "ecs_drivers.h"
#include "ecs_types.h"

// Reads a three-axis accelerometer through ioctls and keeps its zero offsets both in memory and as
// text in a file. Callers reach the functions through the table from ecs_accel_ops: open yields
// the device descriptor, and init must follow before samples are read, because it learns the chip
// type that decides sample format, sensitivity and layout. That state is shared at file level, so
// the code serves one device at a time.
int fd_offset = -1;

namespace {

const char kDevice[] = "/dev/bma_accel";
const char kOffsetsFile[] = "/sys/class/accelerometer/accelerometer/cal_offset";

// Until init has read the type, 0xff matches neither format, and accel_read and
// accel_get_sensitivity leave the caller's arrays untouched.
uint8_t chip_type = 0xff;  // 0: 8-bit counts, 1: 16-bit counts
int offsets[3];
char text[ECS_OFFSETS_TEXT_MAX];
size_t text_len;
bool text_present;

void clear_offsets() {
  for (int &o : offsets) o = 0;
}

int accel_init(int fd) {
  if (handset_dev_ioctl(fd, ECS_ACCEL_GET_TYPE, &chip_type) < 0) return -1;
  // A repeated init would otherwise leak the earlier descriptor.
  if (fd_offset >= 0) close(fd_offset);
  std::string path = handset::path(kOffsetsFile);
  fd_offset = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_offset < 0) {
    clear_offsets();
    return -1;
  }
  // One byte stays free for the NUL. A failed read counts as an empty file.
  ssize_t n = read(fd_offset, text, sizeof text - 1);
  text_len = n > 0 ? static_cast<size_t>(n) : 0;
  text[text_len] = '\0';
  if (ecs_offsets_recognised(text, text_len)) {
    ecs_offsets_parse(text, text_len, offsets);
  } else {
    // Not ours: append a fresh zero text (at the start of an empty file).
    clear_offsets();
    text_len = static_cast<size_t>(ecs_offsets_format(text, sizeof text, offsets));
    (void)!write(fd_offset, text, text_len);
  }
  text_present = true;
  return 0;
}

int accel_open(void) {
  std::string path = handset::path(kDevice);
  return handset_dev_open(path.c_str(), O_RDWR);
}

int accel_close(int fd) {
  handset_dev_close(fd);
  if (fd_offset >= 0) {
    close(fd_offset);
    fd_offset = -1;
  }
  return 0;
}

int accel_read(int fd, int counts[3]) {
  uint8_t buf[ECS_ACCEL_SAMPLE_BYTES] = {};
  if (handset_dev_ioctl(fd, ECS_ACCEL_READ, buf) < 0) return -1;
  if (chip_type == 0) {
    // The cast restores the sign: byte 0xF0 becomes -16, which is -1 unit at 16 counts per unit.
    // The 16-bit form below has the low byte first, so 0x00, 0xFF becomes -256, again -1 unit at
    // 256.
    for (int c = 0; c < 3; ++c) counts[c] = static_cast<int8_t>(buf[c]);
  } else if (chip_type == 1) {
    for (int c = 0; c < 3; ++c)
      counts[c] = static_cast<int16_t>(static_cast<uint16_t>(buf[2 * c] | buf[2 * c + 1] << 8));
  }
  return 0;
}

int accel_get_offset(int, int out[3]) {
  if (text_present) ecs_offsets_parse(text, text_len, offsets);
  memcpy(out, offsets, sizeof offsets);
  return 0;
}

// Returns the bytes written, or 0 when there is no file or the write fails. The offsets in memory
// change in either case.
int accel_set_offset(int, const int in[3]) {
  memcpy(offsets, in, sizeof offsets);
  text_len = static_cast<size_t>(ecs_offsets_format(text, sizeof text, offsets));
  if (fd_offset < 0) return 0;
  ssize_t n = write(fd_offset, text, text_len);
  return n > 0 ? static_cast<int>(n) : 0;
}

int accel_get_sensitivity(int, int out[3]) {
  if (chip_type > 1) return 0;  // unknown chip: left as the caller set it
  for (int c = 0; c < 3; ++c) out[c] = chip_type == 0 ? 16 : 256;
  return 0;
}

int accel_get_layout(void) {
  return chip_type == 0 ? 4 : 6;
}

const EcsAccelOps kOps = {
    accel_init,       accel_open,       accel_close,           accel_read,
    accel_get_offset, accel_set_offset, accel_get_sensitivity, accel_get_layout};

}  // namespace

extern "C" const EcsAccelOps *ecs_accel_ops(void) {
  return &kOps;
}
