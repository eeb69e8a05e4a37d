// The radio socket between the stand-in client library and a stand-in
// radio (a test peer): frames {u32 id, u32 length, payload}, both words
// little-endian. The radio speaks first on each connection with the ready
// frame; a radio that closes instead has refused the connection. The client
// sends its OEM requests as OEM frames; the radio sends unsolicited events
// with the event number as id.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace rilwire {

constexpr uint32_t kReady = 0;
constexpr uint32_t kOemHookRaw = 1;
constexpr size_t kHeader = 8;
// Larger frames are refused: the payloads are small records.
constexpr uint32_t kMaxPayload = 1 << 20;

inline void put_u32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint32_t get_u32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline std::string frame(uint32_t id, std::string_view payload) {
  std::string f;
  put_u32(f, id);
  put_u32(f, static_cast<uint32_t>(payload.size()));
  f.append(payload);
  return f;
}

// Reads one whole frame from a blocking stream socket; false on end of
// file, an error or an oversized frame.
bool read_frame(int fd, uint32_t *id, std::string *payload);
bool write_all(int fd, std::string_view bytes);

}  // namespace rilwire
