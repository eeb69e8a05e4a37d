/* Handle tags: every object the library hands out starts with a four-character
 * tag and a pointer to itself; every entry point checks both. */
#ifndef STHMB_STHMB_TAG_H
#define STHMB_STHMB_TAG_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "sthmb/sthmb_api.h"

STHMB_BEGIN_DECLS

/* The big-endian reading of the four characters: STHMB_TAG('T','H','M','B')
 * is 0x54484D42. */
#define STHMB_TAG(a, b, c, d)                                        \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
   ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

/* The head most tagged objects begin with. */
typedef struct sthmb_taghdr {
  uint32_t tag;
  void *self;
} sthmb_taghdr;

/* 1 when obj is non-null, the 32-bit word at byte offset `at` equals tag and
 * the pointer right after it (at its natural alignment) points to obj. Reads
 * through memcpy, so no alignment of obj is assumed. Objects whose tag is not
 * first (a stream that keeps an index first) pass that offset. */
static inline int sthmb_tag_ok_at(const void *obj, size_t at, uint32_t tag) {
  uint32_t word;
  void *self;
  size_t self_at = at + sizeof(uint32_t);
  if (obj == NULL) return 0;
  self_at = (self_at + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *);
  memcpy(&word, (const uint8_t *)obj + at, sizeof word);
  if (word != tag) return 0;
  memcpy(&self, (const uint8_t *)obj + self_at, sizeof self);
  return self == obj;
}

static inline int sthmb_tag_ok(const void *obj, uint32_t tag) {
  return sthmb_tag_ok_at(obj, 0, tag);
}

/* Writes tag and self pointer at the start of obj; clear with tag 0 and null. */
static inline void sthmb_tag_set(void *obj, uint32_t tag, void *self) {
  sthmb_taghdr hdr;
  hdr.tag = tag;
  hdr.self = self;
  memcpy(obj, &hdr, sizeof hdr);
}

STHMB_END_DECLS

#endif
