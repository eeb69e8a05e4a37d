// What the recording decoder stand-ins of the glue tests saw, and the
// destination image and fixture paths those tests share.
#ifndef SREADERS_TESTS_GLUE_STANDINS_H
#define SREADERS_TESTS_GLUE_STANDINS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sthmb/sthmb.h"
#include "sthmb/sthmb_video.h"

struct recorded {
  int codec;
  std::vector<uint8_t> au;
};
// Every decode since the test last cleared it.
extern std::vector<recorded> calls;

inline std::string fixture(const char *name) {
  return std::string(READERS_FIXTURES) + "/" + name;
}

struct image {
  std::vector<uint8_t> y = std::vector<uint8_t>(32 * 32), u = std::vector<uint8_t>(16 * 16),
                       v = std::vector<uint8_t>(16 * 16);
  sthmbc_dbuf d{};
  image() {
    d.width[0] = d.height[0] = d.pitch[0] = d.rows[0] = 32;
    d.width[1] = d.width[2] = d.height[1] = d.height[2] = 16;
    d.pitch[1] = d.pitch[2] = d.rows[1] = d.rows[2] = 16;
    d.plane[0] = y.data();
    d.plane[1] = u.data();
    d.plane[2] = v.data();
    d.format = SIMGP_CS_YUV420;
  }
};

#endif
