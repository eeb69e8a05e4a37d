// File-type detection: the probes in their fixed order, first match wins.
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb.h"
#include "sthmb/sthmb_probe.h"

namespace {
// Identifies a file by offering its first 16 bytes to a row of probes until one names a type.
// Probes also get the I/O table and handle, so they can look further, and their order settles a
// file that several would accept.
const sthmb_probe_fn kProbes[] = {
    sthmb_probe_asf,  sthmb_probe_avi, sthmb_probe_mp4, sthmb_probe_flv, sthmb_probe_mkv,
    sthmb_probe_flac, sthmb_probe_png, sthmb_probe_gif, sthmb_probe_jpg, sthmb_probe_bmp,
    sthmb_probe_ogg,  sthmb_probe_wav, sthmb_probe_amr, sthmb_probe_aac, sthmb_probe_mp123};
}

extern "C" int sthmb_get_file_type(const mfal_ops *io, void *handle, int *type) {
  if (io == nullptr || type == nullptr || io->tell == nullptr || io->read == nullptr ||
      io->seek == nullptr || io->skip == nullptr) {
    return STHMB_ERR_PARSE;
  }
  int64_t pos;
  uint8_t head[16];
  // A file with fewer than 16 bytes left is an error, not an unknown type.
  if (io->tell(handle, &pos) != 0 || io->read(handle, head, 16) != 16 ||
      io->seek(handle, &pos) != 0) {
    return STHMB_ERR_PARSE;
  }
  *type = MT_FILE_UNKNOWN;
  for (sthmb_probe_fn probe : kProbes) {
    int t = probe(head, io, handle);
    if (t != MT_FILE_UNKNOWN) {
      *type = t;
      break;
    }
  }
  // No match is still success, with the type left unknown for the caller to test.
  return 0;
}
