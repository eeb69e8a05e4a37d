// Helpers of the vObject codec tests: UCS-2 texts to and from UTF-8, records
// around an item text, and entries built from a name part and a value.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "smlds_vitem_api.h"
#include "smlds_vitem_line.h"
#include "tnc_charset.h"
#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wstr.h"

// A new UCS-2 block (tncMemAlloc) holding the UTF-8 text.
inline uint16_t *newUnits(const std::string &utf8) {
  uint32_t n = static_cast<uint32_t>(utf8.size());
  uint16_t *out = static_cast<uint16_t *>(tncMemAlloc((n + 1) * 2));
  tncUtf8ToUcs2(out, n + 1, utf8.data(), n);
  return out;
}

inline std::string utf8Of(const uint16_t *units) {
  if (!units) return "<null>";
  uint32_t n = tncWStrLen(units);
  std::string out(3 * n + 1, '\0');
  tncUcs2ToUtf8(&out[0], static_cast<uint32_t>(out.size()), units, n);
  out.resize(strlen(out.c_str()));
  return out;
}

// The bytes a decoder copied unchanged into a UCS-2 member.
inline std::string bytesOf(const uint16_t *units) {
  return units ? std::string(reinterpret_cast<const char *>(units)) : "<null>";
}

template <class Record>
Record *recordFor(const std::string &text) {
  Record *r = static_cast<Record *>(tncMemAlloc(sizeof(Record)));
  r->pItemText = tncStrDup(text.c_str());
  return r;
}

// One property entry over writable copies of its texts.
struct TestEntry {
  std::string name, value;
  tVItemEntry entry;
  TestEntry(uint32_t id, std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {
    entry = {id, &name[0], &value[0]};
  }
  TestEntry(const TestEntry &) = delete;
  TestEntry &operator=(const TestEntry &) = delete;
  tVItemEntry *get() { return &entry; }
};

// Text written into a fresh buffer by a writer.
template <class Write>
std::string written(Write &&write) {
  TncDataBuffer *buffer = nullptr;
  tncBufferCreate(&buffer, 64);
  write(buffer);
  std::string out(reinterpret_cast<const char *>(tncBufferGetData(buffer, 0)),
                  tncBufferGetLength(buffer));
  tncBufferDelete(buffer);
  return out;
}

inline std::string encodedCard(uint32_t templet, tVCardData *card) {
  char *text = nullptr;
  smldsVitemApiEncodevCard(templet, &text, card);
  std::string out = text ? text : "<null>";
  tncMemFree(text);
  return out;
}

inline std::string encodedCal(uint32_t templet, tVCalData *cal) {
  char *text = nullptr;
  smldsVitemApiEncodevCal(templet, &text, cal);
  std::string out = text ? text : "<null>";
  tncMemFree(text);
  return out;
}

inline std::string encodedNote(uint32_t templet, tVNoteData *note) {
  char *text = nullptr;
  smlEncodevNote(templet, &text, note);
  std::string out = text ? text : "<null>";
  tncMemFree(text);
  return out;
}
