// Splitting of vObject texts: an item text into property entries (unfolding
// and quoted-printable soft breaks, in place over one working copy), and a
// value into its components, with the Shift_JIS test that tells an escaping
// backslash from the second byte of a double-byte character.
#include <string.h>

#include "smlds_vitem_line.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Bytes that open a double-byte Shift_JIS character whose second byte can be
// 0x5C (42 of them).
bool isShiftJisLead(uint8_t b) {
  if (b == 0x81 || b == 0x83 || b == 0x84 || b == 0x87) return true;
  if (b >= 0x89 && b <= 0x9F) return true;
  if (b >= 0xE0 && b <= 0xEA) return true;
  return b == 0xED || b == 0xEE || b == 0xFA || b == 0xFB;
}

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Length of the line end at p (CR LF, CR or LF).
uint32_t lineEndLength(const char *p) {
  return (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
}

// Whether the name and parameters in [name, end) say QUOTED-PRINTABLE
// (upper case, as the transfer encoding is written).
bool namesQuotedPrintable(const char *name, const char *end) {
  static const char kQp[] = "QUOTED-PRINTABLE";
  const size_t n = sizeof kQp - 1;
  while (static_cast<size_t>(end - name) >= n) {
    const char *q =
        static_cast<const char *>(memchr(name, 'Q', static_cast<size_t>(end - name) - n + 1));
    if (!q) return false;
    if (memcmp(q, kQp, n) == 0) return true;
    name = q + 1;
  }
  return false;
}

// Bytes the entry reader stops at; every other byte is copied as it is.
struct StopBytes {
  bool stop[256] = {};
  constexpr StopBytes() {
    for (uint8_t b : {uint8_t{0}, uint8_t{':'}, uint8_t{'\r'}, uint8_t{'\n'}, uint8_t{'='}}) {
      stop[b] = true;
    }
  }
};
constexpr StopBytes kStop;

// The first stop byte at or after p. Most runs are short (a name, a
// quoted-printable octet); a long one (a base64 line) goes to the C
// library's search.
char *skipOrdinary(char *p) {
  for (int i = 0; i < 16; ++i, ++p) {
    if (kStop.stop[static_cast<uint8_t>(*p)]) return p;
  }
  return p + strcspn(p, ":\r\n=");
}

// Reads one entry starting at p; rewrites it in place. Returns where the next
// entry may start and sets *name / *value (value NULL when there is no ':').
char *readEntry(char *p, char **name, char **value) {
  *name = p;
  *value = nullptr;
  char *w = nullptr;
  bool qp = false;
  for (;;) {
    // A run of ordinary bytes moves as one block (it stays put before the ':').
    if (w && w != p) {
      // Compacting: short runs (quoted-printable octets) are copied byte by
      // byte, the rest of a long one in one move.
      int i = 0;
      for (; i < 16 && !kStop.stop[static_cast<uint8_t>(*p)]; ++i) *w++ = *p++;
      if (i == 16) {
        char *run = p;
        p = skipOrdinary(p);
        memmove(w, run, static_cast<size_t>(p - run));
        w += p - run;
      }
    } else {
      p = skipOrdinary(p);
      if (w) w = p;  // nothing removed yet: the value stays where it is
    }
    char c = *p;
    if (c == '\0') {
      if (w) *w = '\0';
      return p;
    }
    if (c == ':') {
      if (w) {
        *w++ = c;
      } else {
        *p = '\0';
        qp = namesQuotedPrintable(*name, p);
        w = p + 1;
        *value = w;
      }
      ++p;
      continue;
    }
    if (isLineEnd(c)) {
      uint32_t eol = lineEndLength(p);
      if (p[eol] == ' ' || p[eol] == '\t') {  // folded line
        p += eol + 1;
        continue;
      }
      *p = '\0';
      if (w) *w = '\0';
      return p + eol;
    }
    // '='
    if (qp && w && isLineEnd(p[1])) {  // soft line break
      p += 1 + lineEndLength(p + 1);
      continue;
    }
    if (w) *w++ = c;
    ++p;
  }
}

// An entry list in one block: the list (its address is the block's), then a
// node and an entry per slot.
struct EntrySlot {
  TncListNode node;
  tVItemEntry entry;
};
static_assert(sizeof(TncList) % alignof(EntrySlot) == 0, "slots follow the list aligned");

}  // namespace

int smldsIsEscapeCharIsEscape(const char *base, const char *work, uint8_t charset,
                              uint8_t encoding) {
  if (base == work) {
    tncLogText("[smldsIsEscapeCharIsEscape] pBase==pWork. It is Escape char.");
    return 1;
  }
  if (charset != SMLDS_CHARSET_SHIFT_JIS) {
    tncLogText("[smldsIsEscapeCharIsEscape] end. It is Escape char.\n");
    return 1;
  }
  uint8_t before = static_cast<uint8_t>(work[-1]);
  if (encoding == SMLDS_ENCODING_QP && work - base >= 3 && work[-3] == '=') {
    int high = hexValue(static_cast<uint8_t>(work[-2]));
    int low = hexValue(static_cast<uint8_t>(work[-1]));
    if (high >= 0 && low >= 0) before = static_cast<uint8_t>(high << 4 | low);
  }
  if (before == 0 || isShiftJisLead(before)) {
    tncLogText("[smldsIsEscapeCharIsEscape] end. It is Data char.\n");
    return 0;
  }
  tncLogText("[smldsIsEscapeCharIsEscape] end. It is Escape char.\n");
  return 1;
}

const char *smldsVItemSplit(const char *text, const char *separators, char *buffer,
                            uint32_t capacity, const tVItemSplitMode *mode) {
  if (!text || capacity == 0 || !buffer) return nullptr;
  uint8_t stop = mode ? mode->nStop : 0;
  uint8_t charset = mode ? mode->nCharset : 0;
  uint8_t encoding = mode ? mode->nEncoding : 0;
  bool isSeparator[256] = {};
  for (const char *s = separators; s && *s; ++s) isSeparator[static_cast<uint8_t>(*s)] = true;
  const char *p = text;
  if (stop == 0) {
    while (*p && isSeparator[static_cast<uint8_t>(*p)]) ++p;
    if (!*p) return nullptr;
  }
  uint32_t n = 0;
  auto store = [&](char c) {
    if (n + 1 < capacity) buffer[n++] = c;
  };
  while (*p) {
    char c = *p;
    if (c == '\\' && smldsIsEscapeCharIsEscape(text, p, charset, encoding)) {
      store(c);
      ++p;
      if (*p) store(*p++);
      continue;
    }
    if (isSeparator[static_cast<uint8_t>(c)]) {
      buffer[n] = '\0';
      return stop == 0 ? p : p + 1;
    }
    store(c);
    ++p;
  }
  buffer[n] = '\0';
  return nullptr;
}

TncList *smldsVItemGetList(char *text, const tVItemTag *table) {
  if (!text || !table) return nullptr;
  // The list, its nodes and its entries are one block: an entry holds at
  // least its own ':', so the text's colons bound their number.
  uint32_t colons = 0;
  for (const char *c = text; (c = strchr(c, ':')) != nullptr; ++c) ++colons;
  if (colons == 0) return nullptr;
  TncList *list = static_cast<TncList *>(
      tncMemAllocRaw2(static_cast<uint32_t>(sizeof(TncList) + colons * sizeof(EntrySlot))));
  if (!list) return nullptr;
  EntrySlot *slots = reinterpret_cast<EntrySlot *>(list + 1);
  list->count = 0;
  list->head = list->cursor = list->tail = nullptr;
  char *p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') break;  // entries end at the terminator, never beyond it
    char *name;
    char *value;
    p = readEntry(p, &name, &value);
    if (!value) continue;  // a line without ':'
    const char *n = name;
    while (*n == ';' || *n == ' ') ++n;
    uint32_t length = static_cast<uint32_t>(strcspn(n, "; "));
    const tVItemTag *row = table;
    char first = n[0] >= 'a' && n[0] <= 'z' ? static_cast<char>(n[0] - 'a' + 'A') : n[0];
    while (row->pName && (row->pName[0] != first || !smldsVItemSameName(n, length, row->pName))) {
      ++row;
    }
    if (!row->pName) {
      tncLogPrint("[smldsVItemGetList]Discard by not supported tag[%.*s]\n",
                  static_cast<int>(length), n);
      continue;
    }
    EntrySlot &slot = slots[list->count];
    slot.entry.nId = row->nId;
    slot.entry.pName = name;
    slot.entry.pValue = value;
    slot.node.element = &slot.entry;
    slot.node.next = nullptr;
    if (list->tail)
      list->tail->next = &slot.node;
    else
      list->head = &slot.node;
    list->tail = &slot.node;
    ++list->count;
  }
  if (list->count == 0) {
    tncMemFree(list);
    return nullptr;
  }
  return list;
}

TncList *smldsVNoteGetList(char *text) {
  return smldsVItemGetList(text, SMLDS_VNOTE_TAG);
}
TncList *smldsVCalGetList(char *text) {
  return smldsVItemGetList(text, SMLDS_VCAL_TAG);
}
TncList *smldsVCardGetList(char *text) {
  return smldsVItemGetList(text, SMLDS_VCARD_TAG);
}

void smldsVItemFreeList(TncList *list) {
  tncMemFree(list);  // the block the list heads
}

const char *smldsVItemSkipSpaces(const char *text) {
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  return text;
}
