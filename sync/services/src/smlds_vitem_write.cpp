// Writing vObject values and lines: UCS-2 text into its written form
// (charset, escapes, transfer encoding), the parameter, flag-name, type-name
// and tag-name appenders, and the line writers with their 76-column layout of
// quoted-printable and base64 values.
#include <string.h>

#include "smlds_vitem_line.h"
#include "tnc_base64.h"
#include "tnc_charset.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_qp.h"
#include "tnc_str.h"
#include "tnc_wstr.h"

namespace {

// Turns UCS-2 text into property lines appended to a TncDataBuffer. smldsVItemEncodeValue converts
// the charset first, then escapes, then applies the transfer encoding; the line writers put the
// result behind a head and fold quoted-printable and base64 values. Heads are grown in a
// std::string by the parameter, flag and type appenders before the line is written. An encoded
// value is one heap string owned by the caller, and an append error ends the line being written
// and is returned.
constexpr uint32_t kLineColumns = 76;
const char kCrLf[] = "\r\n";

// A soft break "=" CR LF as the quoted-printable encoder writes it.
bool isSoftBreak(const char *p) {
  return p[0] == '=' && p[1] == '\r' && p[2] == '\n';
}

// An empty piece counts as written, without a call to tncBufferAppend.
TncErrorCode append(TncDataBuffer *buffer, const char *bytes, uint32_t n) {
  return n ? tncBufferAppend(buffer, bytes, n) : TNC_SUCCESS;
}

// The value's characters in lines of at most 76 columns, each but the last
// ended by "=" CR LF; an "=XX" escape is never split.
std::string layOutQp(const char *head, const char *value) {
  std::string out(head);
  // The head takes up columns too, so the first line holds fewer value characters than the later
  // ones.
  uint32_t column = static_cast<uint32_t>(out.size());
  for (const char *p = value; *p;) {
    // The encoder knows nothing of the head, so its breaks are dropped and new ones are placed
    // from the real column.
    if (isSoftBreak(p)) {
      p += 3;
      continue;
    }
    uint32_t n = 1;
    // The two lookahead tests stop at the terminator, so an escape cut short at the end is copied
    // one byte at a time and nothing past the string is read.
    if (*p == '=' && p[1] && p[2]) n = 3;
    // The last column is kept for the "=" of a break. An escape at column 72 fits, ending at 75;
    // at column 73 it would reach 76, so the line is broken first.
    if (column + n > kLineColumns - 1) {
      out += "=\r\n";
      column = 0;
    }
    out.append(p, n);
    column += n;
    p += n;
  }
  return out;
}

// vCard 2.1 base64: continuation lines start with a blank; an empty line ends
// the value.
std::string layOutBase64(const char *head, const char *value) {
  std::string out(head);
  uint32_t column = static_cast<uint32_t>(out.size());
  for (const char *p = value; *p; ++p) {
    char c = *p;
    // Line breaks and blanks already in the base64 text would upset the column count, and the
    // folding below sets its own.
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    if (column >= kLineColumns) {
      out += "\r\n ";
      // The leading blank counts as a column, so a continuation line carries 75 value characters.
      column = 1;
    }
    out += c;
    ++column;
  }
  // Ends the last value line only; the CR LF added by smldsVItemWriteEncodedLine then forms the
  // empty line.
  out += kCrLf;
  return out;
}

}  // namespace

// Copies text up to length or its first NUL and returns the written length without the terminator.
// A special gets a backslash when it is the first byte, a semicolon, or a backslash that
// smldsIsEscapeCharIsEscape confirms for the charset: "a;b" becomes "a\;b".
uint32_t smldsEncodeEscape(const char *text, uint32_t length, char *output, uint32_t capacity,
                           const char *specials, uint8_t charset) {
  if (!output || capacity == 0) return 0;
  uint32_t w = 0;
  for (uint32_t r = 0; r < length && text[r]; ++r) {
    char c = text[r];
    if (strchr(specials, c) &&
        (r == 0 || c == ';' ||
         (c == '\\' && smldsIsEscapeCharIsEscape(text, text + r, charset, 0)))) {
      tncLogPrint("[smldsEncodeEscape] add Escape char. *sp=0x%x\n",
                  static_cast<unsigned>(static_cast<uint8_t>(c)));
      // Leaves a byte free for the terminator written after the loop.
      if (w + 1 >= capacity) break;
      output[w++] = '\\';
    }
    if (w + 1 >= capacity) break;
    output[w++] = c;
  }
  output[w] = '\0';
  return w;
}

// Gives the quoted-printable form on a single line, with the encoder's soft breaks removed. Zero
// length and a failed encoding both give an empty string.
std::string smldsVItemQpUnbroken(const char *bytes, uint32_t length) {
  std::string out;
  char *qp = nullptr;
  if (length == 0 || tncQpEncode(reinterpret_cast<const uint8_t *>(bytes), length, &qp) != 0) {
    return out;
  }
  for (const char *p = qp; *p;) {
    if (isSoftBreak(p)) {
      p += 3;
    } else {
      out += *p++;
    }
  }
  tncMemFree(qp);
  return out;
}

// On success the caller owns *output and frees it with tncMemFree. Empty text or a failed
// allocation leaves it null, but a null text returns before *output is touched, so callers set
// their pointer to null beforehand.
void smldsVItemEncodeValue(char **output, const uint16_t *text, uint8_t charset, uint8_t encoding,
                           int escapeSemicolons) {
  if (!output || !text) return;
  *output = nullptr;
  uint32_t units = tncWStrLen(text);
  if (units == 0) return;
  // A UCS-2 unit takes at most three bytes in UTF-8, so 5 units get 15 bytes plus 7 to spare.
  uint32_t size = 3 * units + 7;
  char *bytes = static_cast<char *>(tncMemAlloc(size));
  if (!bytes) return;
  uint32_t length;
  if (charset == SMLDS_CHARSET_ASCII) {
    for (uint32_t i = 0; i < units; ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    length = units;
  } else {
    tncUcs2ToUtf8(bytes, size, text, units);
    length = tncStrLen(bytes);
  }
  // Values without a character to escape skip the second buffer.
  if (memchr(bytes, '\\', length) || (escapeSemicolons && memchr(bytes, ';', length))) {
    // Worst case: a backslash before each byte, plus the terminator, so 10 bytes need 21.
    uint32_t escapedSize = 2 * length + 1;
    char *escaped = static_cast<char *>(tncMemAlloc(escapedSize));
    if (!escaped) {
      tncMemFree(bytes);
      return;
    }
    length = smldsEncodeEscape(bytes, length, escaped, escapedSize, "\\;", charset);
    tncMemFree(bytes);
    bytes = escaped;
  }
  if (encoding == SMLDS_ENCODING_BASE64) {
    char *b64 = nullptr;
    tncBase64Encode(reinterpret_cast<const uint8_t *>(bytes), length, &b64);
    tncMemFree(bytes);
    // The encoder's block replaces the plain bytes, which are freed first; from here on only one
    // block is owned.
    bytes = b64;
  } else if (encoding == SMLDS_ENCODING_QP) {
    char *qp = nullptr;
    if (tncQpEncode(reinterpret_cast<const uint8_t *>(bytes), length, &qp) != 0) qp = nullptr;
    tncMemFree(bytes);
    bytes = qp;
  }
  *output = bytes;
}

void smldsVItemAppendCharset(std::string &text, uint8_t charset) {
  switch (charset) {
    case SMLDS_CHARSET_LATIN1:
      text += ";CHARSET=LATIN1";
      break;
    case SMLDS_CHARSET_UTF7:
      text += ";CHARSET=UTF-7";
      break;
    case SMLDS_CHARSET_UTF8:
      text += ";CHARSET=UTF-8";
      break;
    case SMLDS_CHARSET_SHIFT_JIS:
      text += ";CHARSET=SHIFT_JIS";
      break;
    // The remaining charsets, ASCII among them, add no parameter.
    default:
      break;
  }
}

void smldsVItemAppendEncoding(std::string &text, uint8_t encoding) {
  if (encoding == SMLDS_ENCODING_BASE64) text += ";ENCODING=BASE64";
  if (encoding == SMLDS_ENCODING_QP) text += ";ENCODING=QUOTED-PRINTABLE";
}

void smldsVItemAppendFlagNames(std::string &text, uint32_t flags, const tVItemFlag *table) {
  for (const tVItemFlag *row = table; row->pName && flags; ++row) {
    if (!(flags & row->nValue)) continue;
    text += row->pName;
    // Clearing the written bits stops a later row with the same value from repeating them, and
    // ends the loop early. With flags 5 and rows 1 and 4, the first name leaves 4, so a ";"
    // follows; the second leaves 0 and gets none.
    flags &= ~row->nValue;
    if (flags) text += ';';
  }
}

void smldsVItemAppendTypeNames(std::string &text, const uint32_t *types, const tVItemFlag *table) {
  // The list ends at its first 0 or after SMLDS_VCARD_TYPE_MAX entries. A type without a row in
  // the table is passed over.
  for (uint32_t i = 0; i < SMLDS_VCARD_TYPE_MAX && types[i]; ++i) {
    for (const tVItemFlag *row = table; row->pName; ++row) {
      if (row->nValue == types[i]) {
        text += ';';
        text += row->pName;
        break;
      }
    }
  }
}

void smldsVItemGetTagName(uint32_t id, std::string &text, const tVItemTag *table) {
  for (const tVItemTag *row = table; row->pName; ++row) {
    if (row->nId == id) {
      text = row->pName;
      return;
    }
  }
  // An unknown id must not leave the caller with the name from an earlier call.
  text.clear();
}

// A null value writes the head alone, as for BEGIN and END lines. After a failure the pieces
// already appended stay in the buffer.
TncErrorCode smldsVItemWriteLine(TncDataBuffer *buffer, const char *head, const char *value) {
  TncErrorCode rc = append(buffer, head, tncStrLen(head));
  if (rc == TNC_SUCCESS && value) rc = append(buffer, value, tncStrLen(value));
  if (rc == TNC_SUCCESS) rc = append(buffer, kCrLf, 2);
  return rc;
}

TncErrorCode smldsVItemWriteEncodedLine(TncDataBuffer *buffer, const char *head, const char *value,
                                        uint8_t encoding) {
  if (encoding != SMLDS_ENCODING_QP && encoding != SMLDS_ENCODING_BASE64) {
    return smldsVItemWriteLine(buffer, head, value);
  }
  std::string line = encoding == SMLDS_ENCODING_QP ? layOutQp(head, value ? value : "")
                                                   : layOutBase64(head, value ? value : "");
  // Closes a quoted-printable line; after base64 it is the empty line that ends the value.
  line += kCrLf;
  return append(buffer, line.data(), static_cast<uint32_t>(line.size()));
}

TncErrorCode smldsVItemWriteValueLine(TncDataBuffer *buffer, const char *head, const uint16_t *text,
                                      uint8_t charset, uint8_t encoding) {
  char *value = nullptr;
  smldsVItemEncodeValue(&value, text, charset, encoding, 0);
  // Text that yields no value gets no line and still counts as success, so the caller goes on to
  // its next property.
  if (!value || !*value) {
    tncMemFree(value);
    return TNC_SUCCESS;
  }
  TncErrorCode rc = smldsVItemWriteEncodedLine(buffer, head, value, encoding);
  tncMemFree(value);
  return rc;
}
