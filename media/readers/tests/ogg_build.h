// Ogg pages and codec header packets for the reader tests: pages with their
// CRC, packets laced over one or more pages, Vorbis, Theora and FLAC
// headers, Vorbis comment bodies.
#ifndef SREADERS_TESTS_OGG_BUILD_H
#define SREADERS_TESTS_OGG_BUILD_H

#include <cstdint>
#include <string>
#include <vector>

#include "byte_build.h"

// One page: the lacing values as given, the data their sum.
bytes ogg_page(uint32_t serial, int flags, int64_t granule, const std::vector<uint8_t> &lacing,
               const bytes &data, uint32_t sequence = 0);
// Lacing values of one whole packet of n bytes (a last value below 255).
std::vector<uint8_t> ogg_lace(size_t n);
// Whole packets on one page, each laced.
bytes ogg_packets_page(uint32_t serial, int flags, int64_t granule,
                       const std::vector<bytes> &packets, uint32_t sequence = 0);
// A packet of n bytes whose first byte is `first` and the rest a counter.
bytes ogg_packet(size_t n, uint8_t first);

bytes vorbis_id(int channels, uint32_t rate, uint32_t version = 0, uint32_t nominal = 64000);
bytes vorbis_comment_packet(const std::vector<std::string> &comments);
bytes vorbis_setup();
// The body of a comment header (vendor, count, comments), without magic.
bytes comment_body(const std::vector<std::string> &comments);
bytes theora_id(int width, int height, uint32_t frn, uint32_t frd, int shift);
bytes theora_comment_packet(const std::vector<std::string> &comments);
bytes theora_setup();
// FLAC: STREAMINFO body (34 bytes), a block with its header, the mapping
// packet with STREAMINFO, a PICTURE body.
bytes flac_streaminfo(uint32_t rate, int channels, int bits, uint32_t max_frame = 0,
                      uint16_t max_block = 4096);
bytes flac_block(int type, bool last, const bytes &body);
bytes flac_mapping(uint16_t header_packets, const bytes &streaminfo, bool last = false);
bytes flac_picture(const bytes &data, uint32_t declared_len);

// A whole Vorbis file: headers on two pages, then `pages` data pages of
// `per_page` packets of 40 bytes, granules 1024 samples a packet.
bytes vorbis_file(uint32_t serial, int pages, int per_page, uint32_t rate = 44100,
                  const std::vector<std::string> &comments = {});

#endif
