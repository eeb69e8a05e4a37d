// ID3v2.2, 2.3 and 2.4 tags: header, extended header, the frame walk and the
// text, number, genre and picture frames that fill the reader's tags. Every
// frame is left exactly at its end; nothing reads past the tag.
#include <string.h>

#include "audio_internal.h"
#include "audio_tags.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/stags_fill.h"

namespace {
enum field { kTitle, kArtist, kAlbum, kGenre, kYear, kTrack, kPicture };

struct frame_id {
  char v2[4];
  char v34[5];
  field what;
};

// Ids have three letters in 2.2 and four in 2.3 and 2.4. A frame not listed here is passed over by
// its size.
const frame_id kFrames[] = {{"TT2", "TIT2", kTitle},  {"TP1", "TPE1", kArtist},
                            {"TAL", "TALB", kAlbum},  {"TCO", "TCON", kGenre},
                            {"TYE", "TYER", kYear},   {"TRK", "TRCK", kTrack},
                            {"PIC", "APIC", kPicture}};

uint32_t be(const uint8_t *b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}

// Syncsafe unless one of the bytes has its top bit set.
uint32_t size_word(const uint8_t *b) {
  // As syncsafe, 00 00 02 01 is 2 * 128 + 1 = 257; 00 00 80 00 has a top bit set and is read as
  // plain 32,768.
  if ((b[0] | b[1] | b[2] | b[3]) & 0x80) return be(b, 4);
  return (uint32_t{b[0]} << 21) | (uint32_t{b[1]} << 14) | (uint32_t{b[2]} << 7) | b[3];
}

// Relies on the STAGS codes following one another from STAGS_LATIN1 in the order of the encoding
// bytes 0 to 3. Other values, the 0x100 of an exhausted frame among them, become Latin-1.
int32_t text_code(uint32_t enc) {
  return enc <= 3 ? static_cast<int32_t>(STAGS_LATIN1 + enc) : STAGS_LATIN1;
}

bool utf16(int32_t code) {
  return code == STAGS_UTF16 || code == STAGS_UTF16BE;
}

// The bytes of one frame as they are consumed.
struct frame_rd {
  fal *f;
  int64_t left;
  int64_t file_left;  // bytes of the file from the read position
  // Past the frame's end the result is 0x100, which no byte can equal, so digit loops stop and
  // comparisons fail without an end check of their own.
  uint32_t byte() {
    if (left <= 0) return 0x100;
    --left;
    --file_left;
    return fal_read1(f);
  }
  // Cut to the frame, so a skip cannot run into the next one.
  void skip(int64_t n) {
    if (n > left) n = left;
    if (n <= 0) return;
    fal_skip(f, n);
    left -= n;
    file_left -= n;
  }
  uint32_t peek(int32_t k) { return k < left ? fal_peek1(f, k) : 0x100; }
  bool starts(uint8_t a, uint8_t b) { return peek(0) == a && peek(1) == b; }
};

stags_text *text_field(stags &g, field what) {
  switch (what) {
    case kTitle:
      return &g.title;
    case kArtist:
      return &g.artist;
    case kAlbum:
      return &g.album;
    default:
      return &g.genre;
  }
}

// The rest of the frame after its encoding byte, byte-order mark dropped.
void text_body(frame_rd &r, stags_text *t, int32_t code) {
  if (utf16(code) && (r.starts(0xFF, 0xFE) || r.starts(0xFE, 0xFF))) {
    r.skip(2);
  } else if (code == STAGS_UTF8 && r.starts(0xEF, 0xBB) && r.peek(2) == 0xBF) {
    r.skip(3);
  }
  // A frame can claim more bytes than the file still holds, so the smaller count sizes the buffer.
  int64_t len = r.left < r.file_left ? r.left : r.file_left;
  if (len < 0) len = 0;
  if (len > INT32_MAX - 2) return;
  uint8_t *p = sreader_new_text(t, code, static_cast<int32_t>(len), 2);
  if (p == nullptr) return;
  int32_t got = fal_read(r.f, p, static_cast<int32_t>(len));
  r.left -= got;
  r.file_left -= got;
  // After a short read the text is cut to what came and ended by two zeros, enough for UTF-16 as
  // well.
  if (got < len) {
    t->len = got;
    p[got] = p[got + 1] = 0;
  }
}

// Decimal digits, one per character: every byte for one-byte codes, the low
// byte of each character for UTF-16.
struct digits {
  frame_rd &r;
  bool wide;
  uint32_t next() {
    uint32_t b = r.byte();
    // The byte taken above is a low byte. Little-endian text now skips the high byte of the same
    // character, big-endian text that of the next, so one loop serves both.
    if (wide) r.skip(1);
    return b;
  }
  int32_t number(uint32_t *stop) {
    int32_t v = 0;
    for (;;) {
      uint32_t b = next();
      // The stopping character is consumed and handed back: in "7/12" the first call gives 7 and
      // '/', and a second call starts at 12.
      if (b < '0' || b > '9') {
        *stop = b;
        return v;
      }
      v = sreader_add_digit(v, b - '0');
    }
  }
};

digits start_digits(frame_rd &r, int32_t code) {
  if (code == STAGS_UTF8 && r.starts(0xEF, 0xBB) && r.peek(2) == 0xBF) r.skip(3);
  if (!utf16(code)) return digits{r, false};
  // A big-endian mark costs 3 bytes, the mark and the first high byte. Without a mark,
  // STAGS_UTF16BE skips that high byte alone, and STAGS_UTF16 is read as little-endian.
  if (r.starts(0xFF, 0xFE)) {
    r.skip(2);
  } else if (r.starts(0xFE, 0xFF) || code == STAGS_UTF16BE) {
    r.skip(r.starts(0xFE, 0xFF) ? 3 : 1);  // to the low byte of the first character
  }
  return digits{r, true};
}

void number_frame(frame_rd &r, stags &g, field what) {
  int32_t code = text_code(r.byte());
  digits dg = start_digits(r, code);
  uint32_t stop = 0;
  int32_t v = dg.number(&stop);
  // A later year or track frame replaces the earlier value, while for text frames the first one
  // stands.
  if (what == kYear) {
    g.year = v;
    return;
  }
  g.track = v;
  if (stop == '/') g.track_total = dg.number(&stop);
}

void genre_frame(frame_rd &r, stags &g) {
  if (g.genre.data != nullptr) return;
  int32_t code = text_code(r.byte());
  uint32_t c1 = r.peek(1);
  // A number in brackets is a genre index: "(17)Rock" looks up 17 and ignores the rest. A bracket
  // without a digit behind it, or a bare number, is kept as text.
  if (r.peek(0) == '(' && c1 >= '0' && c1 <= '9') {
    r.skip(1);
    uint32_t stop = 0;
    digits dg = start_digits(r, code);
    int32_t n = dg.number(&stop);
    sreader_set_genre(&g.genre, static_cast<uint32_t>(n));
    return;
  }
  text_body(r, &g.genre, code);
}

void picture_frame(frame_rd &r, stags &g, int version) {
  if (g.picture_count >= STAGS_MAX_PICTURES) return;
  int32_t code = text_code(r.byte());
  // 2.2 stores a 3-byte image format, later versions a zero-terminated MIME type. Both are passed
  // over, because the type is taken from the picture's own first bytes.
  if (version == 2) {
    r.skip(3);
  } else {
    while (r.left > 0 && r.byte() != 0) {
    }
  }
  r.skip(1);  // picture type
  if (utf16(code)) {
    // Read in pairs, since two zeros that belong to different characters are no terminator: 41 00
    // 00 00 is the letter A and then the end.
    while (r.left >= 2) {
      uint32_t a = r.byte(), b = r.byte();
      if (a == 0 && b == 0) break;
    }
    if (r.left < 2) r.skip(r.left);
  } else {
    while (r.left > 0 && r.byte() != 0) {
    }
  }
  int64_t len = r.left < r.file_left ? r.left : r.file_left;
  if (len <= 0) return;
  uint8_t head[4] = {};
  fal_peek(r.f, head, len < 4 ? static_cast<int32_t>(len) : 4);
  int type = stags_sniff_short(head, 4);
  if (type == MT_IMG_UNKNOWN || len > INT32_MAX) return;
  auto *p = static_cast<uint8_t *>(sthmb_malloc(static_cast<size_t>(len)));
  if (p == nullptr) return;
  int32_t got = fal_read(r.f, p, static_cast<int32_t>(len));
  r.left -= got;
  r.file_left -= got;
  // An empty read frees the block here; a partial one is added with the bytes that came.
  if (got <= 0) {
    sthmb_free(p);
    return;
  }
  sreader_add_picture(&g, p, got, type);
}

void handle_frame(smp123fd *d, const uint8_t *id, int version, frame_rd &r) {
  for (const frame_id &fr : kFrames) {
    const char *want = version == 2 ? fr.v2 : fr.v34;
    if (memcmp(id, want, version == 2 ? 3 : 4) != 0) continue;
    stags &g = d->b.tags;
    switch (fr.what) {
      case kYear:
      case kTrack:
        number_frame(r, g, fr.what);
        break;
      case kGenre:
        genre_frame(r, g);
        break;
      case kPicture:
        picture_frame(r, g, version);
        break;
      default: {
        stags_text *t = text_field(g, fr.what);
        // Text already present is kept and the frame left unread.
        if (t->data == nullptr) text_body(r, t, text_code(r.byte()));
      }
    }
    return;
  }
}
}  // namespace

// Expects the position at the tag's three-letter mark, which the caller has to have found, and
// leaves it at the tag's end. After an unsupported version it stays behind the version byte.
int smp123fd_parse_id3v2(smp123fd *d) {
  fal *f = &d->b.io;
  int64_t start, file_size = 0;
  fal_getpos(f, &start);
  fal_getsize(f, &file_size);
  fal_skip(f, 3);
  uint32_t version = fal_read1(f);
  if (version < 2 || version > 4) return SMP123FD_ERR_ID3;
  fal_skip(f, 1);
  uint32_t flags = fal_read1(f);
  uint8_t b[10] = {};
  fal_read(f, b, 4);
  // The size excludes the 10-byte header: with 257, the tag ends 267 bytes after start.
  int64_t end = start + 10 + size_word(b);
  int64_t pos = start + 10;
  if (flags & 0x40) {
    fal_read(f, b, 4);
    // 2.4 counts the size bytes in the (syncsafe) length; 2.3 does not.
    int64_t len = version == 4 ? size_word(b) : be(b, 4);
    // A 2.4 length of 10 leaves 6 bytes to pass; one below 4 counts as none.
    if (version == 4) len = len > 4 ? len - 4 : 0;
    pos += 4;
    if (len > end - pos) {
      fal_setpos(f, &end);
      return 0;
    }
    pos += len;
  }
  int head = version == 2 ? 6 : 10;
  while (end - pos > 10) {
    // Positions come from the frame sizes, so whatever a handler left unread cannot shift the next
    // frame.
    fal_setpos(f, &pos);
    if (fal_peek1(f, 0) == 0) break;  // padding
    fal_read(f, b, head);
    int64_t size;
    if (version == 2) {
      size = be(b + 3, 3);
    } else if (version == 3) {
      size = be(b + 4, 4);
    } else {
      // The version decides how the same bytes are read: 00 00 01 00 is 256 in 2.3 and 128 here.
      size = size_word(b + 4);
    }
    pos += head;
    // A size past the tag's end gives no way to find the next frame, so the walk stops and keeps
    // what it has.
    if (size > end - pos) break;
    if (size > 0) {
      frame_rd r{f, size, file_size - pos};
      handle_frame(d, b, static_cast<int>(version), r);
    }
    pos += size;
  }
  fal_setpos(f, &end);
  return 0;
}
