// Probes that decide from the head bytes, or from a short read after them.
#include <string.h>

#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_probe.h"

namespace {
// The bytes at offset must be there, as nothing checks the bounds. The terminating zero is not
// compared. On a 16-byte head, "fmt " at 12 just fits.
bool at(const uint8_t *p, int offset, const char *text) {
  return memcmp(p + offset, text, strlen(text)) == 0;
}

// Remembers the position and puts it back when the probe is done.
class keep_position {
 public:
  // A failed tell leaves ok_ false, and then the destructor does not seek to a position it never
  // learned.
  keep_position(const mfal_ops *io, void *handle) : io_(io), handle_(handle) {
    ok_ = io->tell(handle, &pos_) == 0;
  }
  // Runs on every return path of the probe, so early returns need no seek of their own.
  ~keep_position() {
    if (ok_) io_->seek(handle_, &pos_);
  }
  bool ok() const { return ok_; }

 private:
  const mfal_ops *io_;
  void *handle_;
  int64_t pos_ = 0;
  bool ok_;
};

// A short read counts as failure, and the handle may have moved by then.
bool sthmb_read_all(const mfal_ops *io, void *handle, void *buf, int n) {
  return io->read(handle, buf, n) == n;
}
}  // namespace

extern "C" {

// Returns 0 with the handle after the tag, or back at the start when there is none, and -1 when
// tell, seek or skip fails.
int sthmb_skip_id3v2(const mfal_ops *io, void *handle) {
  int64_t start;
  if (io->tell(handle, &start) != 0) return -1;
  uint8_t h[10];
  // Data shorter than 10 bytes counts as having no tag; h is compared only after a full read.
  bool tag = sthmb_read_all(io, handle, h, 10) && at(h, 0, "ID3");
  if (io->seek(handle, &start) != 0) return -1;
  if (!tag) return 0;
  // The size is four groups of 7 bits, high group first: bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257.
  int64_t size =
      (int64_t)(h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F);
  // The stored size leaves out the 10-byte tag header, so a size of 257 skips 267 bytes from the
  // tag's start.
  size += 10;
  return io->skip(handle, &size) == 0 ? 0 : -1;
}

int sthmb_probe_asf(const uint8_t head[16], const mfal_ops *, void *) {
  static const uint8_t guid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  return memcmp(head, guid, 16) == 0 ? MT_FILE_ASF : MT_FILE_UNKNOWN;
}

int sthmb_probe_avi(const uint8_t head[16], const mfal_ops *, void *) {
  return at(head, 0, "RIFF") && at(head, 8, "AVI ") ? MT_FILE_AVI : MT_FILE_UNKNOWN;
}

int sthmb_probe_mp4(const uint8_t head[16], const mfal_ops *, void *) {
  // The first four bytes are the box size and are not looked at. A file that starts with moov or
  // mdat, without ftyp, is taken too.
  return at(head, 4, "ftyp") || at(head, 4, "moov") || at(head, 4, "mdat") ? MT_FILE_MP4
                                                                           : MT_FILE_UNKNOWN;
}

int sthmb_probe_flv(const uint8_t head[16], const mfal_ops *, void *) {
  return at(head, 0, "FLV") && head[3] == 1 ? MT_FILE_FLV : MT_FILE_UNKNOWN;
}

int sthmb_probe_mkv(const uint8_t head[16], const mfal_ops *io, void *handle) {
  // These four bytes open any EBML file, so the document type still has to be found in the data.
  if (!(head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3)) {
    return MT_FILE_UNKNOWN;
  }
  keep_position keep(io, handle);
  if (!keep.ok()) return MT_FILE_UNKNOWN;
  auto *buf = static_cast<uint8_t *>(sthmb_malloc(128));
  if (buf == nullptr) return MT_FILE_UNKNOWN;
  int n = io->read(handle, buf, 128);
  int type = MT_FILE_UNKNOWN;
  // The bound keeps all eight compared bytes inside what was read: with n = 20 the last start is
  // 12. A failed or short read gives no match.
  for (int i = 0; i + 8 <= n; ++i) {
    if (memcmp(buf + i, "matroska", 8) == 0) {
      type = MT_FILE_MKV;
      break;
    }
  }
  sthmb_free(buf);
  return type;
}

// The head is ignored because an ID3v2 tag may stand before the stream marker.
int sthmb_probe_flac(const uint8_t[16], const mfal_ops *io, void *handle) {
  keep_position keep(io, handle);
  if (!keep.ok() || sthmb_skip_id3v2(io, handle) != 0) return MT_FILE_UNKNOWN;
  uint8_t b[4];
  return sthmb_read_all(io, handle, b, 4) && at(b, 0, "fLaC") ? MT_AUD_FLAC : MT_FILE_UNKNOWN;
}

int sthmb_probe_png(const uint8_t head[16], const mfal_ops *, void *) {
  static const uint8_t sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  return memcmp(head, sig, 8) == 0 ? MT_IMG_PNG : MT_FILE_UNKNOWN;
}

int sthmb_probe_gif(const uint8_t head[16], const mfal_ops *, void *) {
  // Byte 4 is left open, so GIF87a and GIF89a both pass.
  return at(head, 0, "GIF8") && head[5] == 'a' ? MT_IMG_GIF : MT_FILE_UNKNOWN;
}

int sthmb_probe_jpg(const uint8_t head[16], const mfal_ops *, void *) {
  // The start-of-image marker, then the 0xFF that opens the next marker, whose code is checked
  // below.
  if (!(head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)) return MT_FILE_UNKNOWN;
  uint8_t m = head[3];
  bool ok = m == 0xC0 || m == 0xC2 || m == 0xC4 || m == 0xDA || m == 0xDB || m == 0xDD ||
            (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
  return ok ? MT_IMG_JPEG : MT_FILE_UNKNOWN;
}

int sthmb_probe_bmp(const uint8_t[16], const mfal_ops *io, void *handle) {
  keep_position keep(io, handle);
  uint8_t b[32];
  // The fields at 26 and 27 lie past the 16-byte head, so 32 bytes are read here; a shorter file
  // is refused.
  if (!keep.ok() || !sthmb_read_all(io, handle, b, 32)) return MT_FILE_UNKNOWN;
  return at(b, 0, "BM") && b[6] == 0 && b[7] == 0 && b[26] == 1 && b[27] == 0 ? MT_IMG_BMP
                                                                              : MT_FILE_UNKNOWN;
}

int sthmb_probe_ogg(const uint8_t head[16], const mfal_ops *, void *) {
  // Only a first page passes: version 0, known flag bits, and a granule position of zero in bytes
  // 6 to 13.
  if (!at(head, 0, "OggS") || head[4] != 0 || head[5] > 6) return MT_FILE_UNKNOWN;
  for (int i = 6; i < 14; ++i) {
    if (head[i] != 0) return MT_FILE_UNKNOWN;
  }
  return MT_FILE_OGG;
}

int sthmb_probe_wav(const uint8_t head[16], const mfal_ops *, void *) {
  return at(head, 0, "RIFF") && at(head, 8, "WAVE") && at(head, 12, "fmt ") ? MT_FILE_WAV
                                                                            : MT_FILE_UNKNOWN;
}

int sthmb_probe_amr(const uint8_t head[16], const mfal_ops *, void *) {
  return at(head, 0, "#!AMR\n") ? MT_FILE_AMR : MT_FILE_UNKNOWN;
}

int sthmb_probe_aac(const uint8_t[16], const mfal_ops *io, void *handle) {
  keep_position keep(io, handle);
  if (!keep.ok() || sthmb_skip_id3v2(io, handle) != 0) return MT_FILE_UNKNOWN;
  uint8_t b[7];
  if (!sthmb_read_all(io, handle, b, 7)) return MT_FILE_UNKNOWN;
  if (at(b, 0, "ADIF")) return MT_FILE_AAC;
  // Captures b by reference, so each call tests the header last read into it.
  auto adts = [&b] { return b[0] == 0xFF && (b[1] & 0xF0) == 0xF0; };
  if (!adts()) return MT_FILE_UNKNOWN;
  // At the end of the data the last header stays in the buffer and passes,
  // so a stream of fewer than four frames is still taken.
  for (int i = 0; i < 3; ++i) {
    // The 13-bit frame length counts the header, of which 7 bytes are already read. Bytes 4 and 5
    // of 0x20 and 0x1F, with zero low bits in byte 3, give 256, so 249 are skipped.
    int64_t len = ((b[3] & 3) << 11 | b[4] << 3 | b[5] >> 5) - 7;
    io->skip(handle, &len);
    io->read(handle, b, 7);
    if (!adts()) return MT_FILE_UNKNOWN;
  }
  return MT_FILE_AAC;
}
}
