// vitem_tool: the agent's vObject codec by hand.
//   vitem_tool decode vcard|vcal|vnote [template] FILE   decoded record as JSON
//   vitem_tool encode vcard|vcal|vnote [template] JSON   the written item text
// Texts are UTF-8 in JSON; byte members that are not UTF-8 are {"hex": "..."};
// type lists are names; flag words are numbers; dates are
// "YYYYMMDDTHHMMSS[Z]" texts (BDAY and X-ANNIVERSARY objects).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "smlds_vitem_api.h"
#include "smlds_vitem_line.h"
#include "tnc_charset.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wstr.h"
#include "vitem_json.h"

namespace {

// ---------- writing JSON ----------

struct Obj {
  // The brace is there from the start, so a size above 1 means a member was written and the next
  // one needs a comma.
  std::string s = "{";
  // The key is quoted here, but the value is inserted as it is and must already be JSON.
  void add(const char *key, const std::string &json) {
    if (s.size() > 1) s += ", ";
    s += jsonQuote(key) + ": " + json;
  }
  std::string done() { return s + "}"; }
};

// The items must already be JSON texts; an empty vector gives [].
std::string arr(const std::vector<std::string> &items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
  return s + "]";
}

// Checks the bit patterns of lead and continuation bytes. bytesJson uses the answer to choose
// between plain text and hexadecimal.
bool isUtf8(const std::string &b) {
  for (size_t i = 0; i < b.size();) {
    uint8_t c = static_cast<uint8_t>(b[i]);
    // The top bits of the lead byte give the length: C3 >> 5 is 6, so two bytes; E2 >> 4 is 14, so
    // three; F0 >> 3 is 30, so four. A stray continuation byte gets 0 and fails.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > b.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<uint8_t>(b[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Takes a length, so the bytes need no terminator. Bytes FF 41, which are not UTF-8, become
// {"hex": "ff41"}, a form that bytesOf turns back into the same bytes.
std::string bytesJson(const char *p, size_t n) {
  std::string b(p, n);
  if (isUtf8(b)) return jsonQuote(b);
  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  for (char c : b) {
    hex += kHex[static_cast<uint8_t>(c) >> 4];
    hex += kHex[static_cast<uint8_t>(c) & 15];
  }
  Obj o;
  o.add("hex", jsonQuote(hex));
  return o.done();
}

std::string typesJson(const uint32_t *types) {
  std::vector<std::string> names;
  // A zero ends the list, but a full array has no zero, so the size limit is tested first.
  for (uint32_t i = 0; i < SMLDS_VCARD_TYPE_MAX && types[i]; ++i) {
    // A value without a row in the table stays a bare number, which readTypes stores back
    // unchanged.
    std::string name = std::to_string(types[i]);
    for (const tVItemFlag *row = SMLDS_VCARD_TYPE; row->pName; ++row) {
      if (row->nValue == types[i]) {
        name = jsonQuote(row->pName);
        break;
      }
    }
    names.push_back(name);
  }
  return arr(names);
}

std::string timeJson(const TncGlobalTime *t) {
  char text[TNC_TIME_TEXT_SIZE];
  tncTimeMakeString(t, text);
  return jsonQuote(text);
}

// A null text leaves the member out while an empty one is written as "". On reading, units keeps
// the same difference.
void addText(Obj &o, const char *key, const uint16_t *text) {
  if (text) o.add(key, jsonQuoteUnits(text));
}

template <class T, class F>
void addList(Obj &o, const char *key, TncList *list, F &&each) {
  // A null list leaves the member out, whereas an empty list is written as []; readList restores
  // both.
  if (!list) return;
  std::vector<std::string> items;
  for (TncListNode *n = list->head; n; n = n->next)
    items.push_back(each(static_cast<T *>(n->element)));
  o.add(key, arr(items));
}

std::string nameJson(const tVCardName *n) {
  Obj o;
  addText(o, "family", n->pFamily);
  addText(o, "given", n->pGiven);
  addText(o, "additional", n->pAdditional);
  addText(o, "prefix", n->pPrefix);
  addText(o, "suffix", n->pSuffix);
  addText(o, "extra1", n->pExtra1);
  addText(o, "extra2", n->pExtra2);
  addText(o, "extra3", n->pExtra3);
  return o.done();
}

// Writes the date parts as plain numbers, because the kind of day travels with them in
// reserved2[0] and has no place in a time text.
std::string dayJson(const TncGlobalTime *t) {
  Obj o;
  o.add("year", std::to_string(t->year));
  o.add("month", std::to_string(t->month));
  o.add("day", std::to_string(t->day));
  o.add("kind", std::to_string(t->reserved2[0]));
  return o.done();
}

std::string itemJson(const tVCardItem *i) {
  Obj o;
  addText(o, "text", i->pText);
  addText(o, "label", i->pLabel);
  o.add("types", typesJson(i->types));
  return o.done();
}

// The keys match those that readCard looks up, so a printed record can be edited and encoded
// again. Absent members are left out instead of being written as null.
std::string cardJson(const tVCardData *c) {
  Obj o;
  o.add("kind", "\"vcard\"");
  addText(o, "FULLNAME", c->FULLNAME);
  if (c->NAME) o.add("NAME", nameJson(c->NAME));
  if (c->ptSoundName) o.add("ptSoundName", nameJson(c->ptSoundName));
  addList<uint16_t>(o, "NICKNAME", c->NICKNAME, [](uint16_t *t) { return jsonQuoteUnits(t); });
  if (c->PHOTO) {
    Obj p;
    p.add("types", typesJson(c->PHOTO->types));
    // The photo data is passed on in its encoded form; nothing here decodes it.
    if (c->PHOTO->pBase64) p.add("base64", bytesJson(c->PHOTO->pBase64, strlen(c->PHOTO->pBase64)));
    o.add("PHOTO", p.done());
  }
  if (c->BDAY) o.add("BDAY", dayJson(c->BDAY));
  if (c->ptAnniversary) o.add("ptAnniversary", dayJson(c->ptAnniversary));
  addList<tVCardAddress>(o, "ADRList", c->ADRList, [](tVCardAddress *a) {
    Obj j;
    addText(j, "pobox", a->pPostOfficeBox);
    addText(j, "extended", a->pExtended);
    addText(j, "street", a->pStreet);
    addText(j, "locality", a->pLocality);
    addText(j, "region", a->pRegion);
    addText(j, "postalcode", a->pPostalCode);
    addText(j, "country", a->pCountry);
    addText(j, "label", a->pLabel);
    j.add("types", typesJson(a->types));
    return j.done();
  });
  addList<tVCardItem>(o, "TELList", c->TELList, itemJson);
  addList<tVCardItem>(o, "ptMsnList", c->ptMsnList, itemJson);
  addList<tVCardItem>(o, "EMAILList", c->EMAILList, itemJson);
  addText(o, "TITLE", c->TITLE);
  addText(o, "ROLE", c->ROLE);
  addList<tVCardOrg>(o, "ORGList", c->ORGList, [](tVCardOrg *g) {
    Obj j;
    addText(j, "name", g->pName);
    addText(j, "unit1", g->pUnit1);
    addText(j, "unit2", g->pUnit2);
    addText(j, "unit3", g->pUnit3);
    addText(j, "label", g->pLabel);
    j.add("types", typesJson(g->types));
    return j.done();
  });
  addList<uint16_t>(o, "ptNoteList", c->ptNoteList, [](uint16_t *t) { return jsonQuoteUnits(t); });
  addList<tVCardUrl>(o, "URLList", c->URLList, [](tVCardUrl *u) {
    Obj j;
    addText(j, "address", u->pAddress);
    j.add("types", typesJson(u->types));
    return j.done();
  });
  if (c->pBlood) o.add("pBlood", bytesJson(c->pBlood, strlen(c->pBlood)));
  if (c->ptGroup) {
    Obj g;
    addText(g, "name", c->ptGroup->pName);
    // The group type is a fixed array, so the search for its end is bounded by the array's size.
    g.add("type", bytesJson(c->ptGroup->szGroupType,
                            strnlen(c->ptGroup->szGroupType, SMLDS_VCARD_GROUP_TYPE_SIZE)));
    o.add("ptGroup", g.done());
  }
  if (c->pnGroupID) {
    std::vector<std::string> ids;
    // The list ends at the first value that is not positive; readInts writes the 0 that ends it on
    // the way back.
    for (const int32_t *p = c->pnGroupID; *p > 0; ++p) ids.push_back(std::to_string(*p));
    o.add("pnGroupID", arr(ids));
  }
  addText(o, "pAccloadName", c->pAccloadName);
  addText(o, "pAccloadType", c->pAccloadType);
  addText(o, "pAccContactName", c->pAccContactName);
  addText(o, "pAccContactValue", c->pAccContactValue);
  return o.done();
}

// Lists the names of the table rows that share a bit with the word, in table order. No day set
// gives [].
std::string daysJson(uint32_t days) {
  std::vector<std::string> names;
  for (const tVItemFlag *row = SMLDS_VCAL_DAYOFWEEK_TYPE; row->pName; ++row) {
    if (days & row->nValue) names.push_back(jsonQuote(row->pName));
  }
  return arr(names);
}

std::string ruleJson(const tVCalRRule *r) {
  // Indexed by the kind's value, which is a single bit: 1 is D, 2 is W, 4 is MP and 8 is MD. The
  // gaps are empty, and 16 and 32 are handled below to keep the table short. readRule holds the
  // reverse table, so a new kind has to go into both.
  static const char *const kKinds[] = {"", "D", "W", "", "MP", "", "", "", "MD"};
  Obj o;
  std::string kind = r->nKind < 9     ? kKinds[r->nKind]
                     : r->nKind == 16 ? "YM"
                     : r->nKind == 32 ? "YD"
                                      : "";
  o.add("kind", jsonQuote(kind));
  if (const tVCalRRuleDetail *d = r->ptDetail) {
    o.add("interval", std::to_string(d->nInterval));
    o.add("duration", std::to_string(d->nDuration));
    // A year of 0 stands for no end date.
    if (d->tEndDate.year) o.add("end", timeJson(&d->tEndDate));
    // Cuts the zeros at the tail, so 1, 15, 0, 0 is written as [1, 15]. Zeros between other values
    // stay, because positions matter to the reader, and readRule starts from a zeroed list that
    // supplies the tail again.
    uint32_t n = SMLDS_VCAL_RRULE_LIST_SIZE;
    while (n > 0 && d->list[n - 1] == 0) --n;
    std::vector<std::string> list;
    for (uint32_t i = 0; i < n; ++i) list.push_back(std::to_string(d->list[i]));
    o.add("list", arr(list));
    o.add("weekly", daysJson(d->nWeekly));
    o.add("mpWeekday", daysJson(d->nMpWeekday));
  }
  return o.done();
}

std::string alarmJson(const tVCalAlarm *a) {
  Obj o;
  if (a->ptRunTime) o.add("runTime", timeJson(a->ptRunTime));
  // Here the time structure holds a length of time, not a date, which is why its parts are written
  // one by one and the weeks come from the reserved field.
  if (const TncGlobalTime *s = a->ptSnooze) {
    Obj p;
    p.add("weeks", std::to_string(s->reserved));
    p.add("years", std::to_string(s->year));
    p.add("months", std::to_string(s->month));
    p.add("days", std::to_string(s->day));
    p.add("hours", std::to_string(s->hour));
    p.add("minutes", std::to_string(s->minute));
    p.add("seconds", std::to_string(s->second));
    o.add("snooze", p.done());
  }
  o.add("repeat", std::to_string(a->nRepeat));
  addText(o, "text", a->pText);
  addText(o, "runTimeText", a->pRunTimeText);
  return o.done();
}

// Only nType is written in any case; the other members depend on their pointers. The keys are the
// ones that readCal reads.
std::string calJson(const tVCalData *c) {
  Obj o;
  o.add("kind", "\"vcal\"");
  o.add("nType", std::to_string(c->nType));
  addText(o, "pSummary", c->pSummary);
  addText(o, "pDescription", c->pDescription);
  addText(o, "pLocation", c->pLocation);
  if (c->ptStart) o.add("ptStart", timeJson(c->ptStart));
  if (c->ptEnd) o.add("ptEnd", timeJson(c->ptEnd));
  if (c->ptDue) o.add("ptDue", timeJson(c->ptDue));
  if (c->ptRRule) o.add("ptRRule", ruleJson(c->ptRRule));
  if (c->ptDisplayAlarm) o.add("ptDisplayAlarm", alarmJson(c->ptDisplayAlarm));
  addList<tVCalAlarm>(o, "ptAudioAlarm", c->ptAudioAlarm, alarmJson);
  // Category, class, status and priority are pointers so that a value of 0 can be told from a
  // missing one.
  if (c->pnCategory) o.add("pnCategory", std::to_string(*c->pnCategory));
  if (c->pnClass) o.add("pnClass", std::to_string(*c->pnClass));
  if (c->pnStatus) o.add("pnStatus", std::to_string(*c->pnStatus));
  if (c->pnPriority) o.add("pnPriority", std::to_string(*c->pnPriority));
  addText(o, "pAttendee", c->pAttendee);
  addText(o, "pAllDay", c->pAllDay);
  addText(o, "pStartText", c->pStartText);
  addText(o, "pEndText", c->pEndText);
  return o.done();
}

std::string noteJson(const tVNoteData *n) {
  Obj o;
  o.add("kind", "\"vnote\"");
  addText(o, "pDescription", n->pDescription);
  if (n->pnCategory) o.add("pnCategory", std::to_string(*n->pnCategory));
  if (n->ptLastModified) o.add("ptLastModified", timeJson(n->ptLastModified));
  if (n->ptCreated) o.add("ptCreated", timeJson(n->ptCreated));
  addText(o, "pDateText", n->pDateText);
  return o.done();
}

// ---------- reading JSON into records ----------

template <class T>
T *zeroed() {
  // The callers count on zero-filled memory: members they do not set stay null, and type lists end
  // by themselves.
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

// Returns null for a missing member or one that is not a string. The record that receives the
// block owns it.
uint16_t *units(const JsonValue *v) {
  if (!v || v->kind != JsonValue::kString) return nullptr;
  uint32_t n = static_cast<uint32_t>(v->text.size());
  // One unit for each UTF-8 byte is enough, since no sequence gives more units than it has bytes;
  // the extra unit is for the terminator.
  uint16_t *out = static_cast<uint16_t *>(tncMemAlloc((n + 1) * 2));
  tncUtf8ToUcs2(out, n + 1, v->text.data(), n);
  return out;
}

// Accepts both forms that bytesJson writes: a string gives its own bytes and an object gives those
// of its "hex" member.
std::string bytesOf(const JsonValue *v) {
  if (!v) return "";
  if (v->kind == JsonValue::kString) return v->text;
  const JsonValue *hex = v->get("hex");
  std::string out;
  if (!hex) return out;
  // Takes two digits at a time, so "ff41" gives FF 41; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < hex->text.size(); i += 2) {
    out += static_cast<char>(strtoul(hex->text.substr(i, 2).c_str(), nullptr, 16));
  }
  return out;
}

// A missing member gives null, an empty one gives a block with just the terminator. The copy does
// not write that last byte and relies on the block being zero filled.
char *bytesBlock(const JsonValue *v) {
  if (!v) return nullptr;
  std::string b = bytesOf(v);
  char *out = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(b.size()) + 1));
  memcpy(out, b.data(), b.size());
  return out;
}

// The fallback is used for a missing member and for one of another kind, such as a number written
// as a string.
int64_t num(const JsonValue *v, int64_t fallback = 0) {
  return v && v->kind == JsonValue::kNumber ? v->number : fallback;
}

// Fills an array of SMLDS_VCARD_TYPE_MAX zeroed slots. A name that is not in the table takes no
// slot, so the entries stay without gaps, which matters because typesJson stops at the first zero.
void readTypes(const JsonValue *v, uint32_t *types) {
  if (!v) return;
  uint32_t n = 0;
  for (const JsonValue &t : v->items) {
    if (n >= SMLDS_VCARD_TYPE_MAX) break;
    if (t.kind == JsonValue::kNumber) {
      types[n++] = static_cast<uint32_t>(t.number);
      continue;
    }
    for (const tVItemFlag *row = SMLDS_VCARD_TYPE; row->pName; ++row) {
      if (t.text == row->pName) {
        types[n++] = row->nValue;
        break;
      }
    }
  }
}

uint32_t readDays(const JsonValue *v) {
  // All the names are looked up into this one word, so it has to start at 0.
  uint32_t days = 0;
  if (v) {
    for (const JsonValue &d : v->items)
      smldsVItemGetFlagValue(d.text.c_str(), &days, SMLDS_VCAL_DAYOFWEEK_TYPE);
  }
  return days;
}

// Anything but a string gives null, which leaves the time out of the record. The structure is
// zeroed before parsing.
TncGlobalTime *readTime(const JsonValue *v) {
  if (!v || v->kind != JsonValue::kString) return nullptr;
  TncGlobalTime *t = zeroed<TncGlobalTime>();
  tncTimeParseString(v->text.c_str(), t);
  return t;
}

// The reverse of dayJson; a part missing from the object becomes 0.
TncGlobalTime *readDay(const JsonValue *v) {
  if (!v) return nullptr;
  TncGlobalTime *t = zeroed<TncGlobalTime>();
  t->year = static_cast<int32_t>(num(v->get("year")));
  t->month = static_cast<int32_t>(num(v->get("month")));
  t->day = static_cast<int32_t>(num(v->get("day")));
  t->reserved2[0] = static_cast<int32_t>(num(v->get("kind")));
  return t;
}

// A missing object gives a null name, while an empty object gives a name whose parts are all null.
tVCardName *readName(const JsonValue *v) {
  if (!v) return nullptr;
  tVCardName *n = zeroed<tVCardName>();
  n->pFamily = units(v->get("family"));
  n->pGiven = units(v->get("given"));
  n->pAdditional = units(v->get("additional"));
  n->pPrefix = units(v->get("prefix"));
  n->pSuffix = units(v->get("suffix"));
  n->pExtra1 = units(v->get("extra1"));
  n->pExtra2 = units(v->get("extra2"));
  n->pExtra3 = units(v->get("extra3"));
  return n;
}

template <class F>
TncList *readList(const JsonValue *v, F &&each) {
  // A missing member leaves the list null, but an empty array still creates a list.
  if (!v) return nullptr;
  TncList *list = nullptr;
  tncListCreate(&list, nullptr);
  for (const JsonValue &item : v->items) {
    // A null element is not appended: a nickname that is not a string makes units return null and
    // is dropped here.
    if (auto *element = each(item)) tncListAppend(list, element);
  }
  return list;
}

tVCardItem *readItem(const JsonValue &v) {
  tVCardItem *i = zeroed<tVCardItem>();
  i->pText = units(v.get("text"));
  i->pLabel = units(v.get("label"));
  readTypes(v.get("types"), i->types);
  return i;
}

// Copies the numbers and adds the given end mark, for which the block has one more slot. With 0 as
// the end, [3, 7] is stored as 3, 7, 0. An item that is not a number counts as 0.
int32_t *readInts(const JsonValue *v, int32_t end) {
  if (!v) return nullptr;
  int32_t *out =
      static_cast<int32_t *>(tncMemAlloc((static_cast<uint32_t>(v->items.size()) + 1) * 4));
  size_t i = 0;
  for (; i < v->items.size(); ++i) out[i] = static_cast<int32_t>(v->items[i].number);
  out[i] = end;
  return out;
}

// Builds a record in which each member has its own block, copied from the JSON, so the JSON value
// is not needed afterwards. The caller frees it with smldsVitemApiFreeVCardData.
tVCardData *readCard(const JsonValue &j) {
  tVCardData *c = zeroed<tVCardData>();
  c->FULLNAME = units(j.get("FULLNAME"));
  c->NAME = readName(j.get("NAME"));
  c->ptSoundName = readName(j.get("ptSoundName"));
  c->NICKNAME = readList(j.get("NICKNAME"), [](const JsonValue &v) { return units(&v); });
  if (const JsonValue *p = j.get("PHOTO")) {
    c->PHOTO = zeroed<tVCardPhoto>();
    readTypes(p->get("types"), c->PHOTO->types);
    c->PHOTO->pBase64 = bytesBlock(p->get("base64"));
  }
  c->BDAY = readDay(j.get("BDAY"));
  c->ptAnniversary = readDay(j.get("ptAnniversary"));
  c->ADRList = readList(j.get("ADRList"), [](const JsonValue &v) {
    tVCardAddress *a = zeroed<tVCardAddress>();
    a->pPostOfficeBox = units(v.get("pobox"));
    a->pExtended = units(v.get("extended"));
    a->pStreet = units(v.get("street"));
    a->pLocality = units(v.get("locality"));
    a->pRegion = units(v.get("region"));
    a->pPostalCode = units(v.get("postalcode"));
    a->pCountry = units(v.get("country"));
    a->pLabel = units(v.get("label"));
    readTypes(v.get("types"), a->types);
    return a;
  });
  c->TELList = readList(j.get("TELList"), readItem);
  c->ptMsnList = readList(j.get("ptMsnList"), readItem);
  c->EMAILList = readList(j.get("EMAILList"), readItem);
  c->TITLE = units(j.get("TITLE"));
  c->ROLE = units(j.get("ROLE"));
  c->ORGList = readList(j.get("ORGList"), [](const JsonValue &v) {
    tVCardOrg *g = zeroed<tVCardOrg>();
    g->pName = units(v.get("name"));
    g->pUnit1 = units(v.get("unit1"));
    g->pUnit2 = units(v.get("unit2"));
    g->pUnit3 = units(v.get("unit3"));
    g->pLabel = units(v.get("label"));
    readTypes(v.get("types"), g->types);
    return g;
  });
  c->ptNoteList = readList(j.get("ptNoteList"), [](const JsonValue &v) { return units(&v); });
  c->URLList = readList(j.get("URLList"), [](const JsonValue &v) {
    tVCardUrl *u = zeroed<tVCardUrl>();
    u->pAddress = units(v.get("address"));
    readTypes(v.get("types"), u->types);
    return u;
  });
  c->pBlood = bytesBlock(j.get("pBlood"));
  // A missing value gives -1 here, not the 0 of a zeroed record.
  c->DIRTY = static_cast<int32_t>(num(j.get("DIRTY"), -1));
  if (const JsonValue *g = j.get("ptGroup")) {
    c->ptGroup = zeroed<tVCardGroup>();
    c->ptGroup->pName = units(g->get("name"));
    std::string type = bytesOf(g->get("type"));
    // At most the size less one is copied, so the last byte of the zeroed array remains as the
    // terminator and a longer type is cut.
    memcpy(c->ptGroup->szGroupType, type.data(),
           type.size() < SMLDS_VCARD_GROUP_TYPE_SIZE - 1 ? type.size()
                                                         : SMLDS_VCARD_GROUP_TYPE_SIZE - 1);
  }
  c->pnGroupID = readInts(j.get("pnGroupID"), 0);
  // This list ends with -2, unlike the group ids above, so 0 can be an entry.
  c->speedDial = readInts(j.get("speedDial"), -2);
  c->pAccloadName = units(j.get("pAccloadName"));
  c->pAccloadType = units(j.get("pAccloadType"));
  c->pAccContactName = units(j.get("pAccContactName"));
  c->pAccContactValue = units(j.get("pAccContactValue"));
  return c;
}

// A missing member gives null, so the encoder can tell it from a word of 0.
uint32_t *flagWord(const JsonValue *v) {
  if (!v) return nullptr;
  uint32_t *w = zeroed<uint32_t>();
  *w = static_cast<uint32_t>(v->number);
  return w;
}

tVCalAlarm *readAlarm(const JsonValue &v) {
  tVCalAlarm *a = zeroed<tVCalAlarm>();
  a->ptRunTime = readTime(v.get("runTime"));
  // The reverse of the snooze object in alarmJson, with the weeks kept in the reserved field.
  // Without this object the pointer stays null.
  if (const JsonValue *s = v.get("snooze")) {
    a->ptSnooze = zeroed<TncGlobalTime>();
    a->ptSnooze->reserved = static_cast<int32_t>(num(s->get("weeks")));
    a->ptSnooze->year = static_cast<int32_t>(num(s->get("years")));
    a->ptSnooze->month = static_cast<int32_t>(num(s->get("months")));
    a->ptSnooze->day = static_cast<int32_t>(num(s->get("days")));
    a->ptSnooze->hour = static_cast<int32_t>(num(s->get("hours")));
    a->ptSnooze->minute = static_cast<int32_t>(num(s->get("minutes")));
    a->ptSnooze->second = static_cast<int32_t>(num(s->get("seconds")));
  }
  a->nRepeat = static_cast<int32_t>(num(v.get("repeat")));
  a->pText = units(v.get("text"));
  a->pRunTimeText = units(v.get("runTimeText"));
  return a;
}

tVCalRRule *readRule(const JsonValue *v) {
  if (!v) return nullptr;
  // The reverse of the table in ruleJson. A kind that is missing or not listed leaves nKind at 0.
  static const std::pair<const char *, uint32_t> kKinds[] = {{"D", 1},  {"W", 2},   {"MP", 4},
                                                             {"MD", 8}, {"YM", 16}, {"YD", 32}};
  tVCalRRule *r = zeroed<tVCalRRule>();
  std::string kind = v->get("kind") ? v->get("kind")->text : "";
  for (const auto &k : kKinds) {
    if (kind == k.first) r->nKind = k.second;
  }
  // The detail is created even if the JSON gives just a kind, so the defaults below are in place.
  tVCalRRuleDetail *d = r->ptDetail = zeroed<tVCalRRuleDetail>();
  // Without these members the rule gets an interval of 1 and the mark for a duration that was not
  // given, where 0 would be a value of its own.
  d->nInterval = static_cast<int32_t>(num(v->get("interval"), 1));
  d->nDuration = static_cast<int32_t>(num(v->get("duration"), SMLDS_VCAL_DURATION_NOT_GIVEN));
  if (const JsonValue *end = v->get("end")) tncTimeParseString(end->text.c_str(), &d->tEndDate);
  if (const JsonValue *list = v->get("list")) {
    // Entries beyond the fixed list are ignored, and each one is narrowed to a byte.
    for (size_t i = 0; i < list->items.size() && i < SMLDS_VCAL_RRULE_LIST_SIZE; ++i) {
      d->list[i] = static_cast<uint8_t>(list->items[i].number);
    }
  }
  d->nWeekly = readDays(v->get("weekly"));
  d->nMpWeekday = readDays(v->get("mpWeekday"));
  return r;
}

tVCalData *readCal(const JsonValue &j) {
  tVCalData *c = zeroed<tVCalData>();
  c->nType = static_cast<int32_t>(num(j.get("nType")));
  c->pSummary = units(j.get("pSummary"));
  c->pDescription = units(j.get("pDescription"));
  c->pLocation = units(j.get("pLocation"));
  c->ptStart = readTime(j.get("ptStart"));
  c->ptEnd = readTime(j.get("ptEnd"));
  c->ptDue = readTime(j.get("ptDue"));
  c->ptRRule = readRule(j.get("ptRRule"));
  // The display alarm is a single object and the audio alarms are a list, but both go through
  // readAlarm.
  if (const JsonValue *a = j.get("ptDisplayAlarm")) c->ptDisplayAlarm = readAlarm(*a);
  c->ptAudioAlarm = readList(j.get("ptAudioAlarm"), readAlarm);
  c->pnCategory = flagWord(j.get("pnCategory"));
  c->pnClass = flagWord(j.get("pnClass"));
  c->pnStatus = flagWord(j.get("pnStatus"));
  if (const JsonValue *p = j.get("pnPriority")) {
    c->pnPriority = zeroed<int32_t>();
    *c->pnPriority = static_cast<int32_t>(p->number);
  }
  c->pAttendee = units(j.get("pAttendee"));
  c->pAllDay = units(j.get("pAllDay"));
  c->pStartText = units(j.get("pStartText"));
  c->pEndText = units(j.get("pEndText"));
  return c;
}

// Takes the description, category and date text from the JSON; the other members stay null.
tVNoteData *readNote(const JsonValue &j) {
  tVNoteData *n = zeroed<tVNoteData>();
  n->pDescription = units(j.get("pDescription"));
  n->pnCategory = flagWord(j.get("pnCategory"));
  n->pDateText = units(j.get("pDateText"));
  return n;
}

// ---------- commands ----------

int usage() {
  fprintf(stderr,
          "usage: vitem_tool decode vcard|vcal|vnote [template] FILE\n"
          "       vitem_tool encode vcard|vcal|vnote [template] JSON\n");
  return 2;
}

// False means the file could not be opened; an empty file succeeds with an empty text.
bool readFile(const char *path, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

int decode(const std::string &kind, uint32_t templet, const std::string &text) {
  // The extra byte is the terminator, left at zero by the allocation. The block is handed to the
  // record as pItemText and is not freed here.
  char *item = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(text.size()) + 1));
  memcpy(item, text.data(), text.size());
  std::string json;
  if (kind == "vcard") {
    tVCardData *c = zeroed<tVCardData>();
    c->pItemText = item;
    smldsVitemApiDecodevCard(templet, c);
    // The JSON has to be built before the record is freed, as it is read from the record's
    // members.
    json = cardJson(c);
    smldsVitemApiFreeVCardData(c);
  } else if (kind == "vcal") {
    tVCalData *c = zeroed<tVCalData>();
    c->pItemText = item;
    smldsVitemApiDecodevCal(templet, c);
    json = calJson(c);
    smldsVitemApiFreeVCalData(c);
  } else {
    tVNoteData *n = zeroed<tVNoteData>();
    n->pItemText = item;
    smldsVitemApiDecodevNote(templet, n);
    json = noteJson(n);
    smldsVitemApiFreeVNoteData(n);
  }
  printf("%s\n", json.c_str());
  return 0;
}

// Parses the JSON, builds the record that fits the kind, has it encoded and frees it again. Both a
// syntax error and a failed encoding return 1, with the message on standard error, so standard
// output carries item text alone.
int encode(const std::string &kind, uint32_t templet, const std::string &text) {
  JsonValue j;
  std::string error;
  if (!jsonParse(text, j, error)) {
    fprintf(stderr, "vitem_tool: %s\n", error.c_str());
    return 1;
  }
  char *out = nullptr;
  TncErrorCode rc;
  if (kind == "vcard") {
    tVCardData *c = readCard(j);
    rc = smldsVitemApiEncodevCard(templet, &out, c);
    // The written text is a block of its own, still used after the record is gone and freed at the
    // end.
    smldsVitemApiFreeVCardData(c);
  } else if (kind == "vcal") {
    tVCalData *c = readCal(j);
    rc = smldsVitemApiEncodevCal(templet, &out, c);
    smldsVitemApiFreeVCalData(c);
  } else {
    tVNoteData *n = readNote(j);
    rc = smlEncodevNote(templet, &out, n);
    smldsVitemApiFreeVNoteData(n);
  }
  // A success code without a text counts as a failure too, since the text is used just below.
  if (rc != TNC_SUCCESS || !out) {
    fprintf(stderr, "vitem_tool: encoding failed (0x%04x)\n", rc);
    return 1;
  }
  fwrite(out, 1, strlen(out), stdout);
  tncMemFree(out);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  tncLogSetConsole(-1);
  // Set only when absent, so a log path given by the caller is kept.
  if (!getenv("HANDSET_LOG")) setenv("HANDSET_LOG", "/dev/null", 1);
  if (argc < 4) return usage();
  std::string mode = argv[1], kind = argv[2];
  if ((mode != "decode" && mode != "encode") ||
      (kind != "vcard" && kind != "vcal" && kind != "vnote")) {
    return usage();
  }
  uint32_t templet = 0;
  const char *path = argv[3];
  // The template number is optional and comes before the file: "decode vcard 2 FILE" uses 2, and
  // "decode vcard FILE" keeps 0.
  if (argc >= 5) {
    templet = static_cast<uint32_t>(strtoul(argv[3], nullptr, 10));
    path = argv[4];
  }
  std::string text;
  if (!readFile(path, text)) {
    fprintf(stderr, "vitem_tool: cannot read %s\n", path);
    return 1;
  }
  return mode == "decode" ? decode(kind, templet, text) : encode(kind, templet, text);
}
