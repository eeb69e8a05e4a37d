/* Read buffer over one loaded stretch of a file, parsed as a big-endian byte
 * stream with bit access, and the byte-order helpers of the FLV and MP4
 * readers. */
#ifndef SREADERS_RDBUF_H
#define SREADERS_RDBUF_H

#include <stdint.h>

#include "sthmb/sthmb_api.h"
#include "sthmb/sthmb_io.h"

STHMB_BEGIN_DECLS

/* Never owns the bytes it reads. start <= cursor <= end. */
typedef struct sflvd_rdbuf {
  int32_t bit_offset; /* bits consumed of *cursor, 0-7, most significant first */
  uint8_t *start;
  uint8_t *cursor;
  uint8_t *end;
  int32_t size;
} sflvd_rdbuf;

int sflvd_rdbuf_init(sflvd_rdbuf *rb, void *buf, int size, const mfal_ops *ops, void *handle,
                     int clear);
void sflvd_rdbuf_deinit(sflvd_rdbuf *rb);
int sflvd_rdbuf_byte(sflvd_rdbuf *rb, uint8_t *out);
int sflvd_rdbuf_read(sflvd_rdbuf *rb, void *dst, int len);
int sflvd_rdbuf_int16(sflvd_rdbuf *rb, uint16_t *out);
int sflvd_rdbuf_int24(sflvd_rdbuf *rb, uint32_t *out);
int sflvd_rdbuf_int32(sflvd_rdbuf *rb, uint32_t *out);
int sflvd_rdbuf_bits(sflvd_rdbuf *rb, int n, uint32_t *out);
int sflvd_rdbuf_ecma_str(sflvd_rdbuf *rb, char *dst, int16_t *len, int max);
int sflvd_rdbuf_rewind(sflvd_rdbuf *rb, int n);
uint8_t *sflvd_rdbuf_cur(const sflvd_rdbuf *rb);
int sflvd_rdbuf_remained(const sflvd_rdbuf *rb);
int sflvd_rdbuf_eob(const sflvd_rdbuf *rb);

void *sflv_conv_reverse(void *bytes, int n);
void *sflv_conv(void *bytes, int n);
void sflv_conv_u16(void *p);
void sflv_conv_u24(void *p);
void sflv_conv_u32(void *p);
void sflv_conv_u64(void *p);
void sflv_conv_buf_u16(void *p, int count);
void sflv_conv_buf_u32(void *p, int count);
void sflv_conv_buf_u64(void *p, int count);
uint64_t sflv_conv_time(uint64_t time, uint64_t scale);

/* The MP4 reader's form: same parsing, its own storage. Windows of up to 512
 * bytes live inline; larger ones in a block it allocates and reuses. */
#define SMP4FD_RDBUF_INLINE 512
typedef struct smp4fd_rdbuf {
  sflvd_rdbuf rb;
  uint8_t *heap;
  int32_t heap_size;
  uint8_t inline_area[SMP4FD_RDBUF_INLINE];
} smp4fd_rdbuf;

int smp4fd_rdbuf_init(smp4fd_rdbuf *b, int size, const mfal_ops *ops, void *handle, int clear);
int smp4fd_rdbuf_meminit(smp4fd_rdbuf *b, int size, const void *src);
void smp4fd_rdbuf_deinit(smp4fd_rdbuf *b);

/* Big-endian loads from memory, alignment free. */
static inline uint32_t sreader_be16(const uint8_t *p) {
  return (uint32_t)((p[0] << 8) | p[1]);
}
static inline uint32_t sreader_be32(const uint8_t *p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
static inline uint64_t sreader_be64(const uint8_t *p) {
  return ((uint64_t)sreader_be32(p) << 32) | sreader_be32(p + 4);
}

STHMB_END_DECLS

#endif
