// What the container glue of every format shares: positioning a stream for
// the requested time, building the access unit, cover pictures and the AAC
// refinement of the details.
#ifndef STHMB_SRC_GLUE_CONTAINER_H
#define STHMB_SRC_GLUE_CONTAINER_H

#include <stdint.h>

#include "sthmb/sthmb_ctx.h"
#include "sthmb/sthmb_reader.h"

// A reader's stream entries as the glue drives them.
struct sthmb_glue_stream {
  void *stream;
  sreader_seek_fn seek;
  sreader_get_frm_fn get_frm;
  sreader_get_format_fn get_format;  // configuration put in front of the frame, or null
};

// A reader's stream entries and its delete, for the extract and close that
// the MP4 and Matroska glue share.
struct sthmb_glue_reader {
  sreader_open_fn open;
  sreader_close_fn close;
  void (*destroy)(void *reader);
  sreader_seek_fn seek;
  sreader_get_frm_fn get_frm;
  sreader_get_format_fn get_format;
};

// What goes in front of the frame in an access unit.
enum {
  STHMB_AU_CONFIG = 0,      // the stream's configuration bytes (get_format), if any
  STHMB_AU_FRAME = 1,       // nothing: the frame alone
  STHMB_AU_SZHDR = 2,       // sthmbcd_szhdr: width, height, frame length
  STHMB_AU_SZHDR_WMV8 = 3,  // width, height, the 4 format bytes, frame length
  STHMB_AU_VC1 = 4          // sthmb_vc1_slm from the format bytes, then the frame record
};

struct sthmb_glue_shape {
  int kind;
  int32_t width;  // the video entry's, for the size and VC-1 headers
  int32_t height;
  const uint8_t *format;  // codec format bytes (WMV8: exactly 4; VC-1: at least 4)
  int format_len;
  int slack;       // zero bytes behind the unit: 32, ASF 40
  int drop_empty;  // empty frames read and dropped before giving up (AVI 8)
};

extern "C" {
// A cover picture when the file has no video; else the video entry's stream,
// opened on first use, positioned for the request and read behind its
// configuration.
int sthmb_glue_extract(sthmb_ctx *ctx, const sthmb_glue_reader *r, const sthmb_req *req, bitb *au,
                       int64_t *actual);
// Closes every open stream, then deletes the reader.
void sthmb_glue_close(sthmb_ctx *ctx, const sthmb_glue_reader *r);
// Seeks for the request: with a usable index mode 1 for time -1 and mode 0
// otherwise; without one a rewind, and nothing for time -1. An automatic
// request whose mode 1 fails for any reason (no key frame after the current
// one, a stream without the operation, an index walked to its end) takes the
// stream's first frame instead, so that every clip gets a picture. 0 or -8.
int sthmb_glue_position(const sthmb_ctx *ctx, const sthmb_glue_stream *s, int64_t time,
                        int64_t *actual);
// The next frame behind the stream's configuration bytes, in a buffer of 32
// bytes more. 0, -2, -6, -7 or -8.
int sthmb_glue_read_au(const sthmb_glue_stream *s, int codec, bitb *au);
// The next frame in the given shape: -8 no frame (or still empty after the
// drops), -6 a header that cannot be built, -2 memory, -7 a short frame.
int sthmb_glue_read_shaped(const sthmb_glue_stream *s, int codec, const sthmb_glue_shape *shape,
                           bitb *au);
// The first steps of an open for every container: the reader, its seek word,
// the duration, tags and their pictures; no stream entries yet.
void sthmb_glue_begin(sthmb_ctx *ctx, sthmb_details *details, void *reader, int32_t seek,
                      int64_t duration, stags *tags);
// A video or audio entry for the reader's stream, appended while there is
// room (false when the entries are full).
bool sthmb_glue_add_video(sthmb_ctx *ctx, sthmb_details *details, int stream,
                          const sthmb_vstream &entry);
bool sthmb_glue_add_audio(sthmb_ctx *ctx, sthmb_details *details, int stream,
                          const sthmb_astream &entry);
// Picture entries from the reader's tags, at most four, up to the first one
// that cannot be identified.
void sthmb_glue_pictures(stags *tags, sthmb_details *details);
// A reader's get_format on the demuxer, as the configuration probes call it.
typedef int (*sthmb_glue_format_fn)(void *reader, int track, void *buf, int *len);
// The detail flags of a 102 or 104 track from its configuration bytes; 0 for
// other codecs or when they cannot be fetched.
uint32_t sthmb_glue_config_details(sthmb_glue_format_fn get, void *reader, int track, int codec);
// The detail flags of a 102 or 104 stream from its next frame, which is
// consumed; 0 for other codecs or when it cannot be read.
uint32_t sthmb_glue_frame_details(const sthmb_glue_stream *s, int codec);
// An AAC track's codec refined by its configuration (other codecs as given).
int sthmb_glue_config_audio(sthmb_glue_format_fn get, void *reader, int track, int codec);
// The detail flags of a 102 or 104 stream from its first frame (AVI and
// FLV): the stream is opened into the entry's slot, where it stays for
// extract, positioned after that frame. 0 for other codecs or on failure.
uint32_t sthmb_glue_first_frame_details(sthmb_ctx *ctx, int entry, int codec, sreader_open_fn open,
                                        sreader_get_frm_fn get_frm);
// A byte rate as bits per second, saturated.
int32_t sthmb_glue_bits(int32_t byte_rate);
// A cover picture as the access unit of a file without video.
int sthmb_glue_cover(const sthmb_ctx *ctx, int index, bitb *au);
// An AAC entry's codec from the object type of its AudioSpecificConfig.
int sthmb_glue_aac_codec(const uint8_t *config, int length);
// Frees an access unit the glue built; pictures belong to the reader.
void sthmb_glue_release(bitb *au);
}

#endif
