// The log's own formatting of the conversions its lines use (see the header).
#include "tnc_log_format.h"

#include <stdint.h>
#include <string.h>
#include <sys/types.h>

namespace {

// Formats a log line in two passes over the format string. The first, supported(), walks it with
// parse() and reads no argument, so a refusal leaves the caller's va_list usable for vsnprintf.
// The second parses each conversion again, takes its argument from a copy of the list and sends
// the digits or text through field() into an Out, which cuts at the buffer's end. Both passes rely
// on parse() leaving p on the conversion letter, because their own loops step over it.
struct Conversion {
  bool left = false, zero = false;
  unsigned width = 0;
  int length = 0;  // 0 int, 1 long, 2 long long, 3 size_t
  char conversion = 0;
};

// Reads one conversion after its '%'; false for one this file does not write.
bool parse(const char *&p, Conversion &s) {
  for (;; ++p) {
    if (*p == '-')
      s.left = true;
    else if (*p == '0')
      s.zero = true;
    else
      break;
  }
  while (*p >= '0' && *p <= '9') {
    s.width = s.width * 10 + static_cast<unsigned>(*p - '0');
    // Tested after each digit, so the width cannot wrap however many digits follow; 1025 is
    // refused.
    if (s.width > 1024) return false;
    ++p;
  }
  if (*p == 'l') {
    s.length = 1;
    if (*++p == 'l') {
      s.length = 2;
      ++p;
    }
  } else if (*p == 'z') {
    s.length = 3;
    ++p;
  }
  // A format that ends inside a conversion puts its zero byte here and is refused, so no loop
  // steps past the end.
  s.conversion = *p;
  switch (s.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      return true;
    case 'c':
    case 's':
      return !s.zero && s.length == 0;
    default:
      return false;
  }
}

bool supported(const char *p) {
  for (; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    Conversion s;
    if (!parse(p, s)) return false;
  }
  return true;
}

class Out {
 public:
  Out(char *out, size_t cap) : out_(out), cap_(cap) {}
  void put(char c) {
    // n_ keeps counting when the buffer is full, so it is the length of the uncut text; one byte
    // stays free for the zero.
    if (n_ + 1 < cap_) out_[n_] = c;
    ++n_;
  }
  void put(const char *s, size_t len) {
    if (n_ + 1 < cap_) {
      size_t room = cap_ - 1 - n_;
      memcpy(out_ + n_, s, len < room ? len : room);
    }
    n_ += len;
  }
  void pad(size_t count, char c) {
    for (size_t i = 0; i < count; ++i) put(c);
  }
  void end() {
    // With a cap of 8 and 12 characters put, the zero goes to index 7.
    if (cap_ > 0) out_[n_ < cap_ ? n_ : cap_ - 1] = '\0';
  }

 private:
  char *out_;
  size_t cap_;
  size_t n_ = 0;
};

// One field: sign, zero padding or blank padding around the digits.
void field(Out &o, const Conversion &s, bool negative, const char *digits, size_t nd) {
  size_t len = nd + (negative ? 1 : 0);
  size_t fill = s.width > len ? s.width - len : 0;
  // The sign goes after blanks but before zeros: -42 is "  -42" for "%5d" and "-0042" for "%05d".
  // With both flags '-' wins.
  if (!s.left && !s.zero) o.pad(fill, ' ');
  if (negative) o.put('-');
  if (!s.left && s.zero) o.pad(fill, '0');
  o.put(digits, nd);
  if (s.left) o.pad(fill, ' ');
}

void number(Out &o, const Conversion &s, va_list *ap) {
  bool isSigned = s.conversion == 'd' || s.conversion == 'i';
  bool negative = false;
  uint64_t v;
  if (isSigned) {
    int64_t x = s.length == 0   ? va_arg(*ap, int)
                : s.length == 1 ? va_arg(*ap, long)
                : s.length == 2 ? va_arg(*ap, long long)
                                : static_cast<int64_t>(va_arg(*ap, ssize_t));
    negative = x < 0;
    // Negated as unsigned, since the smallest int64_t has no positive counterpart.
    v = negative ? 0u - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
  } else {
    v = s.length == 0   ? va_arg(*ap, unsigned)
        : s.length == 1 ? va_arg(*ap, unsigned long)
        : s.length == 2 ? va_arg(*ap, unsigned long long)
                        : va_arg(*ap, size_t);
  }
  unsigned base = (s.conversion == 'x' || s.conversion == 'X') ? 16 : 10;
  const char *set = s.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // Filled from the end backwards; the longest 64-bit value has 20 decimal digits. The do loop
  // gives zero its one digit.
  char digits[24];
  size_t nd = sizeof digits;
  do {
    digits[--nd] = set[v % base];
    v /= base;
  } while (v);
  field(o, s, negative, digits + nd, sizeof digits - nd);
}

}  // namespace

bool tncLogFormat(char *out, size_t cap, const char *format, va_list ap) {
  if (!supported(format)) return false;
  va_list args;
  // number() gets a pointer to this copy, so that what it reads also advances the list here.
  va_copy(args, ap);
  Out o(out, cap);
  for (const char *p = format; *p; ++p) {
    const char *plain = p;
    while (*p && *p != '%') ++p;
    o.put(plain, static_cast<size_t>(p - plain));
    if (!*p) break;
    ++p;
    if (*p == '%') {
      o.put('%');
      continue;
    }
    Conversion s;
    parse(p, s);
    if (s.conversion == 's') {
      const char *text = va_arg(args, const char *);
      if (!text) text = "(null)";
      field(o, s, false, text, strlen(text));
    } else if (s.conversion == 'c') {
      char c = static_cast<char>(va_arg(args, int));
      field(o, s, false, &c, 1);
    } else {
      number(o, s, &args);
    }
  }
  va_end(args);
  o.end();
  return true;
}
