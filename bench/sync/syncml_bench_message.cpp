#include "syncml_bench_message.h"

#include <stdio.h>

#include "tnc_mem.h"
#include "tnc_str.h"
#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_encoder.h"

namespace {

constexpr int kItems = 50;

struct Builder {
  int replacesLeft = kItems;
  bool syncGiven = false;
};

char *s(const char *t) {
  return tncStrDup(t);
}

template <typename T>
T *alloc() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

TncWbxmlItem *vcardItem(int n) {
  char uri[16], text[160];
  snprintf(uri, sizeof uri, "%d", 1000 + n);
  snprintf(text, sizeof text,
           "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Surname%03d;Given\r\nTEL;CELL:+4917012%05d\r\n"
           "EMAIL:p%03d@ex.org\r\nEND:VCARD\r\n",
           n, n, n);
  TncWbxmlItem *item = alloc<TncWbxmlItem>();
  item->Source = alloc<TncWbxmlSource>();
  item->Source->LocURI = s(uri);
  item->Data = tncWbxmlNewPcdata(text);
  return item;
}

int header(void *, TncWbxmlSyncHdr **out) {
  TncWbxmlSyncHdr *h = alloc<TncWbxmlSyncHdr>();
  h->VerDTD = s("1.1");
  h->VerProto = s("SyncML/1.1");
  h->SessionID = s("17");
  h->MsgID = s("3");
  h->Target = alloc<TncWbxmlTarget>();
  h->Target->LocURI = s("IMEI:350000000000001");
  h->Source = alloc<TncWbxmlSource>();
  h->Source->LocURI = s("PC Suite");
  *out = h;
  return 0;
}

uint8_t sync(void *u, TncWbxmlSync **out, uint32_t) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  if (b->syncGiven) return 0;
  b->syncGiven = true;
  TncWbxmlSync *c = alloc<TncWbxmlSync>();
  c->CmdID = s("2");
  c->Target = alloc<TncWbxmlTarget>();
  c->Target->LocURI = s("./Phonebook");
  c->Source = alloc<TncWbxmlSource>();
  c->Source->LocURI = s("./contacts");
  *out = c;
  return 0;
}

uint8_t replace(void *u, TncWbxmlReplace **out, uint32_t) {
  Builder *b = static_cast<Builder *>(u);
  *out = nullptr;
  if (b->replacesLeft == 0) return 0;
  int n = kItems - b->replacesLeft--;
  char id[16];
  snprintf(id, sizeof id, "%d", 3 + n);
  TncWbxmlReplace *c = alloc<TncWbxmlReplace>();
  c->CmdID = s(id);
  c->Meta = alloc<TncWbxmlMeta>();
  c->Meta->Type = s("text/x-vcard");
  tncListCreate(&c->ItemList, vcardItem(n));
  *out = c;
  return 0;
}

TncWbxmlEncoder *encodeOnce(Builder *b) {
  TncWbxmlEncoder *e = nullptr;
  if (tncWbxmlEncoderStructCreate(&e, b, 2) != 0) return nullptr;
  e->callbacks.SyncHeader = header;
  e->callbacks.Sync = sync;
  e->callbacks.Replace = replace;
  tncWbxmlEncoderStructInit(e);
  if (tncWbxmlEncoder(e) != 0) {
    tncWbxmlEncoderStructDelete(e);
    return nullptr;
  }
  return e;
}

}  // namespace

std::vector<uint8_t> syncmlBenchMessage() {
  Builder b;
  TncWbxmlEncoder *e = encodeOnce(&b);
  if (e == nullptr) return {};
  const uint8_t *bytes = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
  std::vector<uint8_t> out(bytes, bytes + tncWbxmlEncoderGetSize(e));
  tncWbxmlEncoderStructDelete(e);
  return out;
}

uint32_t syncmlBenchEncode() {
  Builder b;
  TncWbxmlEncoder *e = encodeOnce(&b);
  uint32_t size = tncWbxmlEncoderGetSize(e);
  tncWbxmlEncoderStructDelete(e);
  return size;
}

uint32_t syncmlBenchDecode(const std::vector<uint8_t> &message) {
  static TncDataBuffer *in = nullptr;
  static TncWbxmlDecoder *d = nullptr;
  static uint32_t items = 0;
  if (d == nullptr) {
    tncWbxmlDecoderStructCreate(&d, &items, 2);
    d->handlers.Replace = [](void *u, TncWbxmlReplace *c) {
      *static_cast<uint32_t *>(u) += static_cast<uint32_t>(tncListGetCount(c->ItemList));
      return 0;
    };
    tncBufferCreate(&in, static_cast<uint32_t>(message.size()) + 1);
    tncBufferAppend(in, message.data(), static_cast<uint32_t>(message.size()));
  }
  items = 0;
  tncWbxmlDecoderStructInit(d, in);
  tncWbxmlDecoder(d);
  return items;
}
