// Private state of the ASF reader: the File Properties values, the stream
// slots with their properties, index and packet-reading state, the parsed
// packet and payload headers.
#ifndef SREADERS_ASF_INTERNAL_H
#define SREADERS_ASF_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "sreaders/swmfd.h"
#include "win_io.h"

struct swmfd_index_entry {
  int64_t pos;
  int64_t time;
  uint32_t packet;
};

// A data packet's header as parsed from the packet buffer.
struct asf_packet {
  uint8_t property_flags;
  uint32_t length, sequence, padding, send_time;
  uint16_t duration;
  int32_t multiple, payloads, length_type;
  uint32_t first_payload;  // offset of the first payload header
};

// One payload header and where its data lies in the packet.
struct asf_payload {
  int32_t stream;
  int32_t key;
  uint32_t object_number, object_offset, replicated;
  uint32_t object_size;  // from replicated data of 8 bytes or more, else 0
  uint32_t presentation;
  uint32_t data, length;  // data offset in the packet and its length
  bool compressed;
  uint8_t delta;
  bool rest_passed;  // replicated data reached the packet's end
};

struct swmfds {
  uint32_t tag;
  swmfds *self;
  swmfd *owner;
  // Stream properties (create).
  uint16_t format_tag, channels, block_align, bits;
  uint32_t sample_rate, avg_bytes;
  int32_t max_frame;
  uint32_t fourcc, width, height;
  uint16_t bit_count;
  uint32_t max_object_size, data_bitrate;
  uint8_t *codec_data;
  uint32_t codec_len;
  int32_t slot, kind, number;
  int64_t avg_time_per_frame;
  swmfd_index_entry *index;
  int32_t index_count;
  // Reading state (open).
  int32_t assembled;
  uint8_t *packet;
  asf_packet pk;
  uint64_t packet_pos;  // file position of the loaded packet
  int32_t loaded;
  uint32_t offset;  // next payload header inside the packet (0 at a packet start)
  int32_t payload_index;
  int32_t in_compressed;
  uint32_t comp_pos, comp_end;
  int32_t sub_index;
  int64_t comp_time, comp_delta;
  int32_t open;
  int32_t packet_counter;
  int32_t current_entry;
  void *h;
  const mfal_ops *ops;
  win_io io;  // io.pos: the next packet to read
};

struct swmfd {
  uint32_t tag;
  swmfd *self;
  mfal_ops ops;
  uint64_t file_size;
  struct {
    uint64_t size;
    uint8_t file_id[16];
    uint64_t file_size, created, packets, play_duration, send_duration, preroll;
    uint32_t flags, min_packet, max_packet, max_bitrate;
  } fp;
  int32_t stream_count, video_count, audio_count;
  swmfds slots[SWMFD_MAX_STREAMS];
  uint32_t total_packets;
  int32_t index_usable;
  int32_t index_owner;
  uint64_t first_packet;
  uint64_t data_end;
  int32_t esp_count;
  stags tags;
  int32_t tags_filled;
};

int swmfd_parse_hdr(swmfd *d);
// Packet header and payload header parsers over a loaded packet: 0, or -4
// for a malformed packet.
int asf_parse_packet(const uint8_t *p, uint32_t size, asf_packet *pk);
int asf_parse_payload(const uint8_t *p, uint32_t size, const asf_packet *pk, uint32_t at,
                      asf_payload *pl);
// A payload's time: milliseconds less the preroll, 0 when negative.
int64_t asf_payload_time(const swmfd *d, const asf_packet &pk, const asf_payload &pl);
// Loads the packet at the stream's position: 0, -3 short read, -4 malformed.
int asf_load_packet(swmfds *s);
// Moves the stream to a new packet at pos (nothing loaded).
void asf_at_packet(swmfds *s, uint64_t pos);
int swmfd_index_search_timestamp(const swmfds *owner, int64_t time);
int swmfd_crawl_get_ts(swmfds *s, int64_t position, int64_t *time);
int swmfd_seek_crawl(swmfds *s, const int64_t *time_in, int64_t *time_out);

#endif
