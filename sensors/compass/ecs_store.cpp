// The calibration store. The file stays writable by other processes (they
// set the reload flag through it), so it is reached by pread and pwrite on a
// kept descriptor rather than through a mapping: a file that another process
// cuts short is rewritten with the default image instead of faulting.
#include "ecs_store.h"

#include <fcntl.h>
#include <handset/settings.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rsk_h6.h"

const uint8_t ecs_nvm_default_image[ECS_NVM_FILE_SIZE] = {0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0,    0x4d, 0, 0};

namespace {

const char kStoreFile[] = "/data/misc/sensors/ecs_nvm";

enum class Store { kNone, kFile, kWorkingCopy };

Store store = Store::kNone;
int store_fd = -1;
// Serves when the file cannot be opened; starts as the default image.
struct WorkingCopy {
  WorkingCopy() { memcpy(bytes, ecs_nvm_default_image, sizeof bytes); }
  uint8_t bytes[ECS_NVM_FILE_SIZE];
} working;

void release() {
  if (store_fd >= 0) close(store_fd);
  store_fd = -1;
  store = Store::kNone;
}

bool write_default(int fd) {
  return pwrite(fd, ecs_nvm_default_image, sizeof ecs_nvm_default_image, 0) ==
         static_cast<ssize_t>(sizeof ecs_nvm_default_image);
}

// A file cut short since the last access gets the default image again.
bool file_whole() {
  struct stat st;
  if (fstat(store_fd, &st) != 0) return false;
  if (st.st_size >= ECS_NVM_FILE_SIZE) return true;
  return write_default(store_fd);
}

// Byte `pos` of the store, or -1.
int get_byte(uint32_t pos) {
  if (pos >= ECS_NVM_FILE_SIZE) return -1;
  switch (store) {
    case Store::kWorkingCopy:
      return working.bytes[pos];
    case Store::kFile: {
      uint8_t b;
      if (!file_whole() || pread(store_fd, &b, 1, pos) != 1) return -1;
      return b;
    }
    default:
      return -1;
  }
}

bool put_byte(uint32_t pos, uint8_t value) {
  if (pos >= ECS_NVM_FILE_SIZE) return false;
  switch (store) {
    case Store::kWorkingCopy:
      working.bytes[pos] = value;
      return true;
    case Store::kFile:
      return file_whole() && pwrite(store_fd, &value, 1, pos) == 1;
    default:
      return false;
  }
}

}  // namespace

extern "C" int rsk_h6_nvm_load(void) {
  release();  // a store still held is given up, not leaked
  std::string path = handset::path(kStoreFile);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    printf("%s: fail to open %s\n", "rsk_h6_nvm_load", kStoreFile);
    store = Store::kWorkingCopy;
    return -1;
  }
  uint8_t img[ECS_NVM_FILE_SIZE];
  if (pread(fd, img, sizeof img, 0) < static_cast<ssize_t>(sizeof img)) write_default(fd);
  store_fd = fd;
  store = Store::kFile;
  return 0;
}

extern "C" int ecs_compass_open(void) {
  if (store == Store::kNone) rsk_h6_nvm_load();
  return 0;
}

extern "C" int ecs_nvm_sync(void) {
  if (store == Store::kFile) fdatasync(store_fd);
  return 0;
}

extern "C" int ecs_compass_close(void) {
  ecs_nvm_sync();
  if (store == Store::kFile) release();
  store = Store::kNone;
  return 0;
}

extern "C" int ecs_compass_get_reload_flag(void) {
  int b = get_byte(ECS_NVM_RELOAD);
  return b < 0 ? 0 : b;
}

extern "C" int ecs_compass_clear_reload_flag(void) {
  put_byte(ECS_NVM_RELOAD, 0);
  return 0;
}

extern "C" int ecs_nvm_reset_defaults(void) {
  for (uint32_t i = 0; i < ECS_NVM_FILE_SIZE; ++i) put_byte(i, ecs_nvm_default_image[i]);
  put_byte(ECS_NVM_RELOAD, 1);
  ecs_nvm_sync();
  return 0;
}

extern "C" uint16_t rsk_h6_nvm_read(uint32_t pos) {
  if (pos >= RSK_H6_NVM_SIZE) return 0xffff;
  int b = get_byte(pos);
  return b < 0 ? 0xffff : static_cast<uint16_t>(b);
}

extern "C" int rsk_h6_nvm_write(uint32_t pos, uint32_t value) {
  if (pos >= RSK_H6_NVM_SIZE) return 0;
  return put_byte(pos, static_cast<uint8_t>(value)) ? 1 : 0;
}
