// MP4 track records: acceptance, validity, commit and the per-track info.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "mp4_internal.h"
#include "qorvcmn/scmn_mt.h"

namespace {
constexpr uint32_t kVide = MP4_FCC('v', 'i', 'd', 'e');
constexpr uint32_t kSoun = MP4_FCC('s', 'o', 'u', 'n');

bool in(uint32_t c, std::initializer_list<uint32_t> set) {
  for (uint32_t v : set) {
    if (v == c) return true;
  }
  return false;
}

// Rounds up to a multiple of 8: 10000 + 32768 + 30 bytes of config is 42798, which becomes 42800.
// Without a buffer size the result is 0.
int32_t max_frame(int32_t buffer_size, int32_t base, const smp4fd_sh *t) {
  if (buffer_size <= 0) return 0;
  int64_t n = int64_t{buffer_size} + base;
  if (t->config != nullptr) n += t->config_len;
  n = (n + 7) / 8 * 8;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// AudioSpecificConfig: object type, sampling frequency, channels.
void parse_asc(const smp4fd_sh *t, smp4fd_info_aud *a) {
  static const int32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
  static const int32_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};
  smp4fd_rdbuf b{};
  if (t->config == nullptr || smp4fd_rdbuf_meminit(&b, t->config_len, t->config) != 0) return;
  uint32_t v;
  if (sflvd_rdbuf_bits(&b.rb, 5, &v) == 0) {
    a->object_type = static_cast<int32_t>(v);
    // 31 is an escape: six more bits give the type, counted from 32.
    if (v == 31 && sflvd_rdbuf_bits(&b.rb, 6, &v) == 0)
      a->object_type = 32 + static_cast<int32_t>(v);
    if (sflvd_rdbuf_bits(&b.rb, 4, &v) == 0) {
      if (v == 15) {
        if (sflvd_rdbuf_bits(&b.rb, 24, &v) == 0) a->sample_rate = static_cast<int32_t>(v);
      } else {
        // Indexes 13 and 14 give 0, and mp4_sh_derive then takes the rate from the sample entry.
        // The bytes 12 10 (hex) read as type 2, index 4 for 44100, and 2 channels.
        a->sample_rate = v < 13 ? kRates[v] : 0;
      }
      if (sflvd_rdbuf_bits(&b.rb, 4, &v) == 0) {
        a->channels = v < 8 ? kChannels[v] : 1;
      }
    }
  }
  smp4fd_rdbuf_deinit(&b);
}
}  // namespace

// At most one video and one audio track are taken. 'url ' and 'alis' name data handlers; they pass
// so that h_hdlr does not drop a track over its second hdlr box, but mp4_sh_valid refuses them as
// a track type.
bool mp4_sh_can_append(const smp4fd *d, uint32_t h) {
  if (d->track_count >= 2) return false;
  if (h == kVide) return d->video_count == 0;
  if (h == kSoun) return d->audio_count == 0;
  return h == MP4_FCC('u', 'r', 'l', ' ') || h == MP4_FCC('a', 'l', 'i', 's');
}

// A track counts when all four sample tables were found with entries and its time values are
// positive. tbl_open would refuse an empty table, so such tracks are turned away before they are
// counted.
bool mp4_sh_valid(const smp4fd_sh *t) {
  return (t->chunk_offset_size == 4 || t->chunk_offset_size == 8) &&
         t->chunk_offset_size == t->stco.entry_size && t->stsc.offset > 0 && t->stco.offset > 0 &&
         t->stts.offset > 0 && t->stsz.offset > 0 && (t->handler == kSoun || t->handler == kVide) &&
         t->timescale > 0 && t->duration > 0 && !(t->sync_count != 0 && t->sync == nullptr) &&
         t->stsz.count != 0 && t->stsc.count != 0 && t->stts.count != 0 && t->stco.count != 0;
}

// Frees what the record owns but not the record itself; clearing it leaves nothing for a second
// call to free.
void mp4_sh_deinit(smp4fd_sh *t) {
  free(t->esds);
  free(t->config);
  free(t->sync);
  if (t->entries != nullptr) {
    for (int i = 0; i < t->entry_count; ++i) free(t->entries[i]);
  }
  free(t->entries);
  *t = smp4fd_sh{};
}

// Moves the pending record into d->tracks or discards it. The struct copy hands over the arrays,
// so afterwards just the shell is freed; in the other branch mp4_sh_deinit has released them
// first.
void mp4_sh_commit(smp4fd *d) {
  smp4fd_sh *t = d->pending;
  if (t == nullptr) return;
  d->pending = nullptr;
  if (mp4_sh_can_append(d, t->handler) && mp4_sh_valid(t)) {
    if (t->handler == kVide) {
      d->video_count++;
      if (t->esds != nullptr) {
        int oti = t->esds->object_type;
        t->codec = oti == 0x20   ? MP4_FCC('m', '4', 's', '2')
                   : oti == 0x21 ? MP4_FCC('a', 'v', 'c', '1')
                                 : MP4_FCC('r', 'a', 'w', ' ');
      }
    } else {
      d->audio_count++;
      if (t->esds != nullptr) {
        int oti = t->esds->object_type;
        // Object types not listed keep the codec of the sample entry. 0xFF is the value that makes
        // mp4_sh_derive read the decoder config.
        if (oti == 0x40 || (oti >= 0x66 && oti <= 0x68)) {
          t->codec = 0xFF;
        } else if (oti == 0x69 || oti == 0x6B) {
          t->codec = 0x55;
        } else if (oti == 0xE1) {
          t->codec = MP4_FCC('s', 'q', 'c', 'p');
        }
      }
    }
    t->index = d->track_count;
    d->tracks[d->track_count++] = *t;
  } else {
    mp4_sh_deinit(t);
  }
  free(t);
}

void mp4_sh_derive(smp4fd *d, smp4fd_sh *t) {
  t->seek = t->sync_present ? mp4_seek_stss : mp4_seek_nostss;
  const uint8_t *e = t->entries != nullptr && t->entry_count > 0 ? t->entries[0] : nullptr;
  uint32_t c = t->codec;
  if (t->handler == kVide) {
    if (!t->sync_present) {
      if (mp4_is_h264(c) || in(c, {MP4_FCC('h', '2', '6', '3'), MP4_FCC('s', '2', '6', '3'),
                                   MP4_FCC('m', '4', 's', '2'), MP4_FCC('m', 'p', '4', 'v')})) {
        d->seek = 1;
      } else if (!in(c, {0xFFu, 0x55u, MP4_FCC('m', 'p', '4', 'a'), MP4_FCC('s', 'a', 'w', 'b'),
                         MP4_FCC('s', 'a', 'm', 'r'), MP4_FCC('s', 'q', 'c', 'p')})) {
        d->seek = 0;
      }
    }
    t->seek_word = d->seek;
    smp4fd_info_vid &v = t->vid;
    v.track = t->index;
    v.codec = c;
    v.media_type = scmn_fcc2mt(c);
    v.max_frame = max_frame(t->buffer_size, 32768, t);
    v.sample_count = t->stsz.count;
    // Whole seconds: 300 samples over 10.5 s give 300 / 10 = 30, and a track under one second
    // gives 0.
    int64_t secs = t->duration / 10000000;
    v.fps = secs > 0 ? static_cast<int32_t>(v.sample_count / secs) : 0;
    v.has_sync = t->sync_count != 0 && t->sync != nullptr;
    if (e != nullptr) {
      v.width = static_cast<int32_t>(sreader_be16(e + 24));
      v.height = static_cast<int32_t>(sreader_be16(e + 26));
      v.depth = static_cast<int32_t>(sreader_be16(e + 74));
    }
    if (t->esds != nullptr) v.byte_rate = t->esds->avg_bitrate >> 3;
  } else {
    // Taken from d->seek as it stands now, so for an audio track the value depends on whether a
    // video track was derived before it.
    t->seek_word = d->seek;
    smp4fd_info_aud &a = t->aud;
    a.track = t->index;
    a.codec = c;
    a.media_type = scmn_fcc2mt(c);
    // The decoder config goes first; the sample entry below fills in channels and rate where it
    // left them at 0.
    if (c == 0xFF) parse_asc(t, &a);
    if (e != nullptr) {
      if (a.channels < 1) a.channels = static_cast<int32_t>(sreader_be16(e + 16));
      // The rate is 16.16 fixed point, so the shift keeps the whole hertz.
      if (a.sample_rate < 1) a.sample_rate = static_cast<int32_t>(sreader_be32(e + 24) >> 16);
      a.bits = static_cast<int32_t>(sreader_be16(e + 18));
    }
    a.max_frame = max_frame(t->buffer_size, 4096, t);
    a.key = 1;
    if (t->esds != nullptr) a.byte_rate = t->esds->avg_bitrate >> 3;
  }
}
