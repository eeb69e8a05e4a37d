// Builds small ASF files in memory: header objects, data packets with single,
// multiple and compressed payloads, and the Simple Index, for the cases no
// tool writes.
#ifndef SREADERS_TESTS_ASF_BUILD_H
#define SREADERS_TESTS_ASF_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

using abytes = std::vector<uint8_t>;

struct asf_payload_spec {
  int stream = 1;
  bool key = true;
  uint32_t object = 0;  // media object number
  uint32_t offset = 0;  // offset into the object (compressed: the time in ms)
  abytes replicated;    // rep8(size, ms) for a plain payload, {delta} compressed
  abytes data;
};

struct asf_packet_spec {
  uint32_t send_ms = 0;
  std::vector<asf_payload_spec> payloads;  // one: a single-payload packet
  bool multiple = true;
  uint8_t first = 0x82;  // error correction byte (0 for none)
  int32_t length = -1;   // packet length field, -1 absent
  int32_t padding = -1;  // padding field, -1 the rest of the packet
};

struct asf_file_spec {
  uint32_t packet_size = 256;
  uint64_t play_100ns = 20000000;
  uint64_t preroll_ms = 0;
  uint32_t flags = 2;
  std::vector<abytes> streams;  // Stream Properties objects (asf_video, asf_audio)
  std::vector<abytes> extra;    // further header objects
  std::vector<asf_packet_spec> packets;
  // Simple Index entries (packet numbers); none: no index object.
  std::vector<uint32_t> index;
  uint64_t index_interval = 10000000;
};

abytes rep8(uint32_t size, uint32_t ms);
abytes asf_video(int number, const char *fourcc, const abytes &codec_data = {});
abytes asf_audio(int number, uint16_t tag, uint32_t rate, uint32_t avg_bytes, uint16_t align);
abytes asf_stream_props(int number, const uint8_t type[16], const abytes &tsd);
abytes asf_object(const uint8_t guid[16], const abytes &body);
// An Extended Content Description of (name, type, value) descriptors.
abytes asf_ext_content(const std::vector<std::tuple<std::string, uint16_t, abytes>> &d);
// A Header Extension holding one Extended Stream Properties Object.
abytes asf_ext_stream(int number, uint32_t bitrate, uint32_t max_object, uint64_t avg_100ns);
abytes utf16(const std::string &s);  // with its terminator
abytes build_asf(const asf_file_spec &f);

extern const uint8_t kAsfVideo[16], kAsfAudio[16], kAsfStreamProps[16];

#endif
