// JSON reading and writing for the vObject tool.
#include "vitem_json.h"

#include <stdio.h>

namespace {

// Reads JSON by recursive descent and writes JSON strings from UTF-8 or UCS-2 text. A reader keeps
// a reference to the text and one position that its methods advance, so the text must outlive it
// and each method starts where the last one stopped. A method that fails returns false up through
// its callers, and the first message is the one reported. Parsing a document also requires that
// nothing but blanks follows its value.
struct Reader {
  const std::string &s;
  size_t i = 0;
  std::string error;

  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  }
  // Always returns false, so callers can return its result directly. The first message is kept
  // because it is nearest to the cause.
  bool fail(const char *what) {
    if (error.empty()) error = std::string(what) + " at offset " + std::to_string(i);
    return false;
  }
  // Puts the high bits in the lead byte and six bits in each following byte: 20AC becomes E2 82
  // AC. The caller passes at most 10FFFF.
  static void putUtf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads exactly four digits, of either case, and leaves i after them; the length is checked
  // first so the loop cannot run past the end.
  bool hex4(uint32_t &v) {
    if (i + 4 > s.size()) return fail("short \\u escape");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s[i++];
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return fail("bad \\u escape");
      v = v << 4 | static_cast<uint32_t>(d);
    }
    return true;
  }
  // Expects i on the opening quote and leaves it after the closing one. Decoded text is appended
  // to out.
  bool string(std::string &out) {
    ++i;  // opening quote
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return fail("short escape");
      char e = s[i++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          uint32_t v = 0;
          if (!hex4(v)) return false;
          if (v >= 0xD800 && v < 0xDC00 && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
            size_t back = i;
            i += 2;
            uint32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low < 0xE000) {
              v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape was no low surrogate, so the position goes back and the loop
              // reads it again on its own.
              i = back;
            }
          }
          putUtf8(out, v);
          break;
        }
        default:
          out += e;
          break;
      }
    }
    if (i >= s.size()) return fail("unterminated string");
    ++i;
    return true;
  }
  bool value(JsonValue &v, int depth) {
    // The document's own value has depth 0, so 64 levels below it are accepted. The limit bounds
    // the recursion.
    if (depth > 64) return fail("too deep");
    blanks();
    if (i >= s.size()) return fail("value expected");
    char c = s[i];
    if (c == '{') {
      v.kind = JsonValue::kObject;
      ++i;
      blanks();
      if (i < s.size() && s[i] == '}') return ++i, true;
      for (;;) {
        blanks();
        if (i >= s.size() || s[i] != '"') return fail("member name expected");
        std::string name;
        if (!string(name)) return false;
        blanks();
        if (i >= s.size() || s[i] != ':') return fail("':' expected");
        ++i;
        JsonValue member;
        if (!value(member, depth + 1)) return false;
        // Name and value are added together and only after the member was read, so both lists keep
        // the same length and order.
        v.names.push_back(name);
        v.values.push_back(std::move(member));
        blanks();
        if (i < s.size() && s[i] == ',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == '}') return ++i, true;
        return fail("',' or '}' expected");
      }
    }
    if (c == '[') {
      v.kind = JsonValue::kArray;
      ++i;
      blanks();
      if (i < s.size() && s[i] == ']') return ++i, true;
      for (;;) {
        JsonValue item;
        if (!value(item, depth + 1)) return false;
        v.items.push_back(std::move(item));
        blanks();
        if (i < s.size() && s[i] == ',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == ']') return ++i, true;
        return fail("',' or ']' expected");
      }
    }
    if (c == '"') {
      v.kind = JsonValue::kString;
      return string(v.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind = JsonValue::kNumber;
      bool negative = c == '-';
      if (negative) ++i;
      int64_t n = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Beyond 2^40 further digits are consumed but no longer change n, which keeps the product
        // far from the int64_t limit. Only integers are read: in 1.5 the point is left over and
        // the caller rejects it.
        if (n < (int64_t{1} << 40)) n = n * 10 + (s[i] - '0');
        ++i;
      }
      v.number = negative ? -n : n;
      return true;
    }
    for (const char *word : {"true", "false", "null"}) {
      std::string w = word;
      if (s.compare(i, w.size(), w) == 0) {
        i += w.size();
        v.kind = w == "null" ? JsonValue::kNull : JsonValue::kBool;
        v.b = w == "true";
        return true;
      }
    }
    return fail("unexpected character");
  }
};

void escapeUnit(std::string &out, uint32_t u) {
  // A backslash, u, four digits and the NUL take seven bytes; callers pass values up to FFFF.
  char tmp[8];
  snprintf(tmp, sizeof tmp, "\\u%04x", u);
  out += tmp;
}

}  // namespace

// Searches in text order, so the first of several equal names wins. Values that are not objects
// have no names and give null. The pointer stays valid while this object is unchanged.
const JsonValue *JsonValue::get(const std::string &name) const {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

// On failure out may hold the part that was read before the error.
bool jsonParse(const std::string &text, JsonValue &out, std::string &error) {
  Reader r{text, 0, {}};
  if (!r.value(out, 0)) {
    error = r.error;
    return false;
  }
  r.blanks();
  if (r.i != text.size()) {
    error = "trailing bytes";
    return false;
  }
  return true;
}

std::string jsonQuote(const std::string &utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // As a signed char, a byte from 80 up would be negative and be taken for a control character.
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      escapeUnit(out, c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string jsonQuoteUnits(const uint16_t *units) {
  std::string out = "\"";
  // A null pointer gives an empty JSON string, and the text ends at its first zero unit.
  for (const uint16_t *p = units; p && *p; ++p) {
    uint32_t u = *p;
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u < 0x20 || (u >= 0xD800 && u < 0xE000)) {
      escapeUnit(out, u);
    } else {
      Reader::putUtf8(out, u);
    }
  }
  return out + "\"";
}
