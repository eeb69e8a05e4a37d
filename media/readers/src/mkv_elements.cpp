// Matroska element parsers: Info, Tracks with their TrackEntry, Video, Audio
// and ContentEncodings children, Tags down to SimpleTag, Chapters and
// Attachments. Each walks its children and keeps what the reader uses.
#include <stdlib.h>
#include <string.h>

#include "mkv_walk.h"

namespace {
// Size from which the Audio, Info and Tracks walks refuse a child and fail: 2147483648, one more
// than the largest signed 32-bit integer. Any size below it also fits the 32-bit size fields
// without loss.
constexpr uint64_t kBig = uint64_t{1} << 31;

// Keeps the low 32 bits of an element that mkv_read_uint may return with up to 64. On a failed
// read *out is left as it was.
int uint32_of(win_io *io, uint64_t size, uint32_t *out) {
  uint64_t v;
  if (mkv_read_uint(io, size, &v) != 0) return -1;
  *out = static_cast<uint32_t>(v);
  return 0;
}

// As uint32_of, but keeps the low 8 bits; used for the track type and the flags.
int uint8_of(win_io *io, uint64_t size, uint8_t *out) {
  uint64_t v;
  if (mkv_read_uint(io, size, &v) != 0) return -1;
  *out = static_cast<uint8_t>(v);
  return 0;
}

// Copies the raw bytes in file order, at most 16. A shorter element fills only the leading bytes
// of out and leaves the others as they were.
int uid_of(win_io *io, uint64_t size, uint8_t out[16]) {
  return wio_read(io, out, size < 16 ? size : 16);
}

// Walks the children of a container whose contents are not kept.
int walk_nothing(win_io *io, uint64_t data, uint64_t size) {
  // The callback accepts each child, so a failure returned from here comes from the walk itself.
  return mkv_walk(io, data, size, false, [](uint32_t, uint64_t, uint64_t, uint64_t) { return 0; });
}

// The caller must set video_data and video_size first, since the walk takes its range from the
// track. Fields whose element is absent stay 0 from the reset in parse_track_entry.
int parse_video(smkvd_track *t, win_io *io) {
  struct field {
    uint32_t id;
    uint32_t smkvd_track::*dst;
  };
  // Maps each element ID to the track member it fills. Every row goes through uint32_of, so a
  // member added here has to be a uint32_t.
  static const field kFields[] = {
      {0xB0, &smkvd_track::width},           {0xBA, &smkvd_track::height},
      {0x54AA, &smkvd_track::crop_bottom},   {0x54BB, &smkvd_track::crop_top},
      {0x54CC, &smkvd_track::crop_left},     {0x54DD, &smkvd_track::crop_right},
      {0x54B0, &smkvd_track::display_width}, {0x54BA, &smkvd_track::display_height},
      {0x54B2, &smkvd_track::display_unit}};
  return mkv_walk(io, t->video_data, t->video_size, false,
                  [&](uint32_t id, uint64_t, uint64_t, uint64_t size) {
                    for (const field &f : kFields) {
                      if (f.id == id) return uint32_of(io, size, &(t->*f.dst));
                    }
                    return 0;
                  });
}

// Reads its range from audio_data and audio_size, which the caller must have set. Without a 0xB5
// child the sampling frequency stays 0; only the channel count gets a default here.
int parse_audio(smkvd_track *t, win_io *io) {
  t->channels = 1;  // Matroska's value when the element is left out
  return mkv_walk(io, t->audio_data, t->audio_size, true,
                  [&](uint32_t id, uint64_t, uint64_t, uint64_t size) {
                    if (size >= kBig) return -1;
                    double v;
                    bool ok;
                    switch (id) {
                      case 0xB5:
                        if (mkv_read_float(io, size, &v, &ok) != 0) return -1;
                        // ok is false when the size is neither 4 nor 8. The fields then keep their
                        // values and the walk goes on, as this is not a read error.
                        if (ok) {
                          t->sampling_frequency = mkv_i32_of_double(v);
                          // The output rate follows the sampling rate until a later 0x78B5 child
                          // replaces it: a track with only 0xB5 at 44100.0 ends with 44100 in both
                          // fields.
                          t->output_sampling_frequency = t->sampling_frequency;
                        }
                        return 0;
                      case 0x78B5:
                        if (size < 4) return 0;
                        wio_seek(io, io->pos + (size - 4));
                        if (mkv_read_float(io, 4, &v, &ok) != 0) return -1;
                        t->output_sampling_frequency = mkv_i32_of_double(v);
                        return 0;
                      case 0x9F:
                        return uint32_of(io, size, &t->channels);
                      case 0x6264:
                        return uint32_of(io, size, &t->bit_depth);
                      default:
                        return 0;
                    }
                  });
}

// Fills one slot of d->tracks from scratch. The slot must be zeroed or hold an earlier parse,
// because its codec_private pointer is freed before anything else.
int parse_track_entry(smkvd *d, smkvd_track *t, win_io *io, uint64_t data, uint64_t size) {
  // Must come before the reset, which would wipe the only pointer to the old buffer. Freeing a
  // null pointer does nothing.
  free(t->codec_private);
  *t = smkvd_track{};
  t->data = data;
  t->size = static_cast<uint32_t>(size);
  // Upper bound for CodecPrivate data: the end of the entry, or the end of the file if that comes
  // first. The sum saturates, so a huge size cannot wrap to a small end. With an unknown file
  // size, UINT64_MAX, the entry's own end stands.
  uint64_t end = mkv_add(data, size);
  if (end > d->file_size) end = d->file_size;
  return mkv_walk(io, data, size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
    uint64_t v;
    switch (id) {
      case 0xD7:
        return uint32_of(io, sz, &t->number);
      case 0x73C5:
        if (mkv_read_uint(io, sz, &v) != 0) return -1;
        t->uid = v & 0xFFFFFFFFu;
        return 0;
      case 0x83:
        return uint8_of(io, sz, &t->type);
      case 0xB9:
        return uint8_of(io, sz, &t->enabled);
      case 0x88:
        return uint8_of(io, sz, &t->deflt);
      case 0x55AA:
        return uint8_of(io, sz, &t->forced);
      case 0x9C:
        return uint8_of(io, sz, &t->lacing);
      case 0x6DE7:
        return uint32_of(io, sz, &t->min_cache);
      case 0x6DF8:
        return uint32_of(io, sz, &t->max_cache);
      case 0x23E383:
        return uint32_of(io, sz, &t->default_duration);
      case 0x23314F: {
        if (sz < 4) return 0;
        wio_seek(io, at + (sz - 4));
        double f;
        bool ok;
        if (mkv_read_float(io, 4, &f, &ok) != 0) return -1;
        uint64_t u = mkv_u64_of_double(f);
        // The factor is kept as a whole number within 32 bits: 2.75 becomes 2, 5e9 becomes
        // 4294967295, and negative or NaN input has already become 0 in mkv_u64_of_double.
        t->track_timecode_scale = u > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(u);
        return 0;
      }
      case 0x55EE:
        return uint32_of(io, sz, &t->max_block_addition);
      case 0x536E:
        // The text arrays have kTrackText + 1 bytes because mkv_read_text writes the terminator
        // after the text. A 300-byte name keeps its first 255 bytes and gets its zero at index
        // 255.
        return mkv_read_text(io, sz, t->name, kTrackText);
      case 0x22B59C:
        return mkv_read_text(io, sz, t->language, kTrackText);
      case 0x86:
        return mkv_read_text(io, sz, t->codec_id, kTrackText);
      case 0x258688:
        return mkv_read_text(io, sz, t->codec_name, kTrackText);
      case 0x63A2: {
        // Held only up to the end of the entry and of the file, so a lying
        // size never asks for more memory than the file could fill.
        free(t->codec_private);
        // Cleared before the early returns below, so that neither an empty element nor a failure
        // leaves a freed pointer for the next parse of this slot to free again. If the element is
        // repeated, the last one counts.
        t->codec_private = nullptr;
        t->codec_private_len = 0;
        // With an entry ending at 1500, an element at 1400 that claims 4000 bytes gets 100. Data
        // starting at or past the end gets 0 and no buffer.
        uint64_t n = at < end ? end - at : 0;
        if (sz < n) n = sz;
        if (n == 0) return 0;
        auto *p = static_cast<uint8_t *>(malloc(static_cast<size_t>(n)));
        if (p == nullptr) return -1;
        if (wio_read(io, p, n) != 0) {
          free(p);
          return -1;
        }
        // The track takes ownership only after a complete read; until then the failure path above
        // frees the buffer.
        t->codec_private = p;
        t->codec_private_len = static_cast<uint32_t>(n);
        return 0;
      }
      case 0x7446:
        return uint32_of(io, sz, &t->attachment_link);
      case 0x6FAB:
        return uint32_of(io, sz, &t->overlay);
      case 0xE0:
        // Position and size go into the track first, because parse_video walks the range stored
        // there.
        t->video_data = at;
        t->video_size = sz;
        return parse_video(t, io);
      case 0xE1:
        t->audio_data = at;
        t->audio_size = static_cast<uint32_t>(sz);
        return parse_audio(t, io);
      case 0x6D80:
        t->encodings_data = at;
        t->encodings_size = static_cast<uint32_t>(sz);
        // Only the position and size of this element are kept, but a failed walk over its children
        // still fails the track entry.
        return walk_nothing(io, at, sz);
      default:
        return 0;
    }
  });
}

// The record is cleared first, so a child that is absent leaves an empty string. In particular, a
// SimpleTag without a name matches none of the names in fills_a_field.
int parse_tag_simpletag(win_io *io, uint64_t data, uint64_t size, smkvd_simpletag *st) {
  *st = smkvd_simpletag{};
  st->data = data;
  st->size = static_cast<uint32_t>(size);
  return mkv_walk(io, data, size, false, [&](uint32_t id, uint64_t, uint64_t, uint64_t sz) {
    switch (id) {
      case 0x45A3:
        return mkv_read_text(io, sz, st->name, kTrackText);
      case 0x447A:
        return mkv_read_text(io, sz, st->language, kTrackText);
      case 0x4487:
        return mkv_read_text(io, sz, st->string, kTrackText);
      default:
        return 0;
    }
  });
}

// The names whose values fill a field of the tags record; only those are kept.
bool fills_a_field(const char *name) {
  static const char *const kNames[] = {"TITLE", "ARTIST",  "BAND",       "ALBUM",
                                       "GENRE", "COMMENT", "DESCRIPTION"};
  for (const char *n : kNames) {
    // Whole, case-sensitive match: "TITLE" passes, "Title" does not.
    if (strcmp(name, n) == 0) return true;
  }
  return false;
}

// tag_elem and targets_elem describe the Tag parsed last, as each one overwrites them. The kept
// SimpleTags instead accumulate over all Tag elements.
int parse_tag(smkvd *d, win_io *io, uint64_t data, uint64_t size) {
  d->tag_elem.data = data;
  d->tag_elem.size = static_cast<uint32_t>(size);
  return mkv_walk(io, data, size, false, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
    if (id == kIdTargets) {
      d->targets_elem.data = at;
      d->targets_elem.size = static_cast<uint32_t>(sz);
      return walk_nothing(io, at, sz);
    }
    if (id != kIdSimpleTag) return 0;
    // Parsed into a local first, so that a name that is not wanted uses up no slot in
    // d->simpletags.
    smkvd_simpletag st;
    if (parse_tag_simpletag(io, at, sz, &st) != 0) return -1;
    // Once kMaxSimpleTags entries are held, further ones are still parsed but dropped without an
    // error.
    if (fills_a_field(st.name) && d->simpletag_count < kMaxSimpleTags) {
      d->simpletags[d->simpletag_count++] = st;
    }
    return 0;
  });
}
}  // namespace

// Writes into d->info in place, without clearing it, so fields whose elements are absent keep
// their earlier contents.
int parse_segmentinfo(smkvd *d, win_io *io, smkvd_elem *e) {
  auto &in = d->info;
  int rc = mkv_walk(io, e->data, e->size, true, [&](uint32_t id, uint64_t, uint64_t, uint64_t sz) {
    if (sz >= kBig) return -1;
    uint64_t v;
    switch (id) {
      case 0x2AD7B1:
        if (mkv_read_uint(io, sz, &v) != 0) return -1;
        in.timecode_scale = static_cast<uint32_t>(v);
        return 0;
      case 0x4489: {
        double f;
        bool ok;
        if (mkv_read_float(io, sz, &f, &ok) != 0) return -1;
        if (ok) {
          in.duration = mkv_u64_of_double(f);
          // A Duration that was read never ends as 0: 0.4 is cut to 0 and then raised to 1, and so
          // are negative and NaN values.
          if (in.duration == 0) in.duration = 1;
        }
        return 0;
      }
      case 0x4461:
        return mkv_read_uint(io, sz, &in.date_utc);
      case 0x7BA9:
        return mkv_read_text(io, sz, in.title, kInfoText);
      case 0x4D80:
        return mkv_read_text(io, sz, in.muxing_app, kInfoText);
      case 0x5741:
        return mkv_read_text(io, sz, in.writing_app, kInfoText);
      case 0x7384:
        return mkv_read_text(io, sz, in.segment_filename, kInfoText);
      case 0x3C83AB:
        return mkv_read_text(io, sz, in.prev_filename, kInfoText);
      case 0x3E83BB:
        return mkv_read_text(io, sz, in.next_filename, kInfoText - 1);
      case 0x73A4:
        return uid_of(io, sz, in.segment_uid);
      case 0x3CB923:
        return uid_of(io, sz, in.prev_uid);
      case 0x3EB923:
        return uid_of(io, sz, in.next_uid);
      default:
        return 0;
    }
  });
  // Matroska's default of 1000000 nanoseconds, one millisecond per tick, applied when the element
  // is absent or holds 0. It is set even after a failed walk.
  if (in.timecode_scale == 0) in.timecode_scale = 1000000;
  return rc == 0 ? 0 : -1;
}

// Starts again from slot 0 on each call. Buffers from an earlier parse are released one by one as
// parse_track_entry reuses their slots.
int parse_track(smkvd *d, win_io *io, smkvd_elem *e) {
  d->track_entries = 0;
  d->track_count = 0;
  int rc =
      mkv_walk(io, e->data, e->size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        if (sz >= kBig) return -1;
        if (id != kIdTrackEntry) return 0;
        // Tested before the slot is addressed. One entry too many fails the whole element instead
        // of being dropped.
        if (d->track_entries >= SMKVD_MAX_TRACKS) return -1;
        if (parse_track_entry(d, &d->tracks[d->track_entries], io, at, sz) != 0) return -1;
        // Counted only after the entry parsed without error, so a failed entry is not included in
        // either counter.
        d->track_count = ++d->track_entries;
        return 0;
      });
  return rc == 0 ? 0 : -1;
}

int parse_tags(smkvd *d, win_io *io, smkvd_elem *e) {
  int rc =
      mkv_walk(io, e->data, e->size, false, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        return id == kIdTag ? parse_tag(d, io, at, sz) : 0;
      });
  return rc == 0 ? 0 : -1;
}

// Nothing is kept from Chapters; the result only tells whether the children could be walked. The
// unused demuxer parameter keeps the signature shared by the element parsers.
int parse_chapters(smkvd *, win_io *io, smkvd_elem *e) {
  return walk_nothing(io, e->data, e->size) == 0 ? 0 : -1;
}

int parse_attachments(smkvd *, win_io *io, smkvd_elem *e) {
  return walk_nothing(io, e->data, e->size) == 0 ? 0 : -1;
}
