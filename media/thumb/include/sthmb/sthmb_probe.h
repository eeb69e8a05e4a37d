// File-type probes: each looks at the 16 head bytes and may read further
// through the table, leaving the handle's position where it found it.
#ifndef STHMB_STHMB_PROBE_H
#define STHMB_STHMB_PROBE_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS
typedef int (*sthmb_probe_fn)(const uint8_t head[16], const mfal_ops *io, void *handle);

STHMB_API int sthmb_probe_asf(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_avi(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_mp4(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_flv(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_mkv(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_flac(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_png(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_gif(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_jpg(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_bmp(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_ogg(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_wav(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_amr(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_aac(const uint8_t head[16], const mfal_ops *io, void *handle);
STHMB_API int sthmb_probe_mp123(const uint8_t head[16], const mfal_ops *io, void *handle);

// Skips an ID3v2 tag that starts at the current position; 0 when there was
// none or it was skipped, -1 when the skip failed.
STHMB_API int sthmb_skip_id3v2(const mfal_ops *io, void *handle);
STHMB_END_DECLS

#endif
