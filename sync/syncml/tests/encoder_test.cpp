// The encoder's bytes, pull order, size stops and mandatory fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "encode_script.h"
#include "sample_records.h"
#include "tnc_wbxml_tokens.h"

namespace {

using ::testing::ElementsAre;

// Encodes small scripted messages and checks the exact bytes, the order in which the callbacks are
// asked, and the error codes. Most tests start from minimalHeader, queue a few records in an
// EncodeScript and call encodeScript, which takes over the header and the records it pulls. bodyOf
// then cuts off the header so that only the body has to be spelled out. Where structure matters
// more than bytes, the output goes through the decoder and its trace is compared.
TncWbxmlSyncHdr *minimalHeader() {
  TncWbxmlSyncHdr *h = alloc<TncWbxmlSyncHdr>();
  h->VerDTD = s("1.1");
  h->VerProto = s("SyncML/1.1");
  h->SessionID = s("1");
  h->MsgID = s("1");
  h->Target = alloc<TncWbxmlTarget>();
  h->Target->LocURI = s("pc");
  h->Source = alloc<TncWbxmlSource>();
  h->Source->LocURI = s("dev");
  return h;
}

// statusBytes spells out these same fields and values in encoded form, so the two have to be
// changed together.
TncWbxmlStatus *minimalStatus() {
  TncWbxmlStatus *st = alloc<TncWbxmlStatus>();
  st->CmdID = s("1");
  st->MsgRef = s("1");
  st->CmdRef = s("0");
  st->Cmd = s("SyncHdr");
  st->Data = s("200");
  return st;
}

// The bytes after the SyncHdr's END (its Source LocURI "dev" closes it), to the end.
Bytes bodyOf(const Bytes &m) {
  // After "dev" come the string's zero terminator and three ENDs, which close the LocURI, the
  // Source and the SyncHdr. The search works only for messages that use minimalHeader's source.
  Bytes hdrEnd = cat({str("dev"), {0x00, 0x01, 0x01, 0x01}});
  auto at = std::search(m.begin(), m.end(), hdrEnd.begin(), hdrEnd.end());
  // An empty result makes the caller's comparison fail instead of reading past the end of the
  // message.
  if (at == m.end()) return {};
  return Bytes(at + static_cast<long>(hdrEnd.size()), m.end());
}

Bytes statusBytes() {
  return cat({open(SML_STATUS), el(SML_CMDID, "1"), el(SML_MSGREF, "1"), el(SML_CMDREF, "0"),
              el(SML_CMD, "SyncHdr"), el(SML_DATA, "200"), kEnd});
}

TEST(Encoder, LiteralHeaderAndSyncHdr) {
  // With no commands queued the encoder still writes a body: it holds only the Final element,
  // because final defaults to 1.
  EncodeScript sc;
  sc.header = minimalHeader();
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  Bytes expected = cat({syncml11Header(),
                        {0x6D},
                        open(SML_SYNCHDR),
                        el(SML_VERDTD, "1.1"),
                        el(SML_VERPROTO, "SyncML/1.1"),
                        el(SML_SESSIONID, "1"),
                        el(SML_MSGID, "1"),
                        open(SML_TARGET),
                        el(SML_LOCURI, "pc"),
                        kEnd,
                        open(SML_SOURCE),
                        el(SML_LOCURI, "dev"),
                        kEnd,
                        kEnd,
                        {0x6B, 0x12},
                        kEnd,
                        kEnd});
  EXPECT_EQ(m, expected);
}

TEST(Encoder, FinalFollowsTheEndBodyFlag) {
  for (int32_t final : {1, 0}) {
    EncodeScript sc;
    sc.header = minimalHeader();
    sc.add(K_STATUS, minimalStatus());
    sc.final = final;
    Bytes m;
    ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
    // With the flag set the Final element 0x12 precedes the two ENDs that close the body and the
    // message; without it only the ENDs remain.
    Bytes tail = final ? Bytes{0x12, 0x01, 0x01} : Bytes{0x01, 0x01};
    EXPECT_EQ(bodyOf(m), cat({{0x6B}, statusBytes(), tail})) << final;
  }
}

TEST(Encoder, KindsArePulledInTheirOrder) {
  EncodeScript sc;
  sc.header = minimalHeader();
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  // All queues are empty, so each builder answers once with nothing and the log shows the plain
  // body-level order. The start callbacks are asked before their container builders even though no
  // container follows.
  EXPECT_THAT(sc.calls, ElementsAre("Status", "Results", "Map", "Put", "Get", "Alert", "StartSync",
                                    "Sync", "StartAtomic", "Atomic", "StartSequence", "Sequence",
                                    "Search", "Delete", "Add", "Replace", "Copy", "Exec", "Move"));
}

TEST(Encoder, FullAtTheFirstStatusLeavesTheBodyEmpty) {
  EncodeScript sc;
  sc.header = minimalHeader();
  sc.add(K_STATUS, minimalStatus());
  sc.add(K_ALERT, sampleAlert("2"));
  // The very first request reports full, although a Status is queued.
  sc.fullAfter[K_STATUS] = 0;
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  // Being full is not an error: the body is closed properly and the call succeeds. The Status and
  // the Alert stay in their queues and are released with the script.
  EXPECT_EQ(bodyOf(m), (Bytes{0x6B, 0x12, 0x01, 0x01}));
  EXPECT_THAT(sc.calls, ElementsAre("Status"));
}

TEST(Encoder, FullInsideSyncClosesItAndStopsTheBody) {
  EncodeScript sc;
  sc.header = minimalHeader();
  TncWbxmlSync *sync = alloc<TncWbxmlSync>();
  sync->CmdID = s("3");
  sc.add(K_SYNC, sync);
  sc.add(K_ADD, sampleAdd("4", 1));
  sc.add(K_ADD, sampleAdd("5", 1));
  // The first Add is handed out and the second request reports full.
  sc.fullAfter[K_ADD] = 1;
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  // After the second Add nothing more is asked, neither the remaining kinds inside the Sync nor
  // the rest of the body.
  EXPECT_THAT(sc.calls, ElementsAre("Status", "Results", "Map", "Put", "Get", "Alert", "StartSync",
                                    "Sync", "StartAtomic", "Atomic", "StartSequence", "Sequence",
                                    "Delete", "Add", "Add"));
  // Decoding proves that the cut message is still well formed, with the Sync closed after its
  // single Add.
  DecodeTrace t;
  ASSERT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), 0);
  ASSERT_EQ(t.calls.size(), 6u);
  EXPECT_EQ(t.calls[2], "StartSync{CmdID=3}");
  // Only the start of the trace is compared, enough to tell that it was the Add with CmdID 4 that
  // was written.
  EXPECT_EQ(t.calls[3].substr(0, 14), "Add{CmdID=4 No");
  EXPECT_EQ(t.calls[4], "EndSync");
}

TEST(Encoder, ContainersNestButNeverInThemselves) {
  EncodeScript sc;
  sc.header = minimalHeader();
  TncWbxmlAtomic *atomic = alloc<TncWbxmlAtomic>();
  atomic->CmdID = s("1");
  // The order of these add calls does not decide the nesting. The encoder asks for a Sync first
  // and then for an Atomic inside it, so the Atomic lands in the Sync although it was queued
  // earlier.
  sc.add(K_ATOMIC, atomic);
  TncWbxmlSync *sync = alloc<TncWbxmlSync>();
  sync->CmdID = s("2");
  sc.add(K_SYNC, sync);
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  // The Sync is pulled first at body level; the Atomic inside it; no Sync inside that Atomic.
  EXPECT_THAT(sc.calls,
              ElementsAre("Status", "Results", "Map", "Put", "Get", "Alert", "StartSync", "Sync",
                          "StartAtomic", "Atomic", "Map", "Alert", "Get", "StartSequence",
                          "Sequence", "Delete", "Add", "Replace", "Copy", "Exec", "Move", "Atomic",
                          "StartSequence", "Sequence", "Delete", "Add", "Replace", "Copy", "Move",
                          "Sync", "StartAtomic", "Atomic", "StartSequence", "Sequence", "Search",
                          "Delete", "Add", "Replace", "Copy", "Exec", "Move"));
  DecodeTrace t;
  ASSERT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls,
              ElementsAre(::testing::_, "StartSyncml", "StartSync{CmdID=2}", "StartAtomic{CmdID=1}",
                          "EndAtomic", "EndSync", "EndSyncml Final"));
}

TEST(Encoder, OpaqueDataAndMetaBytes) {
  EncodeScript sc;
  sc.header = minimalHeader();
  TncWbxmlAdd *add = alloc<TncWbxmlAdd>();
  add->CmdID = s("1");
  add->Meta = alloc<TncWbxmlMeta>();
  add->Meta->Type = s("text/x-vcard");
  TncWbxmlItem *item = opaqueItem("1", 200);
  // The Source is released and cleared so that the item is written with its data alone, as the
  // expected bytes below require.
  tncWbxmlDeleteSource(item->Source);
  item->Source = nullptr;
  add->ItemList = listOf({item});
  sc.add(K_ADD, add);
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  // 0xC3 marks opaque data and 0x81 0x48 is its length: 1 * 128 + 72 = 200. The loop then repeats
  // the alphabet, as the item's payload does.
  Bytes data{0x4F, 0xC3, 0x81, 0x48};
  for (uint32_t k = 0; k < 200; ++k) data.push_back(static_cast<uint8_t>('a' + k % 26));
  data.push_back(0x01);
  // The tags inside Meta lie on another code page. 0x00 0x01 switches to page 1 before the Type,
  // and 0x00 0x00 switches back to page 0 before the END of Meta.
  Bytes metaBytes =
      cat({{0x5A, 0x00, 0x01, 0x53, 0x03}, str("text/x-vcard"), {0x00, 0x01, 0x00, 0x00, 0x01}});
  EXPECT_EQ(bodyOf(m), cat({{0x6B},
                            open(SML_ADD),
                            el(SML_CMDID, "1"),
                            metaBytes,
                            {0x54},
                            data,
                            kEnd,
                            kEnd,
                            {0x12},
                            kEnd,
                            kEnd}));
}

TEST(Encoder, MbUint32Forms) {
  TncWbxmlEncoder *e = nullptr;
  // The user pointer can be null because no callback runs in this test.
  ASSERT_EQ(tncWbxmlEncoderStructCreate(&e, nullptr, TNC_SYNCML_11), 0);
  struct {
    uint32_t value;
    Bytes bytes;
  } cases[] = {{0, {0x00}},
               {0x7F, {0x7F}},
               {0x80, {0x81, 0x00}},
               {200, {0x81, 0x48}},
               {0xFD4, {0x9F, 0x54}},
               {0x1201, {0xA4, 0x01}},
               {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const auto &c : cases) {
    // Initialised again for each value, so that the buffer holds only the bytes of the number
    // under test.
    tncWbxmlEncoderStructInit(e);
    ASSERT_EQ(tncWbxmlEncoderWriteMbUint32(e, c.value), 0);
    const uint8_t *b = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
    EXPECT_EQ(Bytes(b, b + tncWbxmlEncoderGetSize(e)), c.bytes) << c.value;
  }
  tncWbxmlEncoderStructDelete(e);
}

TEST(Encoder, MissingMandatoryFieldsAbandonTheMessage) {
  auto noMsgId = [] {
    TncWbxmlSyncHdr *h = minimalHeader();
    tncMemFree(h->MsgID);
    h->MsgID = nullptr;
    return h;
  };
  {
    EncodeScript sc;
    sc.header = noMsgId();
    Bytes m;
    EXPECT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0x1009);
    EXPECT_EQ(sc.header, nullptr);  // handed over and released
  }
  struct Case {
    const char *name;
    Kind kind;
    void *record;
  };
  // Most of these records start out complete and lose exactly one field, so the error can only
  // come from that field. A freed field is set to null because the record is still released as a
  // whole later.
  TncWbxmlAlert *alert = sampleAlert("1");
  tncMemFree(alert->CmdID);
  alert->CmdID = nullptr;
  TncWbxmlStatus *status = minimalStatus();
  tncMemFree(status->Data);
  status->Data = nullptr;
  TncWbxmlAdd *noItems = alloc<TncWbxmlAdd>();
  noItems->CmdID = s("1");
  TncWbxmlItem *noUri = sampleItem("x", "y");
  tncMemFree(noUri->Target->LocURI);
  noUri->Target->LocURI = nullptr;
  TncWbxmlAdd *badTarget = alloc<TncWbxmlAdd>();
  badTarget->CmdID = s("1");
  badTarget->ItemList = listOf({noUri});
  TncWbxmlSearch *search = sampleSearch("1");
  tncWbxmlDeleteMeta(search->Meta);
  search->Meta = nullptr;
  TncWbxmlResults *results = sampleResults("1");
  tncWbxmlDeleteItemList(results->ItemList);
  results->ItemList = nullptr;
  TncWbxmlItem *noNext = sampleItem("x", "y");
  noNext->Meta->Anchor = alloc<TncWbxmlAnchor>();
  // Only Last is filled in; the missing Next is what must be refused.
  noNext->Meta->Anchor->Last = s("1");
  TncWbxmlAdd *badAnchor = alloc<TncWbxmlAdd>();
  badAnchor->CmdID = s("1");
  badAnchor->ItemList = listOf({noNext});
  Case cases[] = {
      {"Alert without CmdID", K_ALERT, alert},   {"Status without Data", K_STATUS, status},
      {"Add without Items", K_ADD, noItems},     {"Target without LocURI", K_ADD, badTarget},
      {"Search without Meta", K_SEARCH, search}, {"Results without Items", K_RESULTS, results},
      {"Anchor without Next", K_ADD, badAnchor}};
  for (const Case &c : cases) {
    // A fresh script per case takes ownership of the record, so a failure in one case neither
    // affects the next nor leaves its record behind.
    EncodeScript sc;
    sc.header = minimalHeader();
    sc.add(c.kind, c.record);
    Bytes m;
    EXPECT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0x1009) << c.name;
  }
}

TEST(Encoder, AlertWithoutItemsIsWrittenWithoutThem) {
  EncodeScript sc;
  sc.header = minimalHeader();
  // An Alert may lack its item list, while an Add or a Results without one is refused with 0x1009.
  TncWbxmlAlert *alert = alloc<TncWbxmlAlert>();
  alert->CmdID = s("1");
  alert->Data = s("201");
  sc.add(K_ALERT, alert);
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  EXPECT_EQ(bodyOf(m), cat({{0x6B},
                            open(SML_ALERT),
                            el(SML_CMDID, "1"),
                            el(SML_DATA, "201"),
                            kEnd,
                            {0x12},
                            kEnd,
                            kEnd}));
}

TEST(Encoder, VersionAndBuffer) {
  EncodeScript sc;
  sc.header = minimalHeader();
  Bytes m;
  // The version is refused when the encoder is created, before any output is assigned, so m stays
  // empty and the script still releases its header.
  EXPECT_EQ(encodeScript(sc, 4, &m), 0x100B);
  EXPECT_TRUE(m.empty());
  // Null encoders are accepted by these calls: running one gives an error code, its size is 0, and
  // deleting it does nothing.
  EXPECT_EQ(tncWbxmlEncoder(nullptr), 0x100A);
  EXPECT_EQ(tncWbxmlEncoderGetSize(nullptr), 0u);
  tncWbxmlEncoderStructDelete(nullptr);
}

}  // namespace
