// AVI streams: open with the choice of index strategy, chunk delivery with
// pad bytes and the frame clock, seeking by time and by key frame, close.
#include "avi_internal.h"

namespace {
// self must point back at the object, so a bytewise copy is rejected even though its tag matches.
savid *checked(savid *d) {
  return d != nullptr && d->tag == SAVID_TAG && d->self == d ? d : nullptr;
}
savids *checked(savids *s) {
  return s != nullptr && s->tag == SAVIDS_TAG && s->self == s ? s : nullptr;
}

// Mode 1: no index; otherwise OpenDML when every stream has a super index,
// else the legacy index as the mode asks; a failing constructor leaves the
// scan.
int build_strategy(savids *s) {
  savid *d = s->owner;
  int rc = -1;
  if (d->mode != SAVID_MODE_NOIDX) {
    // If the OpenDML constructor fails, the legacy index is not tried; the scan takes over
    // directly.
    if (d->all_indx) {
      rc = savid_odml_ctor(&s->ix, s);
    } else if (d->idx1_pos != 0) {
      rc = d->mode == SAVID_MODE_IDX1 ? savid_idx1_ctor(&s->ix, s)
                                      : savid_idx1seekonly_ctor(&s->ix, s);
    }
  }
  if (rc != 0) rc = savid_noidx_ctor(&s->ix, s, &d->movi);
  return rc;
}

void drop_strategy(savids *s) {
  // ops is set as the last step of construction, so without it there is just the base part to
  // release.
  if (s->ix.ops != nullptr && s->ix.ops->dtor != nullptr) {
    s->ix.ops->dtor(&s->ix, s);
  } else {
    savid_indx_base_dtor(&s->ix, s->ops);
  }
}

// The next chunk of the stream from the strategy, or the scan behind the
// legacy and OpenDML indexes.
bool fetch(savids *s) {
  savid_indx_base *b = &s->ix;
  if (b->ops->next(b, s, &s->chunk) == 0) return true;
  // The other kinds already scan in next(), so their failure is final for this call.
  if (b->kind != SAVID_IX_IDX1 && b->kind != SAVID_IX_ODML) return false;
  return savid_noidx_next_frame(b, s, &s->chunk) == 0;
}
}  // namespace

extern "C" {

savids *savids_open(savid *d, int i, int *err) {
  // Bad arguments return before *err is written; the later outcomes do set it.
  if (checked(d) == nullptr || i < 0 || i >= d->count) return nullptr;
  savids *s = d->streams[i];
  int e = 0;
  if (s->open) {
    e = SAVID_ERR_STREAM;
  } else {
    savid_frmtime_set(&s->clock, nullptr);
    // clock times the delivered chunks, while clock2 is the template strategies copy their own
    // clock from, so it must be reset before build_strategy runs.
    savid_frmtime_set(&s->clock2, nullptr);
    s->tag = SAVIDS_TAG;
    s->self = s;
    s->owner = d;
    s->ops = &d->ops;
    s->fetch = 1;
    s->h = d->ops.open(&d->ops, 2);
    if (s->h == nullptr) {
      e = SAVID_ERR_IO;
    } else if (build_strategy(s) != 0) {
      e = SAVID_ERR_STREAM;
    } else {
      s->ix.stream_duration = s->duration;
      // attach puts the handle at the first data, so it has to succeed before any chunk is
      // fetched.
      if (s->ix.ops->attach(&s->ix, s) != 0) {
        e = SAVID_ERR_IO;
      } else {
        int64_t t = 0;
        // A strategy can raise the file's duration but not lower it.
        if (s->ix.ops->duration != nullptr && s->ix.ops->duration(&s->ix, s, &t) == 0 &&
            t > d->info.duration) {
          d->info.duration = t;
        }
        s->open = 1;
      }
    }
    if (!s->open && s->h != nullptr) {
      // The strategy goes before the handle, as its destructor is still given the stream.
      drop_strategy(s);
      d->ops.close(s->h);
      s->h = nullptr;
    }
  }
  if (err != nullptr) *err = e;
  return e == 0 ? s : nullptr;
}

// Tag and self stay set, so a closed stream still passes checked() and the calls below answer
// SAVID_ERR_STREAM until it is opened again.
void savids_close(savids *s) {
  if (checked(s) == nullptr || !s->open) return;
  drop_strategy(s);
  s->ops->close(s->h);
  s->h = nullptr;
  s->open = 0;
}

int savids_get_frm(savids *s, void *buf, int bufsize, int *size, int64_t *t_start, int64_t *t_end) {
  if (checked(s) == nullptr) return SAVID_ERR_HANDLE;
  if (!s->open) return SAVID_ERR_STREAM;
  if (s->fetch) {
    // A cleared flag means s->chunk is pending with the handle at its body; a failed fetch sets it
    // again so that the next call retries.
    s->fetch = 0;
    if (!fetch(s)) {
      s->fetch = 1;
      return SAVID_END;
    }
  }
  // A null buf peeks: the chunk stays pending and the next call with a buffer delivers it. Times
  // are reported as 0 because the clock has not moved yet.
  if (buf == nullptr) {
    if (size != nullptr)
      *size = static_cast<int>(s->chunk.size > INT32_MAX ? INT32_MAX : s->chunk.size);
    if (t_start != nullptr) *t_start = 0;
    if (t_end != nullptr) *t_end = 0;
    return 0;
  }
  // From here on the chunk is used up, even if the buffer proves too small: its body is skipped
  // and the clock still advances. Peek first to learn the size.
  s->fetch = 1;
  int rc = 0;
  uint32_t n = s->chunk.size;
  if (n != 0) {
    int64_t at = 0;
    if (!avi_tell(s->ops, s->h, &at)) return SAVID_ERR_IO;
    int64_t part = int64_t{n} + (n & 1);
    // The pad byte may be absent at the end of a list, so the step is cut there. For n = 5 part is
    // 6; a full read leaves rest = 1, a refused buffer leaves all 6 to skip.
    if (s->ix.node != nullptr && at + part > s->ix.node->end) part = s->ix.node->end - at;
    if (part < 0) part = 0;
    int64_t rest = part;
    if (bufsize < 0 || static_cast<uint32_t>(bufsize) < n) {
      rc = SAVID_ERR_BUFFER;
    } else {
      if (n > INT32_MAX || s->ops->read(s->h, buf, static_cast<int>(n)) != static_cast<int>(n)) {
        return SAVID_END;
      }
      rest = part - n;
    }
    if (rest > 0 && !avi_skip(s->ops, s->h, rest)) return SAVID_END;
  }
  // Runs for empty chunks too, so they pass through the clock like any other.
  savid_frmtime_upd(&s->clock, 1, n, t_start, t_end);
  if (size != nullptr) *size = static_cast<int>(n > INT32_MAX ? INT32_MAX : n);
  return rc;
}

int savids_seek(savids *s, const int64_t *time_in, int64_t *time_out, int mode) {
  if (checked(s) == nullptr) return SAVID_ERR_HANDLE;
  if (!s->open) return SAVID_ERR_STREAM;
  // Drops a peeked chunk, even if the seek then fails.
  s->fetch = 1;
  savid_indx_base *b = &s->ix;
  int64_t reached = 0;
  int rc;
  if (mode == 0) {
    if (time_in == nullptr) return SAVID_ERR_HANDLE;
    // Time 0 is a rewind through attach, so it works without a key-frame table or an index.
    if (*time_in == 0) {
      if (b->ops->attach(b, s) != 0) return SAVID_ERR_STREAM;
      savid_frmtime_set(&s->clock, nullptr);
      if (time_out != nullptr) *time_out = 0;
      return 0;
    }
    rc = b->ops->seek_time(b, s, *time_in, &reached);
  } else if (mode == 1 || mode == 2) {
    auto op = mode == 1 ? b->ops->seek_next : b->ops->seek_prev;
    if (op == nullptr) return SAVID_ERR_MODE;
    int64_t target;
    if (time_in != nullptr) {
      target = *time_in;
    } else {
      if (!s->clock.frame_based) return SAVID_ERR_HANDLE;
      // Without a given time the target lies one frame past the clock's next time, in both
      // directions: next = 4000000 with frames of 400000 gives 4400000. This needs a frame-based
      // clock.
      target = s->clock.next + savid_frmtime_to_time(&s->clock, 1);
    }
    rc = op(b, s, target, &reached);
  } else {
    return SAVID_ERR_STREAM;
  }
  // Strategy codes, including SAVID_ERR_MODE from the scan, are merged into one error; s->clock
  // and *time_out stay as they were.
  if (rc != 0) return SAVID_ERR_STREAM;
  if (time_out != nullptr) *time_out = reached;
  // The delivery clock follows the time actually reached, which may differ from the one asked for.
  savid_frmtime_set(&s->clock, &reached);
  return 0;
}

// A stream of another kind counts as a bad handle, and this is tested before the open state.
int savids_get_info_vid(savids *s, savid_info_vid *out) {
  if (checked(s) == nullptr || out == nullptr || s->kind != SAVID_KIND_VIDEO) {
    return SAVID_ERR_HANDLE;
  }
  if (!s->open) return SAVID_ERR_STREAM;
  *out = s->vid;
  return 0;
}

int savids_get_info_aud(savids *s, savid_info_aud *out) {
  if (checked(s) == nullptr || out == nullptr || s->kind != SAVID_KIND_AUDIO) {
    return SAVID_ERR_HANDLE;
  }
  if (!s->open) return SAVID_ERR_STREAM;
  *out = s->aud;
  return 0;
}

int savids_get_format(savids *s, void *buf, int *len) {
  if (checked(s) == nullptr || len == nullptr) return SAVID_ERR_HANDLE;
  if (!s->open) return SAVID_ERR_STREAM;
  return savid_copy_format(s, buf, len);
}
}
