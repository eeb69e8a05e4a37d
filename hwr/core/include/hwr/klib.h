// The engine's own C-library subset: it needs nothing of the host's library
// but allocation.
#ifndef HWR_KLIB_H
#define HWR_KLIB_H

#include <stdarg.h>
#include <stdint.h>

namespace hwr {

void *KLIB_memset(void *p, int value, uint32_t n);
void *KLIB_memcpy(void *dst, const void *src, uint32_t n);
uint32_t KLIB_strlen(const char *s);
uint32_t KLIB_wcslen(const uint16_t *w);
int KLIB_strcmp(const char *a, const char *b);
int KLIB_strncmp(const char *a, const char *b, uint32_t n);
char *KLIB_strcpy(char *dst, const char *src);
char *KLIB_strcat(char *dst, const char *src);
char *KLIB_strtok(char *s, const char *delim);

// Formats %d %i %x %X %s; digits and spaces after "%" are read and ignored.
int KLIB_vsnprintf(char *buffer, uint32_t n, const char *format, va_list args);
int KLIB_snprintf(char *buffer, uint32_t n, const char *format, ...);

void KLIB_qsort(void *base, uint32_t count, uint32_t size,
                int (*compare)(const void *, const void *));

int RecResFilter(uint16_t *codes, int *n);

}  // namespace hwr

#endif
