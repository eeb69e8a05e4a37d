// Reading vObject values: the CHARSET and ENCODING parameters, flag names,
// escape removal and the decoding of a value through its transfer encoding
// and charset into UCS-2 text (or bytes), and the date check.
#include <string.h>

#include "smlds_vitem_line.h"
#include "tnc_base64.h"
#include "tnc_charset.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_qp.h"
#include "tnc_str.h"

namespace {

struct NameCode {
  const char *pName;
  uint8_t nCode;
};

// First match in table order wins.
const NameCode kCharsets[] = {
    {"UTF-8", SMLDS_CHARSET_UTF8},    {"ISO-8859-1", SMLDS_CHARSET_LATIN1},
    {"ASCII", SMLDS_CHARSET_ASCII},   {"UTF-7", SMLDS_CHARSET_UTF7},
    {"UCS2", SMLDS_CHARSET_UCS2},     {"SHIFT_JIS", SMLDS_CHARSET_SHIFT_JIS},
    {"CHARSET", SMLDS_CHARSET_OTHER},
};
const NameCode kEncodings[] = {
    {"QUOTED-PRINTABLE", SMLDS_ENCODING_QP},
    {"BASE64", SMLDS_ENCODING_BASE64},
    {"7BIT", SMLDS_ENCODING_7BIT},
    {"8BIT", SMLDS_ENCODING_8BIT},
};

char upperOf(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the upper-case name stands at text, letter case ignored.
bool namedAt(const char *text, const char *name) {
  for (; *name; ++text, ++name) {
    if (upperOf(*text) != *name) return false;  // also at the text's end
  }
  return true;
}

// The first row named anywhere in text, letter case ignored: one pass over
// the text, trying at each byte only the rows that begin with it (a mask of
// row numbers per byte, either letter case).
template <size_t N>
uint8_t findCode(const char *text, const NameCode (&table)[N]) {
  static_assert(N <= 8, "row masks are 8 bits");
  struct Starts {
    uint8_t rows[256] = {};
    explicit Starts(const NameCode (&t)[N]) {
      for (size_t r = 0; r < N; ++r) {
        char c = t[r].pName[0];
        rows[static_cast<uint8_t>(c)] |= 1u << r;
        if (c >= 'A' && c <= 'Z') rows[static_cast<uint8_t>(c - 'A' + 'a')] |= 1u << r;
      }
    }
  };
  static const Starts starts(table);
  if (!text) return 0;
  size_t best = N;
  for (const char *p = text; *p && best != 0; ++p) {
    unsigned m = starts.rows[static_cast<uint8_t>(*p)] & ((1u << best) - 1);
    for (size_t r = 0; m; ++r, m >>= 1) {
      if ((m & 1) && namedAt(p, table[r].pName)) {
        best = r;
        break;
      }
    }
  }
  return best < N ? table[best].nCode : 0;
}

}  // namespace

uint8_t smldsVItemGetCharset(const char *nameAndParameters) {
  return findCode(nameAndParameters, kCharsets);
}

uint8_t smldsVItemGetEncoding(const char *nameAndParameters) {
  return findCode(nameAndParameters, kEncodings);
}

void smldsVItemGetFlagValue(const char *name, uint32_t *flags, const tVItemFlag *table) {
  if (!name || !flags || !table) return;
  for (const tVItemFlag *row = table; row->pName; ++row) {
    if (tncStrICmp(name, row->pName) == 0) *flags |= row->nValue;
  }
}

uint32_t smldsDecodeEscape(char *buffer, uint32_t length, uint8_t charset, uint8_t encoding) {
  // Nothing moves before the first backslash; most values have none.
  uint32_t w = static_cast<uint32_t>(strnlen(buffer, length));
  const char *first = static_cast<const char *>(memchr(buffer, '\\', w));
  if (!first) {
    buffer[w] = '\0';
    return w;
  }
  w = static_cast<uint32_t>(first - buffer);
  for (uint32_t r = w; r < length && buffer[r]; ++r) {
    if (buffer[r] == '\\' && r + 1 < length && buffer[r + 1] &&
        smldsIsEscapeCharIsEscape(buffer, buffer + r, charset, encoding)) {
      ++r;  // the backslash goes, the byte after it stays whatever it is
    }
    buffer[w++] = buffer[r];
  }
  buffer[w] = '\0';
  return w;
}

// Values are decoded without trace lines: a line per step of every value cost
// more than the decoding, and would put every decoded name, number and note
// into the system log.
int smldsDecodingValue(char *value, uint32_t length, uint16_t *output, uint32_t capacity,
                       uint8_t encoding, uint8_t charset, uint8_t defaultCharset) {
  if (!value || length == 0 || !output) return 0;
  uint8_t cs = charset ? charset : defaultCharset;
  uint32_t n = smldsDecodeEscape(value, length, cs, encoding);

  uint8_t *decoded = nullptr;
  uint32_t decodedLength = 0;
  if (encoding == SMLDS_ENCODING_BASE64) {
    if (!tncBase64Decode(value, &decoded, &decodedLength)) decoded = nullptr;
  } else if (encoding == SMLDS_ENCODING_QP) {
    if (tncQpDecode(value, &decoded, &decodedLength) != TNC_SUCCESS) decoded = nullptr;
  }
  const char *bytes = decoded ? reinterpret_cast<const char *>(decoded) : value;
  if (!decoded) decodedLength = n;

  if (cs == SMLDS_CHARSET_LATIN1) {
    uint32_t units = tncLatin1ToUcs2(output, capacity, bytes, decodedLength);
    output[units] = 0;
  } else if (cs == SMLDS_CHARSET_UTF8) {
    tncUtf8ToUcs2(output, capacity + 1, bytes, decodedLength);
  } else {
    // Other charsets are kept as bytes, within the member's bytes.
    uint32_t room = capacity * 2 + 1;
    uint32_t copy = decodedLength < room ? decodedLength : room;
    char *out = reinterpret_cast<char *>(output);
    memcpy(out, bytes, copy);
    out[copy] = '\0';
  }
  tncMemFree(decoded);
  return 1;
}

TncErrorCode smldsVItemGetString(tVItemEntry *entry, uint16_t **member, uint8_t defaultCharset) {
  if (!entry || !member) return SML_VITEM_DECODING_FAILED;
  tncMemFree(*member);
  uint32_t length = tncStrLen(entry->pValue);
  *member = static_cast<uint16_t *>(tncMemAlloc((length + 1) * 2));
  if (*member && smldsDecodingValue(entry->pValue, length, *member, length,
                                    smldsVItemGetEncoding(entry->pName),
                                    smldsVItemGetCharset(entry->pName), defaultCharset)) {
    return TNC_SUCCESS;
  }
  tncLogPrint("[smldsVItemGetString]DecodingValue failed at  pTag=%s\n", entry->pName);
  tncMemFree(*member);
  *member = nullptr;
  return SML_VITEM_DECODING_FAILED;
}

char *smldsVItemGetBytes(tVItemEntry *entry) {
  uint16_t *block = nullptr;
  if (smldsVItemGetString(entry, &block, SMLDS_CHARSET_NONE) != TNC_SUCCESS) return nullptr;
  return reinterpret_cast<char *>(block);
}

TncErrorCode smldsVItemGetDate(tVItemEntry *entry, TncGlobalTime **member, const char *warning,
                               TncErrorCode invalid) {
  char *bytes = smldsVItemGetBytes(entry);
  if (!bytes) {
    tncLogText(warning);
    return SML_VITEM_NO_VALUE;
  }
  TncGlobalTime *date = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
  bool ok = date && tncTimeParseString(bytes, date) && smldsVItemIsValidDateTime(date);
  tncMemFree(bytes);
  if (!ok) {
    tncMemFree(date);
    return invalid;
  }
  tncMemFree(*member);
  *member = date;
  return TNC_SUCCESS;
}

int smldsVItemIsValidDateTime(const TncGlobalTime *t) {
  if (!t) return 0;
  if (t->month < 1 || t->month > 12) return 0;
  if (t->year < 1 || t->year > 9999) return 0;
  int lastDay = t->month == 2 ? 29 : 31;
  if (t->day < 1 || t->day > lastDay) return 0;
  if (t->hour < 0 || t->hour > 24) return 0;
  if (t->minute < 0 || t->minute > 59) return 0;
  return t->second >= 0 && t->second <= 59;
}
