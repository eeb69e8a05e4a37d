// m-obex requests straight into the dispatchers, against the stand-in provider.
#include "mobex_fixture.h"

#include "obex_packet.h"
#include "smlds_obex_services.h"
#include "tnc_buffer.h"

namespace {

// An empty input still gives a created buffer, so a request without parameters or body reaches the
// dispatcher with length 0 and not with null.
TncDataBuffer *buffer(const Bytes &bytes) {
  TncDataBuffer *b = nullptr;
  tncBufferCreate(&b, 64);
  if (!bytes.empty()) tncBufferAppend(b, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return b;
}

// Copies the bytes out first and then deletes the buffer, so b must not be used afterwards. The
// data pointer is asked for only when there is something held.
Bytes take(TncDataBuffer *b) {
  uint32_t n = tncBufferGetLength(b);
  const uint8_t *p = n ? tncBufferGetData(b, 0) : nullptr;
  Bytes out = p ? Bytes(p, p + n) : Bytes();
  tncBufferDelete(b);
  return out;
}

}  // namespace

// The base class is built first, so its root and provider exist before the handlers start.
MobexTest::MobexTest() {
  smldsMObexHandlerDBStart();
}

// Ends the listings a test may have left open, so that their state does not reach the next test.
// This body runs before the base destructor, while the provider can still answer the closing
// requests.
MobexTest::~MobexTest() {
  smldsMObexHandlerDisconnect("m-obex/contacts/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/group/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/account/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/calendar/load", nullptr);
  smldsMObexHandlerDisconnect("m-obex/sms/load", nullptr);
  // The change listings end with their control byte 255.
  get("m-obex/contacts/sync/load", join({be8(1), be8(0), be8(0), be16(255)}));
  get("m-obex/contacts/sync/load", join({be8(1), be8(1), be8(0), be16(255)}));
  get("m-obex/calendar/sync/load", join({be8(1), be8(1), be8(0), be16(255)}));
}

// The Name is passed as null and g_tMObexRequestInfo is left alone. The request buffers are
// deleted here and the reply buffers in take(), so the result holds only copies.
MobexResult MobexTest::get(const char *type, const Bytes &params, const Bytes &body) {
  TncDataBuffer *b = buffer(body), *p = buffer(params), *rb = buffer({}), *rp = buffer({});
  MobexResult r;
  smldsMObexHandlerGet(type, nullptr, b, p, &r.total, rb, rp);
  tncBufferDelete(b);
  tncBufferDelete(p);
  r.body = take(rb);
  r.appParams = take(rp);
  return r;
}

// The default state of 3 makes a plain call a complete request; a test passes 2 to leave an upload
// unfinished.
MobexResult MobexTest::put(const char *type, const Bytes &params, const Bytes &body,
                           uint32_t state) {
  TncDataBuffer *b = buffer(body), *p = buffer(params), *rb = buffer({}), *rp = buffer({});
  MobexResult r;
  smldsMObexHandlerPut(state, type, nullptr, b, p, rb, rp);
  tncBufferDelete(b);
  tncBufferDelete(p);
  r.body = take(rb);
  r.appParams = take(rp);
  return r;
}

// Two zero bytes are added to what is stored but not counted in the request info: name8("ab") is 3
// bytes, stored as 5 and announced as 3.
MobexResult MobexTest::getNamed(const char *type, const Bytes &name, uint32_t kind,
                                const Bytes &params) {
  TncDataBuffer *b = buffer({}), *p = buffer(params), *rb = buffer({}), *rp = buffer({});
  Bytes stored = join({name, Bytes(2, 0)});
  g_tMObexRequestInfo = {kind, static_cast<uint32_t>(name.size()), 0};
  MobexResult r;
  smldsMObexHandlerGet(type, reinterpret_cast<const char *>(stored.data()), b, p, &r.total, rb, rp);
  // Cleared at once, so that a later request without a Name does not find this one's length.
  g_tMObexRequestInfo = {};
  tncBufferDelete(b);
  tncBufferDelete(p);
  r.body = take(rb);
  r.appParams = take(rp);
  return r;
}

// Stores the Name as getNamed does, but with 0 as the first field of the request info, where a GET
// has its kind.
MobexResult MobexTest::putNamed(const char *type, const Bytes &name, const Bytes &body,
                                uint32_t state) {
  TncDataBuffer *b = buffer(body), *p = buffer({}), *rb = buffer({}), *rp = buffer({});
  Bytes stored = join({name, Bytes(2, 0)});
  g_tMObexRequestInfo = {0, static_cast<uint32_t>(name.size()), 0};
  MobexResult r;
  smldsMObexHandlerPut(state, type, reinterpret_cast<const char *>(stored.data()), b, p, rb, rp);
  g_tMObexRequestInfo = {};
  tncBufferDelete(b);
  tncBufferDelete(p);
  r.body = take(rb);
  r.appParams = take(rp);
  return r;
}

// Empty text gives one zero byte, which is not the same as an empty header value.
Bytes name8(const std::string &text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

Bytes name16(const std::string &utf8) {
  return obex_client::unicodeName(utf8);
}

Bytes be8(uint8_t v) {
  return {v};
}
// The high byte comes first, so 0x1234 gives 12 34; the second cast keeps just the low eight bits.
Bytes be16(uint16_t v) {
  return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Bytes be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes textBytes(const std::string &s) {
  return Bytes(s.begin(), s.end());
}
// Gives 0 when fewer than four bytes remain at the offset, the same as for a stored zero. The
// casts come before the shifts because a byte is otherwise promoted to a signed int, which a top
// byte of 0x80 or more would overflow.
uint32_t u32At(const Bytes &b, size_t at) {
  if (b.size() < at + 4) return 0;
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}
