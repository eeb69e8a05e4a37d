// The magnetometer "/dev/vtc47kq"; its mounting follows "ro.hardware".
#include <fcntl.h>
#include <handset/devices.h>
#include <handset/settings.h>
#include <stdio.h>
#include <string.h>

#include "ecs_drivers.h"
#include "ecs_types.h"

// Serves a magnetometer through an operation table: the descriptor from open feeds read and close,
// while centre, sensitivity and layout come from constants and a system property without touching
// the device. The layout query also leaves the property in the global hw_name.
char hw_name[PROP_VALUE_MAX];

namespace {

const char kDevice[] = "/dev/vtc47kq";
const char kRotatedBoard[] = "KM-V2741";

int mag_init(void) {
  return 0;
}

int mag_open(void) {
  std::string path = handset::path(kDevice);
  return handset_dev_open(path.c_str(), O_RDWR);
}

int mag_close(int fd) {
  handset_dev_close(fd);
  return 0;
}

int mag_read(int fd, int counts[3]) {
  int32_t raw[3] = {};
  int r = handset_dev_ioctl(fd, ECS_MAG_READ, raw);
  // Counts are copied even when the ioctl fails, so r decides whether they mean anything.
  for (int c = 0; c < 3; ++c) counts[c] = raw[c];
  return r;
}

int mag_get_offset(int, int centre[3]) {
  for (int c = 0; c < 3; ++c) centre[c] = 4096;  // the zero-field count
  return 0;
}

int mag_get_sensitivity(int, int out[3]) {
  // With the centre at 4096, a count of 4608 is one gauss.
  for (int c = 0; c < 3; ++c) out[c] = 512;
  return 0;
}

int mag_get_layout(void) {
  property_get("ro.hardware", hw_name, "");
  // A prefix match: longer names that begin with kRotatedBoard also get layout 4.
  if (strncmp(hw_name, kRotatedBoard, strlen(kRotatedBoard)) == 0) {
    printf("HW_NAME : %s\n", hw_name);
    return 4;
  }
  printf("mag -- HW_NAME : %s\n", hw_name);
  return 1;
}

const EcsMagOps kOps = {
    mag_init, mag_open, mag_close, mag_read, mag_get_offset, mag_get_sensitivity, mag_get_layout};

}  // namespace

extern "C" const EcsMagOps *ecs_mag_ops(void) {
  return &kOps;
}
