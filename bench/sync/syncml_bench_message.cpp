// The benchmark's messages, written by the encoder from records that the
// builder callbacks make afresh on every run; the texts they copy are made
// once.
#include "syncml_bench_message.h"

#include <stdio.h>

#include <string>

#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_encoder.h"

namespace {

constexpr int kReplaces = 50;
constexpr int kAdds = 12;  // 500-byte contacts in a 7 KB server message
// Exact size of each Add's card, line ends included.
constexpr size_t kCardSize = 500;

// Texts of the items, made once.
struct Texts {
  // Replace n has the URI 1000 + n and the CmdID 3 + n, so the ids run from 3 to 52, after the
  // Sync's 2.
  std::string replaceCard[kReplaces], replaceUri[kReplaces], replaceId[kReplaces];
  // The server's LUIDs run from 1001 to 1012, the phone's from 1 to 12, and the Adds' CmdIDs from
  // 4 to 15, after the Sync's 3. The phone's answer refers back to these same values.
  std::string addCard[kAdds], serverLuid[kAdds], phoneLuid[kAdds], addId[kAdds];
  Texts() {
    char b[160];
    for (int n = 0; n < kReplaces; ++n) {
      snprintf(b, sizeof b,
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Surname%03d;Given\r\nTEL;CELL:+4917012%05d\r\n"
               "EMAIL:p%03d@ex.org\r\nEND:VCARD\r\n",
               n, n, n);
      replaceCard[n] = b;
      replaceUri[n] = std::to_string(1000 + n);
      replaceId[n] = std::to_string(3 + n);
    }
    for (int n = 0; n < kAdds; ++n) {
      snprintf(b, sizeof b,
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Surname%04d;Given;;;\r\nFN:Given Surname%04d\r\n"
               "TEL;CELL:+4917012%05d\r\nEMAIL;INTERNET:p%04d@example.org\r\nNOTE:",
               n, n, n, n);
      std::string card = b;
      const std::string end = "\r\nEND:VCARD\r\n";
      // Pads the NOTE until card and ending make 500 bytes: the text so far has 135 and the ending
      // 13, so 352 letters are added, the first being 'f' (135 % 26 = 5).
      while (card.size() + end.size() < kCardSize)
        card += static_cast<char>('a' + card.size() % 26);
      addCard[n] = card + end;
      serverLuid[n] = std::to_string(1001 + n);
      phoneLuid[n] = std::to_string(1 + n);
      addId[n] = std::to_string(4 + n);
    }
  }
};

// Built on the first call and shared from then on. The codec benchmarks run each shape once before
// their loops, so this cost stays out of the timing.
const Texts &texts() {
  static const Texts t;
  return t;
}

// Progress through one message. The encoder's callbacks get it as their user pointer, hand out one
// record per call and leave *out null once their part is done. A used Builder yields no second
// message, so every encode starts with a new one.
struct Builder {
  BenchShape shape;
  // Records still to hand out: 50 Replaces, 12 Adds, or 14 Statuses (header, Sync and 12 Adds).
  int left;
  bool statusGiven = false;
  bool syncGiven = false;
  bool mapGiven = false;
  explicit Builder(BenchShape s)
      : shape(s),
        left(s == BenchShape::kReplaces     ? kReplaces
             : s == BenchShape::kServerAdds ? kAdds
                                            : kAdds + 2) {}
};

// Record fields get their own heap copies, so the shared Texts and the literals never become part
// of a record.
char *s(const char *t) {
  return tncStrDup(t);
}
char *s(const std::string &t) {
  return tncStrDup(t.c_str());
}

// No constructor runs and callers fill only some fields. mapOf even tests MapItemList before
// setting it, so the callers count on the block coming zeroed.
template <typename T>
T *alloc() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

TncWbxmlTarget *target(const char *uri) {
  TncWbxmlTarget *t = alloc<TncWbxmlTarget>();
  t->LocURI = s(uri);
  return t;
}

TncWbxmlSource *source(const char *uri) {
  TncWbxmlSource *t = alloc<TncWbxmlSource>();
  t->LocURI = s(uri);
  return t;
}

TncWbxmlItem *cardItem(const std::string &uri, const std::string &card) {
  TncWbxmlItem *item = alloc<TncWbxmlItem>();
  item->Source = source(uri.c_str());
  item->Data = tncWbxmlNewPcdata(card.c_str());
  return item;
}

int header(void *u, TncWbxmlSyncHdr **out) {
  // The version texts must agree with the version number that encoder() passes for the same shape.
  bool v11 = static_cast<Builder *>(u)->shape == BenchShape::kReplaces;
  bool phone = static_cast<Builder *>(u)->shape == BenchShape::kPhoneAnswer;
  TncWbxmlSyncHdr *h = alloc<TncWbxmlSyncHdr>();
  h->VerDTD = s(v11 ? "1.1" : "1.2");
  h->VerProto = s(v11 ? "SyncML/1.1" : "SyncML/1.2");
  h->SessionID = s("17");
  h->MsgID = s("3");
  h->Target = target(phone ? "PC Suite" : "IMEI:350000000000001");
  h->Source = source(phone ? "IMEI:350000000000001" : "PC Suite");
  if (phone) {
    h->Meta = alloc<TncWbxmlMeta>();
    h->Meta->MaxMsgSize = s("7168");
  }
  *out = h;
  return 0;
}

TncWbxmlStatus *status(const char *cmdId, const char *cmdRef, const char *cmd, const char *target,
                       const char *source, const char *code) {
  TncWbxmlStatus *c = alloc<TncWbxmlStatus>();
  c->CmdID = s(cmdId);
  // Matches the MsgID "3" that header() writes for every shape.
  c->MsgRef = s("3");
  c->CmdRef = s(cmdRef);
  c->Cmd = s(cmd);
  // A null target or source leaves its reference list out; the Statuses of the Adds carry only a
  // source.
  if (target != nullptr) tncListCreate(&c->TargetRefList, s(target));
  if (source != nullptr) tncListCreate(&c->SourceRefList, s(source));
  c->Data = s(code);
  return c;
}

// The server's Status of the phone's header; the phone's of the server's
// header, its Sync and each Add.
uint8_t statusOf(void *u, TncWbxmlStatus **out, uint32_t) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  if (b->shape == BenchShape::kReplaces) return 0;
  if (b->shape == BenchShape::kServerAdds) {
    if (b->statusGiven) return 0;
    b->statusGiven = true;
    *out = status("1", "0", "SyncHdr", "PC Suite", "IMEI:350000000000001", "200");
    return 0;
  }
  if (b->left == 0) return 0;
  // Counts n up from 0 while left falls from 14. n = 0 answers the header and n = 1 the Sync; n =
  // 2 answers the first Add, with CmdID 3, CmdRef 4 and source 1001, and n = 13 the last, with
  // CmdID 14, CmdRef 15 and source 1012.
  int n = kAdds + 2 - b->left--;
  const Texts &t = texts();
  char id[16];
  snprintf(id, sizeof id, "%d", n + 1);
  if (n == 0)
    *out = status(id, "0", "SyncHdr", "IMEI:350000000000001", "PC Suite", "200");
  else if (n == 1)
    *out = status(id, "3", "Sync", "./Contacts", "./Phonebook", "200");
  else
    *out = status(id, t.addId[n - 2].c_str(), "Add", nullptr, t.serverLuid[n - 2].c_str(), "201");
  return 0;
}

uint8_t mapOf(void *u, TncWbxmlMap **out, uint32_t) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  if (b->shape != BenchShape::kPhoneAnswer || b->mapGiven) return 0;
  b->mapGiven = true;
  const Texts &t = texts();
  TncWbxmlMap *m = alloc<TncWbxmlMap>();
  // Follows the Statuses, which use 1 to 14.
  m->CmdID = s("15");
  m->Target = target("./Contacts");
  m->Source = source("./Phonebook");
  // Pairs each server LUID with the phone's, from 1001 with 1 up to 1012 with 12.
  for (int n = 0; n < kAdds; ++n) {
    TncWbxmlMapItem *i = alloc<TncWbxmlMapItem>();
    i->Target = target(t.serverLuid[n].c_str());
    i->Source = source(t.phoneLuid[n].c_str());
    if (m->MapItemList == nullptr)
      tncListCreate(&m->MapItemList, i);
    else
      tncListAppend(m->MapItemList, i);
  }
  *out = m;
  return 0;
}

uint8_t sync(void *u, TncWbxmlSync **out, uint32_t) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  if (b->syncGiven || b->shape == BenchShape::kPhoneAnswer) return 0;
  b->syncGiven = true;
  TncWbxmlSync *c = alloc<TncWbxmlSync>();
  // The changes number on from here, and the phone's Status of the Sync names "3" as its CmdRef;
  // change these ids together.
  c->CmdID = s(b->shape == BenchShape::kReplaces ? "2" : "3");
  c->Target = target("./Phonebook");
  c->Source = source(b->shape == BenchShape::kReplaces ? "./contacts" : "./Contacts");
  if (b->shape == BenchShape::kServerAdds) c->NumberOfChanges = s("1000");
  *out = c;
  return 0;
}

// Replaces in the first shape, Adds in the second.
uint8_t change(void *u, TncWbxmlAdd **out, BenchShape shape) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  // Both the Add and the Replace callback are set on every encoder, so the one that does not
  // belong to the message's shape has to yield nothing.
  if (b->shape != shape || b->left == 0) return 0;
  const Texts &t = texts();
  TncWbxmlAdd *c = alloc<TncWbxmlAdd>();
  c->Meta = alloc<TncWbxmlMeta>();
  c->Meta->Type = s("text/x-vcard");
  if (shape == BenchShape::kReplaces) {
    int n = kReplaces - b->left--;
    c->CmdID = s(t.replaceId[n]);
    tncListCreate(&c->ItemList, cardItem(t.replaceUri[n], t.replaceCard[n]));
  } else {
    int n = kAdds - b->left--;
    c->CmdID = s(t.addId[n]);
    tncListCreate(&c->ItemList, cardItem(t.serverLuid[n], t.addCard[n]));
  }
  *out = c;
  return 0;
}

// `out` is passed on unconverted, which compiles only because TncWbxmlReplace and TncWbxmlAdd are
// the same type.
uint8_t replace(void *u, TncWbxmlReplace **out, uint32_t) {
  return change(u, out, BenchShape::kReplaces);
}

uint8_t add(void *u, TncWbxmlAdd **out, uint32_t) {
  return change(u, out, BenchShape::kServerAdds);
}

// Keeps one encoder per shape, indexed by the enum's value, so a new shape needs a larger array.
// Creation and callback setup happen on first use only.
TncWbxmlEncoder *encoder(Builder *b) {
  static TncWbxmlEncoder *e[3] = {};
  TncWbxmlEncoder *&one = e[static_cast<int>(b->shape)];
  if (one == nullptr) {
    if (tncWbxmlEncoderStructCreate(&one, nullptr, b->shape == BenchShape::kReplaces ? 2 : 3) != 0)
      return nullptr;
    one->callbacks.SyncHeader = header;
    one->callbacks.Status = statusOf;
    one->callbacks.Map = mapOf;
    one->callbacks.Sync = sync;
    one->callbacks.Add = add;
    one->callbacks.Replace = replace;
  }
  // Set on every call: the Builder lives on the caller's stack, and the pointer from the previous
  // encode is no longer valid.
  one->user = b;
  return one;
}

// The agent keeps one encoder for the session: so does the benchmark.
TncWbxmlEncoder *encodeOnce(Builder *b) {
  TncWbxmlEncoder *e = encoder(b);
  if (e == nullptr) return nullptr;
  tncWbxmlEncoderStructInit(e);
  return tncWbxmlEncoder(e) == 0 ? e : nullptr;
}

}  // namespace

// Returns a copy, since the encoder and its buffer are used again by the next encode of this
// shape. A failed encode gives an empty vector.
std::vector<uint8_t> syncmlBenchMessage(BenchShape shape) {
  Builder b(shape);
  TncWbxmlEncoder *e = encodeOnce(&b);
  if (e == nullptr) return {};
  const uint8_t *bytes = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
  return std::vector<uint8_t>(bytes, bytes + tncWbxmlEncoderGetSize(e));
}

uint32_t syncmlBenchEncode(BenchShape shape) {
  Builder b(shape);
  TncWbxmlEncoder *e = encodeOnce(&b);
  return e != nullptr ? tncWbxmlEncoderGetSize(e) : 0;
}

// Returns the number of Replace, Add, Status and Map commands handled; a Sync itself is not
// counted. Fully decoded, the three messages give 50, 13 (one Status, 12 Adds) and 15 (14
// Statuses, one Map). A version outside 1 to 3 gives 0.
uint32_t syncmlBenchDecode(const std::vector<uint8_t> &message, uint8_t version) {
  static TncDataBuffer *in = nullptr;
  // Indexed by version directly; slot 0 stays unused.
  static TncWbxmlDecoder *d[4] = {};
  // Static because the decoders outlive the call and keep its address as their handlers' user
  // pointer.
  static uint32_t commands = 0;
  if (version < 1 || version > 3) return 0;
  TncWbxmlDecoder *&one = d[version];
  if (one == nullptr) {
    tncWbxmlDecoderStructCreate(&one, &commands, version);
    // The generic second parameter lets one lambda serve all four handler types; it captures
    // nothing, so it converts to a plain function pointer.
    auto count = [](void *u, auto *) {
      ++*static_cast<uint32_t *>(u);
      return 0;
    };
    one->handlers.Replace = count;
    one->handlers.Add = count;
    one->handlers.Status = count;
    one->handlers.Map = count;
  }
  static std::vector<uint8_t> held;
  if (in == nullptr) tncBufferCreate(&in, 1024);
  // Refills the buffer only when the message changes, so repeated decodes of one message do not
  // time the copying.
  if (held != message) {
    held = message;
    tncBufferReset(in);
    tncBufferAppend(in, message.data(), static_cast<uint32_t>(message.size()));
  }
  commands = 0;
  tncWbxmlDecoderStructInit(one, in);
  tncWbxmlDecoder(one);
  return commands;
}
