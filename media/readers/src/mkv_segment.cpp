// Matroska header parse: the EBML header, the Segment, its SeekHead with the
// Seek entries, the first cue point's Cluster, and the two scans of the
// Segment's children that find Info, Tracks, Tags, Cues and the first Cluster.
#include <string.h>

#include "mkv_walk.h"

namespace {
// at is where the element's ID starts and data is the first byte after its header. Seek entries
// without a position need the former, the parsers the latter.
void record(smkvd_elem *e, uint64_t at, uint64_t data, uint64_t size) {
  e->pos = at;
  e->data = data;
  e->size = static_cast<uint32_t>(size);
}

// The saved pair is a second copy that stays put while the working data and size move; seeking to
// time 0 and counting Clusters restore from it. Each caller tests cluster_known first, so the
// first Cluster found stays.
void take_cluster(smkvd *d, uint64_t at, uint64_t data, uint64_t size) {
  smkvd_cluster &c = d->first;
  c.pos = at;
  c.data = data;
  c.size = static_cast<uint32_t>(size);
  c.saved_data = data;
  c.saved_size = c.size;
  d->cluster_known = 1;
}

// Expects the handle at the very start of the file's EBML header. The recorded data and size also
// tell smkvd_header_parse where the next element begins.
int parse_ebml_header(smkvd *d, win_io *io) {
  uint32_t id;
  uint64_t size;
  if (mkv_read_header(io, true, &id, &size) != 0 || id != kIdEbml) return -1;
  d->ebml.data = io->pos;
  d->ebml.size = static_cast<uint32_t>(size);
  int rc = mkv_walk(io, d->ebml.data, d->ebml.size, false,
                    [&](uint32_t cid, uint64_t, uint64_t, uint64_t sz) {
                      uint64_t v;
                      // The numeric children only choose a destination and share the read below.
                      // The text child and unknown IDs return inside the switch, so the pointer is
                      // set whenever that read is reached.
                      uint32_t *dst = nullptr;
                      switch (cid) {
                        case 0x4286:
                          dst = &d->ebml.version;
                          break;
                        case 0x42F7:
                          dst = &d->ebml.read_version;
                          break;
                        case 0x42F2:
                          dst = &d->ebml.max_id_length;
                          break;
                        case 0x42F3:
                          dst = &d->ebml.max_size_length;
                          break;
                        case 0x4287:
                          dst = &d->ebml.doctype_version;
                          break;
                        case 0x4285:
                          dst = &d->ebml.doctype_read_version;
                          break;
                        case 0x4282:
                          // The field has 12 bytes, so at most 11 are text and the last is left
                          // for the terminator; "matroska" takes 8.
                          return mkv_read_text(io, sz, d->ebml.doctype, sizeof d->ebml.doctype - 1);
                        default:
                          return 0;
                      }
                      if (mkv_read_uint(io, sz, &v) != 0) return -1;
                      *dst = static_cast<uint32_t>(v);
                      return 0;
                    });
  return rc == 0 ? 0 : -1;
}

int parse_cuetrackpositions_first(smkvd *d, win_io *io, uint64_t data, uint64_t size) {
  int rc = mkv_walk(io, data, size, false, [&](uint32_t id, uint64_t, uint64_t, uint64_t sz) {
    if (id != kIdCueClusterPosition) return 0;
    if (mkv_read_uint(io, sz, &d->first_cue_cluster) != 0) return -1;
    d->first_cue_found = 1;
    // A result of 1 ends the walk early. The function thus returns 1 if a position was found and 0
    // if the children ran out without one.
    return 1;
  });
  return rc < 0 ? -1 : rc;
}

int parse_cuepoint_first(smkvd *d, win_io *io, uint64_t data, uint64_t size) {
  int rc = mkv_walk(io, data, size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
    if (id != kIdCueTrackPositions) return 0;
    // Stops after the first CueTrackPositions whether or not it held a cluster position;
    // first_cue_found tells the two cases apart.
    return parse_cuetrackpositions_first(d, io, at, sz) < 0 ? -1 : 1;
  });
  return rc < 0 ? -1 : rc;
}

// Follows one Seek entry of the SeekHead.
int parse_seekhead_seek(smkvd *d, win_io *io, uint64_t data, uint64_t size) {
  // Both start at 0, so a Seek entry without a position is treated the same as one whose position
  // is 0.
  uint64_t seek_id = 0, seek_pos = 0;
  int rc = mkv_walk(io, data, size, true, [&](uint32_t id, uint64_t, uint64_t, uint64_t sz) {
    if (id == kIdSeekId) {
      if (mkv_read_uint(io, sz, &seek_id) != 0) return -1;
      // Once a Cluster is known, an entry naming one has nothing to add. The 1 ends the walk and
      // is turned into success below.
      if (seek_id == kIdCluster && d->cluster_known) return 1;
    } else if (id == kIdSeekPosition) {
      if (mkv_read_uint(io, sz, &seek_pos) != 0) return -1;
    }
    return 0;
  });
  if (rc < 0) return -1;
  if (rc == 1) return 0;
  if (seek_pos == 0) {
    // No position: the base moves to the named element as it was recorded.
    const smkvd_elem *e = nullptr;
    switch (seek_id) {
      case kIdInfo:
        e = &d->info.elem;
        break;
      case kIdTags:
        e = &d->tags_elem;
        break;
      case kIdChapters:
        e = &d->chapters;
        break;
      case kIdAttachments:
        e = &d->attachments;
        break;
      case kIdTracks:
        e = &d->tracks_elem;
        break;
      case kIdCues:
        e = &d->cues_elem;
        break;
      case kIdCluster:
        d->segment_base = d->first.pos;
        return 0;
      default:
        return 0;
    }
    // From here on, later Seek entries and cue positions are counted from this element.
    d->segment_base = e->pos;
    return 0;
  }
  // With the base at 48 and a SeekPosition of 4000, the element is looked for at 4048. The sum
  // saturates, so a huge position cannot wrap back into the file.
  uint64_t at = mkv_add(d->segment_base, seek_pos);
  wio_seek(io, at);
  uint32_t id;
  uint64_t sz;
  // The element found must carry the ID the entry names. Otherwise the entry fails, and
  // parse_seekhead follows no further ones.
  if (mkv_read_header(io, true, &id, &sz) != 0 || id != seek_id) return -1;
  uint64_t el = io->pos;
  switch (id) {
    case kIdTracks:
      // A second parse would restart the track list in parse_track, so Tracks is taken only once.
      if (d->tracks_parsed) return 0;
      record(&d->tracks_elem, at, el, sz);
      if (parse_track(d, io, &d->tracks_elem) != 0) return -1;
      d->tracks_parsed = 1;
      return 0;
    case kIdTags:
      record(&d->tags_elem, at, el, sz);
      if (parse_tags(d, io, &d->tags_elem) != 0) return -1;
      d->tags_seen = 1;
      return 0;
    case kIdInfo:
      record(&d->info.elem, at, el, sz);
      if (parse_segmentinfo(d, io, &d->info.elem) != 0) return -1;
      d->info_seen = 1;
      return 0;
    case kIdChapters:
      record(&d->chapters, at, el, sz);
      if (parse_chapters(d, io, &d->chapters) != 0) return -1;
      d->chapters_seen = 1;
      return 0;
    case kIdAttachments:
      record(&d->attachments, at, el, sz);
      if (parse_attachments(d, io, &d->attachments) != 0) return -1;
      d->attachments_seen = 1;
      return 0;
    case kIdCues:
      record(&d->cues_elem, at, el, sz);
      // Only the place of the Cues is noted. cluster_from_cues may read the first cue point, and
      // the full table waits until a seek needs it.
      d->cues_present = 1;
      return 0;
    case kIdCluster:
      if (!d->cluster_known) take_cluster(d, at, el, sz);
      return 0;
    default:
      return 0;
  }
}

// One failed entry fails the SeekHead, but whatever earlier entries recorded, with their flags,
// remains.
int parse_seekhead(smkvd *d, win_io *io, smkvd_elem *e) {
  int rc =
      mkv_walk(io, e->data, e->size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        return id == kIdSeek ? parse_seekhead_seek(d, io, at, sz) : 0;
      });
  return rc == 0 ? 0 : -1;
}

// The first Cluster from the first cue point, after a SeekHead: 0, or -1
// when the position holds no Cluster.
int cluster_from_cues(smkvd *d, win_io *io) {
  if (!d->cues_present || d->cluster_known) return 0;
  if (!d->first_cue_read && parse_cues_first(d, io, &d->cues_elem) != 0) return -1;
  // Cues without a cluster position (an empty table) name no Cluster: the
  // scan goes on to meet the first one.
  if (!d->first_cue_found) return 0;
  uint64_t at = mkv_add(d->segment_base, d->first_cue_cluster);
  wio_seek(io, at);
  uint32_t id;
  uint64_t sz;
  if (mkv_read_header(io, true, &id, &sz) != 0 || id != kIdCluster) return -1;
  take_cluster(d, at, io->pos, sz);
  return 0;
}

// Answers of segment_child to scan: go on to the next sibling, stop with success, or give up on an
// element that failed to parse.
enum { kGoOn = 0, kEnd = 1, kFail = -1 };

// One child of the Segment in either scan. The second scan takes Info,
// SeekHead, Tracks, Cues and the first Cluster only when not yet seen.
int segment_child(smkvd *d, win_io *io, bool second, uint32_t id, uint64_t at, uint64_t data,
                  uint64_t size) {
  switch (id) {
    case kIdInfo:
      if (second && d->info_seen) return kGoOn;
      d->info_seen = 1;
      record(&d->info.elem, at, data, size);
      return parse_segmentinfo(d, io, &d->info.elem) == 0 ? kGoOn : kFail;
    case kIdSeekHead:
      if (second && d->seekhead_parsed) return kGoOn;
      record(&d->seekhead, at, data, size);
      // Must be set before the entries are followed, as parse_seekhead_seek adds their positions
      // to this base.
      d->segment_base = at;
      // A broken SeekHead is not an error. It ends the first scan with success, so that
      // smkvd_header_parse can decide on a second; the second scan just steps over it.
      if (parse_seekhead(d, io, &d->seekhead) != 0) return second ? kGoOn : kEnd;
      d->seekhead_parsed = 1;
      if (cluster_from_cues(d, io) != 0) return kFail;
      // The first scan may stop once Tracks is parsed, unless there are Cues but still no Cluster;
      // then it goes on to look for one. The second scan instead needs a Cluster or Cues before it
      // stops.
      if (!second) return d->tracks_parsed && (d->cluster_known || !d->cues_present) ? kEnd : kGoOn;
      return d->tracks_parsed && (d->cluster_known || d->cues_present) ? kEnd : kGoOn;
    case kIdTags:
      d->tags_seen = 1;
      record(&d->tags_elem, at, data, size);
      return parse_tags(d, io, &d->tags_elem) == 0 ? kGoOn : kFail;
    case kIdChapters:
      d->chapters_seen = 1;
      record(&d->chapters, at, data, size);
      return parse_chapters(d, io, &d->chapters) == 0 ? kGoOn : kFail;
    case kIdAttachments:
      d->attachments_seen = 1;
      record(&d->attachments, at, data, size);
      return parse_attachments(d, io, &d->attachments) == 0 ? kGoOn : kFail;
    case kIdTracks:
      // Applies to both scans: Tracks reached through the SeekHead is not parsed again when the
      // scan meets it in place.
      if (d->tracks_parsed) return kGoOn;
      record(&d->tracks_elem, at, data, size);
      if (parse_track(d, io, &d->tracks_elem) != 0) return kFail;
      d->tracks_parsed = 1;
      if (second) return d->seekhead_parsed ? kEnd : kGoOn;
      return d->seekhead_parsed && (d->cluster_known || !d->cues_present) ? kEnd : kGoOn;
    case kIdCues:
      if (second && d->cues_present) return kGoOn;
      record(&d->cues_elem, at, data, size);
      d->cues_present = 1;
      return kGoOn;
    case kIdCluster:
      // The Cluster is only recorded, not entered, and the scan moves on to the sibling after it.
      if (!d->cluster_known) take_cluster(d, at, data, size);
      return kGoOn;
    default:
      return kGoOn;
  }
}

// Walks the Segment's children. The first scan fails on a failed element
// parse; the second ends there and still succeeds.
int scan(smkvd *d, win_io *io, bool second) {
  // A Segment of unknown size, coded in 8 bytes with all value bits set, reads as
  // 72057594037927935. The end then lies far past the file, and the walk stops at the first header
  // that cannot be read.
  uint64_t end = mkv_add(d->segment_data, d->segment_size);
  uint64_t pos = d->segment_data;
  while (pos < end) {
    wio_seek(io, pos);
    uint32_t id;
    uint64_t size;
    // A header that cannot be read ends the walk: a file cut short, or one
    // written to a pipe whose sizes were never filled in.
    if (mkv_read_header(io, !second, &id, &size) != 0) return 0;
    uint64_t data = io->pos;
    int rc = segment_child(d, io, second, id, pos, data, size);
    if (rc == kFail) return second ? 0 : -1;
    if (rc == kEnd) return 0;
    // Computed from the child's own header, not from the handle, which the parsers and followed
    // Seek entries may have left anywhere in the file.
    pos = mkv_add(data, size);
  }
  return 0;
}
}  // namespace

// Looks at the first CuePoint only. first_cue_read is set even for a table without one, so the
// work is not repeated; whether a position was found is in first_cue_found.
int parse_cues_first(smkvd *d, win_io *io, smkvd_elem *e) {
  int rc =
      mkv_walk(io, e->data, e->size, true, [&](uint32_t id, uint64_t, uint64_t at, uint64_t sz) {
        if (id != kIdCuePoint) return 0;
        return parse_cuepoint_first(d, io, at, sz) < 0 ? -1 : 1;
      });
  if (rc < 0) return -1;
  d->first_cue_read = 1;
  return 0;
}

int smkvd_header_parse(smkvd *d) {
  static_assert(sizeof(win_io) < 4096, "the parse handle's state lives on the stack");
  win_io io;
  void *h = wio_open(&io, &d->ops, &d->file_size);
  if (h == nullptr) return -1;
  // Stays -1 when the EBML header is bad or no Segment follows it. Both cases still reach the
  // close at the end, which any new exit after the open must do as well.
  int rc = -1;
  uint32_t id;
  uint64_t size;
  if (parse_ebml_header(d, &io) == 0) {
    // Goes to the end of the EBML header by its recorded size, since walking its children may
    // leave the handle elsewhere.
    wio_seek(&io, d->ebml.data + d->ebml.size);
    if (mkv_read_header(&io, true, &id, &size) == 0 && id == kIdSegment) {
      d->segment_data = io.pos;
      d->segment_size = size;
      // Positions are relative to the Segment's data; a SeekHead, first in
      // common files, moves the base to itself.
      d->segment_base = d->segment_data;
      rc = scan(d, &io, false);
      // Runs only when the first scan succeeded but met neither a Cluster nor Cues, for instance
      // after a broken SeekHead ended it. It starts again at the Segment's first child, and the
      // flags already set keep it from redoing Info and Tracks.
      if (rc == 0 && !d->cluster_known && !d->cues_present) rc = scan(d, &io, true);
    }
  }
  d->ops.close(h);
  return rc;
}
