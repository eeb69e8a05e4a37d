// Private state of the Matroska reader: the buffered handle every parser
// reads through, element positions, track records, cluster cursors, cue
// entries, the demuxer and its track slots.
#ifndef SREADERS_MKV_INTERNAL_H
#define SREADERS_MKV_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "sreaders/smkvd.h"
#include "win_io.h"

// Element IDs the reader acts on.
enum : uint32_t {
  kIdEbml = 0x1A45DFA3,
  kIdSegment = 0x18538067,
  kIdInfo = 0x1549A966,
  kIdSeekHead = 0x114D9B74,
  kIdSeek = 0x4DBB,
  kIdSeekId = 0x53AB,
  kIdSeekPosition = 0x53AC,
  kIdTags = 0x1254C367,
  kIdTag = 0x7373,
  kIdTargets = 0x63C0,
  kIdSimpleTag = 0x67C8,
  kIdChapters = 0x1043A770,
  kIdAttachments = 0x1941A469,
  kIdTracks = 0x1654AE6B,
  kIdTrackEntry = 0xAE,
  kIdCues = 0x1C53BB6B,
  kIdCuePoint = 0xBB,
  kIdCueTime = 0xB3,
  kIdCueTrackPositions = 0xB7,
  kIdCueTrack = 0xF7,
  kIdCueClusterPosition = 0xF1,
  kIdCueBlockNumber = 0x5378,
  kIdCluster = 0x1F43B675,
  kIdTimecode = 0xE7,
  kIdPosition = 0xA7,
  kIdPrevSize = 0xAB,
  kIdBlockGroup = 0xA0,
  kIdBlock = 0xA1,
  kIdSimpleBlock = 0xA3
};

constexpr size_t kInfoText = 256;  // Info texts; track and tag texts hold 255
constexpr size_t kTrackText = 255;
constexpr int kMaxSimpleTags = 15;

// EBML header and bare numbers on the buffered handle (64- or 32-bit size).
int mkv_read_header(win_io *io, bool size64, uint32_t *id, uint64_t *size);
int mkv_read_num(win_io *io, int max_bytes, uint64_t *value, int *bytes);
int mkv_read_uint(win_io *io, uint64_t size, uint64_t *value);  // last 8 bytes kept
int mkv_read_float(win_io *io, uint64_t size, double *value, bool *ok);
// A text cut to its field of cap bytes plus the terminator.
int mkv_read_text(win_io *io, uint64_t size, char *dst, size_t cap);
uint64_t mkv_add(uint64_t a, uint64_t b);  // saturating
uint64_t mkv_u64_of_double(double v);
int32_t mkv_i32_of_double(double v);

struct smkvd_elem {
  uint64_t pos;   // the element's ID
  uint64_t data;  // its data
  uint32_t size;
};

struct smkvd_track {
  uint64_t data;
  uint32_t size;
  uint32_t number;
  uint64_t uid;
  uint8_t type, enabled, deflt, forced, lacing;
  uint32_t min_cache, max_cache, default_duration, track_timecode_scale, max_block_addition;
  char name[kTrackText + 1], language[kTrackText + 1], codec_id[kTrackText + 1];
  uint8_t *codec_private;
  uint32_t codec_private_len;
  char codec_name[kTrackText + 1];
  uint32_t attachment_link, overlay;
  uint64_t video_data, video_size;
  uint32_t width, height, crop_bottom, crop_top, crop_left, crop_right, display_width,
      display_height, display_unit;
  uint64_t audio_data;
  uint32_t audio_size;
  int32_t sampling_frequency, output_sampling_frequency;
  uint32_t channels, bit_depth;
  uint64_t encodings_data;
  uint32_t encodings_size;
};

struct smkvd_cluster {
  uint64_t pos;
  uint64_t data;
  uint32_t size;
  uint64_t saved_data;
  uint32_t saved_size;
  uint64_t next_block;
  uint32_t group_size;
  uint32_t simple_size;
  uint64_t timecode;
  uint64_t position;
  uint64_t prev_size;
};

struct smkvd_cue {
  uint64_t data;
  uint32_t size;
  uint64_t time;
  uint64_t ctp_data;
  uint32_t ctp_size;
  uint32_t track;
  uint64_t cluster_position;
  uint32_t block_number;
  int32_t has_positions;
};

struct smkvd_simpletag {
  uint64_t data;
  char name[kTrackText + 1];
  char language[kTrackText + 1];
  char string[kTrackText + 1];
  uint32_t size;
};

enum { kRuleBlockTime = 0, kRuleDefaultDuration = 1 };

struct smkvds {
  int32_t index;
  uint32_t tag;
  smkvds *self;
  smkvd *owner;
  const smkvd_track *track;
  int64_t frame_duration;
  uint32_t scale100;
  int64_t base_time;
  uint8_t type;
  void *h;
  const mfal_ops *ops;
  smkvd_cluster cursor;
  uint32_t code;
  int32_t open;
  int32_t skip;
  int64_t prev_start, cur_start, cur_end;
  int32_t pending;
  uint64_t pending_pos;
  int32_t counter;
  int32_t rule;
  win_io io;
};

struct smkvd {
  uint32_t tag;
  smkvd *self;
  mfal_ops ops;
  uint64_t file_size;  // UINT64_MAX when the table cannot tell
  struct {
    uint64_t data;
    uint32_t size;
    uint32_t version, read_version, max_id_length, max_size_length, doctype_version,
        doctype_read_version;
    char doctype[12];
  } ebml;
  uint64_t segment_data, segment_size;
  uint64_t segment_base;
  struct {
    smkvd_elem elem;
    uint8_t segment_uid[16];
    char segment_filename[kInfoText + 1];
    uint8_t prev_uid[16];
    char prev_filename[kInfoText + 1];
    uint8_t next_uid[16];
    char next_filename[kInfoText + 1];
    uint32_t timecode_scale;
    uint64_t duration;
    char title[kInfoText + 1];
    char muxing_app[kInfoText + 1];
    char writing_app[kInfoText + 1];
    uint64_t date_utc;
  } info;
  smkvd_cluster first;
  smkvd_elem cues_elem;
  smkvd_cue *cues;
  uint32_t cue_count, cue_capacity;
  smkvd_elem attachments, chapters;
  smkvd_elem tags_elem;
  smkvd_elem tag_elem, targets_elem;
  smkvd_simpletag simpletags[16];
  int32_t simpletag_count;
  smkvd_elem seekhead;
  smkvd_elem tracks_elem;
  smkvd_track tracks[32];
  int32_t track_entries;
  uint32_t cue_index;
  int32_t track_count;
  smkvds slots[SMKVD_MAX_TRACKS];
  uint8_t info_seen, cluster_known, tracks_parsed, cues_present, attachments_seen, chapters_seen,
      tags_seen, seekhead_parsed;
  uint64_t first_cue_cluster;
  uint8_t first_cue_read;
  uint8_t first_cue_found;  // the first cue point had a CueClusterPosition
  uint8_t cue_table_read;
  stags tags;
  uint8_t tags_filled;
};

// Element parsers: 0 or -1.
int parse_segmentinfo(smkvd *d, win_io *io, smkvd_elem *e);
int parse_track(smkvd *d, win_io *io, smkvd_elem *e);
int parse_tags(smkvd *d, win_io *io, smkvd_elem *e);
int parse_chapters(smkvd *d, win_io *io, smkvd_elem *e);
int parse_attachments(smkvd *d, win_io *io, smkvd_elem *e);
int parse_cues_first(smkvd *d, win_io *io, smkvd_elem *e);
int parse_cues(smkvd *d, win_io *io, smkvd_elem *e);
int parse_cluster(win_io *io, smkvd_cluster *c);
int parse_cluster_blockgroup(win_io *io, uint64_t *block, uint64_t *size, smkvd_cluster *c);
int smkvd_header_parse(smkvd *d);
void smkvd_fill_tags(smkvd *d);
void smkvd_media_info(smkvd *d, smkvds *slot);
int smkvd_get_searchidx(smkvd *d, int64_t time);
int get_strm_cluster_cnt(smkvds *s);
// CodecID comparison over the CodecID's own length (a leading part matches).
bool smkvd_codec_is(const char *codec_id, const char *literal);
// Passes over the lacing header after the flags byte; the bytes it took, or
// -1 when it is unreadable or runs past the block.
int smkvd_skip_lacing(win_io *io, uint8_t flags, uint64_t room);

#endif
