// The life of the scanning audio readers (MPEG audio, AAC, FLAC, AMR): one
// create that allocates, tags, opens the buffered file access and runs the
// reader's own parse, one release; and the index-driven seek and index
// growth that the MPEG audio and AAC readers share.
#ifndef SREADERS_AUDIO_READER_H
#define SREADERS_AUDIO_READER_H

#include "audio_internal.h"
#include "mem.h"
#include "sthmb/sthmb_tag.h"

// Frees the index, the file access (closing its handle) and the tags.
void sreader_base_free(sreader_base *b);

// Releases a reader: what `extra` frees of its own, then the shared parts.
template <typename R, typename Extra>
void sreader_release(R *d, Extra extra) {
  extra(d);
  sreader_base_free(&d->b);
  sthmb_tag_set(d, 0, nullptr);
  sthmb_free(d);
}

// Allocates and tags the reader, creates its file access and runs parse(d);
// on failure releases everything and reports the code through err.
template <typename R, typename I, typename Parse, typename Extra>
R *sreader_new(const mfal_ops *ops, I *info, int *err, uint32_t tag, int nomem,
               int (*fal_create)(fal *, const mfal_ops *, int32_t), int32_t min_peek, Parse parse,
               Extra extra) {
  if (info != nullptr) *info = I{};
  auto *d = static_cast<R *>(sthmb_calloc(sizeof(R)));
  int code = nomem;
  if (d != nullptr) {
    sthmb_tag_set(d, tag, d);
    code = fal_create(&d->b.io, ops, min_peek);
    if (code == 0) code = parse(d);
  }
  if (code != 0) {
    if (d != nullptr) sreader_release(d, extra);
    if (err != nullptr) *err = code;
    return nullptr;
  }
  if (err != nullptr) *err = 0;
  return d;
}

// Hands out the frame found at the read position: `skip` header bytes, then
// `payload` bytes lasting `duration`. buf null: only size and times; a
// buffer smaller than the payload: too_small, nothing consumed. The index
// grows as sreader_note_frame says.
int sreader_deliver(sreader_base *b, void *buf, int bufsize, int32_t skip, int32_t payload,
                    int64_t duration, int too_small, int *size, int64_t *t_start, int64_t *t_end);

// After a frame starting at t0 was handed out: an index entry (current time,
// position) when t0 has reached the next index time and the position is
// not an estimate.
void sreader_note_frame(sreader_base *b, int64_t t0);

// Seek by the index, or beyond it by estimate: position = first + t x size /
// duration, then search(reader) must find a frame there (its result other
// than 0 is returned). Without a duration a seek beyond the index goes to
// first. *reached receives the time that the next frame gets.
int sreader_time_seek(sreader_base *b, int64_t t, int64_t first, int64_t size, int64_t duration,
                      int (*search)(void *reader), void *reader, int64_t *reached);

#endif
