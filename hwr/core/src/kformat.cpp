// The engine's minimal formatter: %d %i %x %X %s, no width or fill.
#include "hwr/klib.h"

namespace hwr {

namespace {

// Formats text into a buffer of fixed size without ever passing its end. KLIB_vsnprintf walks the
// format and hands each piece to Out, which keeps the position and turns full at the first piece
// that does not fit; that also ends the walk. The result is the number of characters written, not
// the length the full text would have needed.
struct Out {
  char *buf;
  uint32_t n;
  uint32_t pos;
  bool full;

  // A piece is written whole or not at all; the terminator must fit behind it.
  void Put(const char *s, uint32_t len) {
    if (full) return;
    // With n 8 and pos 5, two characters still fit beside the terminator; three do not.
    if (pos + len + 1 > n) {
      full = true;
      return;
    }
    for (uint32_t i = 0; i < len; i++) buf[pos + i] = s[i];
    pos += len;
  }
};

uint32_t FormatUnsigned(char *tmp, uint32_t v, uint32_t base, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char rev[12];
  uint32_t len = 0;
  // The body runs at least once, so that 0 yields one digit. Digits come out lowest first and are
  // reversed below.
  do {
    rev[len++] = digits[v % base];
    v /= base;
  } while (v != 0);
  for (uint32_t i = 0; i < len; i++) tmp[i] = rev[len - 1 - i];
  return len;
}

}  // namespace

int KLIB_vsnprintf(char *buffer, uint32_t n, const char *format, va_list args) {
  if (buffer == nullptr || format == nullptr || n == 0) return 0;
  Out out{buffer, n, 0, false};
  for (const char *f = format; *f != '\0' && !out.full; f++) {
    if (*f != '%') {
      out.Put(f, 1);
      continue;
    }
    // Width digits and blanks are skipped, so %08x prints 255 as ff.
    f++;
    while ((*f >= '0' && *f <= '9') || *f == ' ') f++;
    // Room for the longest number, a minus sign and ten digits.
    char tmp[12];
    switch (*f) {
      case 'd':
      case 'i': {
        int v = va_arg(args, int);
        uint32_t len = 0;
        uint32_t mag = static_cast<uint32_t>(v);
        if (v < 0) {
          tmp[len++] = '-';
          // Negating as unsigned also works for the smallest int, whose magnitude does not fit in
          // an int.
          mag = 0u - mag;
        }
        len += FormatUnsigned(tmp + len, mag, 10, false);
        out.Put(tmp, len);
        break;
      }
      case 'x':
      case 'X': {
        unsigned v = va_arg(args, unsigned);
        out.Put(tmp, FormatUnsigned(tmp, v, 16, *f == 'X'));
        break;
      }
      case 's': {
        const char *s = va_arg(args, const char *);
        if (s == nullptr) s = "(null)";
        uint32_t len = 0;
        while (s[len] != '\0') len++;
        out.Put(s, len);
        break;
      }
      case '\0':
        // Steps back so that the loop's own increment lands on the terminator, not beyond it.
        f--;
        break;
      default:
        // An unknown letter writes nothing and takes no argument.
        break;
    }
  }
  if (out.pos > 0) buffer[out.pos] = '\0';
  return static_cast<int>(out.pos);
}

int KLIB_snprintf(char *buffer, uint32_t n, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int r = KLIB_vsnprintf(buffer, n, format, args);
  va_end(args);
  return r;
}

}  // namespace hwr
