// The decoder's reading rules on hand-made messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "decode_trace.h"
#include "tnc_wbxml_tokens.h"

namespace {

using ::testing::ElementsAre;

// Feeds small messages, assembled byte by byte, to the decoder and checks the handler lines, the
// error code or both. The usual path is a body built with cat, wrapped by message() and run by
// decodeBytes. A good message without Final and with one command gives four lines, so many tests
// look at calls[2] alone. This constant is the line that syncHdr() produces and must change with
// it. Two codes recur in the refusals: 0x1007 when the input or string table runs out, and 0x1005
// when the content is not acceptable.
const std::string kHdr =
    "SyncHdr{VerDTD=1.1 VerProto=SyncML/1.1 SessionID=1 MsgID=1 Target{LocURI=dev} "
    "Source{LocURI=pc}}";

// An Item with nothing but a Source, so the given text identifies it in the trace.
Bytes item(const std::string &uri) {
  return cat({open(SML_ITEM), open(SML_SOURCE), el(SML_LOCURI, uri), kEnd, kEnd});
}

// The body holds just a Final, so the result depends on the header under test. The SyncHdr texts
// say 1.1 even behind a 1.2 document type, and that must not matter.
Bytes withHeader(const Bytes &header) {
  return cat({header, open(SML_SYNCML), syncHdr(), open(SML_SYNCBODY), {SML_FINAL}, kEnd, kEnd});
}

// The document type may come as text in the string table or as a public identifier number. Either
// way it has to fit the version the decoder was created with, otherwise the result is 0x100B.
TEST(DecoderHeader, DocumentTypeMustMatchTheSessionVersion) {
  Bytes literal11 = withHeader(syncml11Header());
  Bytes literal12 =
      withHeader(cat({{0x02, 0x00, 0x00, 0x6A, 0x1D}, str("-//SYNCML//DTD SyncML 1.2//EN")}));
  // The identifier is an mb_u_int32 with seven bits per byte: 0x9F 0x53 is 0x1F * 128 + 0x53 =
  // 0xFD3.
  Bytes id11 = withHeader({0x03, 0x9F, 0x53, 0x6A, 0x00});
  // 0xA4 0x01 is 0x24 * 128 + 1 = 0x1201.
  Bytes id12 = withHeader({0x03, 0xA4, 0x01, 0x6A, 0x00});
  // Here the table length is 0x1E, or 30: the 29 characters and a NUL. Both forms of the table
  // have to be recognised.
  Bytes terminatedTable = withHeader(
      cat({{0x02, 0x00, 0x00, 0x6A, 0x1E}, str("-//SYNCML//DTD SyncML 1.1//EN"), {0x00}}));
  struct Case {
    const char *name;
    // A reference to one of the vectors above, which outlive the table.
    const Bytes &message;
    uint8_t version;
    TncErrorCode expected;
  } cases[] = {
      {"literal 1.1 in 1.1", literal11, TNC_SYNCML_11, 0},
      {"literal 1.1 in 1.2", literal11, TNC_SYNCML_12, 0x100B},
      {"literal 1.2 in 1.2", literal12, TNC_SYNCML_12, 0},
      {"terminated table", terminatedTable, TNC_SYNCML_11, 0},
      {"0xFD3 in 1.1", id11, TNC_SYNCML_11, 0},
      {"0xFD3 in 1.2", id11, TNC_SYNCML_12, 0x100B},
      {"0x1201 in 1.2", id12, TNC_SYNCML_12, 0},
      {"unknown version", id12, 4, 0x100B},
  };
  for (const Case &c : cases) {
    DecodeTrace t;
    EXPECT_EQ(decodeBytes(c.message, c.version, &t), c.expected) << c.name;
  }
}

TEST(DecoderHeader, TruncatedOrOversizedHeadersEndTheInput) {
  // The 4 GB length is 0xFFFFFFFF. Added to the 9 bytes already read it would wrap a 32-bit
  // position round to 8, so the length has to be compared with what is left of the input. An
  // mb_u_int32 has at most five bytes, so the six-byte one is refused even though more input
  // follows its fifth byte.
  const Bytes cases[] = {
      {},
      {0x02},
      {0x02, 0x00},
      {0x02, 0x00, 0x00, 0x6A},
      {0x02, 0x00, 0x00, 0x6A, 0x1D, '-', '/'},                // table longer than the input
      {0x02, 0x00, 0x00, 0x6A, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F},  // 4 GB table
      {0x02, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},              // six-byte mb_u_int32
      syncml11Header(),                                        // no body
  };
  for (const Bytes &c : cases) {
    DecodeTrace t;
    EXPECT_EQ(decodeBytes(c, TNC_SYNCML_11, &t), 0x1007) << c.size();
  }
}

// The handler waits for the END of the Add, when the record is complete; three Items give one call
// with the Items in message order.
TEST(Decoder, CommandHandlerRunsOnceAtItsEndWithAllItems) {
  DecodeTrace t;
  Bytes body =
      cat({open(SML_ADD), el(SML_CMDID, "2"), item("1"), item("2"), item("3"), kEnd, {SML_FINAL}});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls, ElementsAre(kHdr, "StartSyncml",
                                   "Add{CmdID=2 Item{Source{LocURI=1}} Item{Source{LocURI=2}} "
                                   "Item{Source{LocURI=3}}}",
                                   "EndSyncml Final"));
}

// StartSync is held back until the first command, so that it can show the CmdID, Target and Source
// read before it. NumberOfChanges follows the Add here and therefore is missing from the line. A
// Sync without commands still gets its StartSync, directly before EndSync.
TEST(Decoder, SyncStartsBeforeItsFirstCommandAndEndsAtItsEnd) {
  DecodeTrace t;
  Bytes sync = cat({open(SML_SYNC), el(SML_CMDID, "3"), open(SML_TARGET), el(SML_LOCURI, "./pb"),
                    kEnd, open(SML_SOURCE), el(SML_LOCURI, "./c"), kEnd, open(SML_ADD),
                    el(SML_CMDID, "4"), item("9"), kEnd, el(SML_NUMBEROFCHANGES, "1"), kEnd});
  Bytes emptySync = cat({open(SML_SYNC), el(SML_CMDID, "5"), kEnd});
  ASSERT_EQ(decodeBytes(message(cat({sync, emptySync})), TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls, ElementsAre(kHdr, "StartSyncml",
                                   "StartSync{CmdID=3 Target{LocURI=./pb} Source{LocURI=./c}}",
                                   "Add{CmdID=4 Item{Source{LocURI=9}}}", "EndSync",
                                   "StartSync{CmdID=5}", "EndSync", "EndSyncml"));
}

// The start of the inner container is what triggers StartAtomic, just as a command triggers
// StartSequence, and the ends come in reverse order. SftDel is a bare tag that sets a flag and has
// no END.
TEST(Decoder, NestedContainersDispatchTheirCommands) {
  DecodeTrace t;
  Bytes body = cat({open(SML_ATOMIC),
                    el(SML_CMDID, "1"),
                    open(SML_SEQUENCE),
                    el(SML_CMDID, "2"),
                    open(SML_DELETE),
                    el(SML_CMDID, "3"),
                    {SML_SFTDEL},
                    item("x"),
                    kEnd,
                    kEnd,
                    kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls,
              ElementsAre(kHdr, "StartSyncml", "StartAtomic{CmdID=1}", "StartSequence{CmdID=2}",
                          "Delete{CmdID=3 SftDel Item{Source{LocURI=x}}}", "EndSequence",
                          "EndAtomic", "EndSyncml"));
}

// Puts raw content bytes into the Data of a single Item, so a test can choose how the content is
// encoded.
Bytes itemData(const Bytes &data) {
  return cat({open(SML_REPLACE), el(SML_CMDID, "1"), open(SML_ITEM), open(SML_DATA), data, kEnd,
              kEnd, kEnd});
}

// The digit after "Data" in the trace is the kind of content: 0 for strings, 1 for opaque bytes, 2
// for nested elements. White space beside an element or opaque data does not change the kind.
TEST(Decoder, ItemDataByItsFirstContentByte) {
  // The opaque length 0x82 0x2C is 2 * 128 + 44 = 300, so it takes two length bytes.
  Bytes opaque300{0xC3, 0x82, 0x2C};
  opaque300.insert(opaque300.end(), 300, 'v');
  // A string table "xx\0vcard\0" with a non-zero public identifier.
  Bytes tableHeader = cat({{0x03, 0x9F, 0x53, 0x6A, 0x09}, str("xx"), {0}, str("vcard"), {0}});
  // 0x83 refers to the string table by byte offset. "xx" and its NUL fill offsets 0 to 2, so
  // offset 3 is the start of "vcard".
  Bytes strT = cat({tableHeader, open(SML_SYNCML), syncHdr(), open(SML_SYNCBODY),
                    itemData({0x83, 0x03}), kEnd, kEnd});
  // Two nested tags around the text "x". Such content is skipped as a whole, so the expected
  // length is 0.
  Bytes nested{0x45, 0x46, 0x03, 'x', 0x00, 0x01, 0x01};
  // Content on page 1 is read as meta information, and an Anchor in it is kept with the Item. The
  // page is switched back before the Data ends.
  Bytes anchor = cat({{0x00, 0x01}, open(0x05), el(0x0F, "7"), kEnd, {0x00, 0x00}});
  // Without an Anchor the Item keeps nothing of the page 1 content, not even the kind.
  Bytes maxObjSize = cat({{0x00, 0x01}, el(0x15, "4096"), {0x00, 0x00}});
  // Entities are appended as UTF-8. 0x81 0x20 is 160 and becomes C2 A0; 0xC1 0x2C is 8364 and
  // becomes E2 82 AC. With the "a" and the "b" that makes 1 + 2 + 3 + 1 = 7 bytes. In the opaque
  // case "ab", the line feed and the space are joined to 4 bytes.
  struct Case {
    const char *name;
    Bytes message;
    std::string item;
  } cases[] = {
      {"opaque", message(itemData(opaque300)), "Item{Data1(300)=" + std::string(300, 'v') + "}"},
      {"inline", message(itemData(cat({{0x03}, str("BEGIN:VCARD"), {0}}))),
       "Item{Data0(11)=BEGIN:VCARD}"},
      {"table", strT, "Item{Data0(5)=vcard}"},
      {"nested element", message(itemData(nested)), "Item{Data2(0)=}"},
      {"metinf anchor", message(itemData(anchor)), "Item{Data2(0)=Anchor{Next=7}}"},
      {"metinf without an anchor", message(itemData(maxObjSize)), "Item{}"},
      {"opaque and white space",
       message(itemData(cat({{0xC3, 0x02}, str("ab"), {0x03}, str("\n "), {0}}))),
       "Item{Data1(4)=ab\\x0A }"},
      {"strings and entities",
       message(itemData(
           cat({{0x03}, str("a"), {0, 0x02, 0x81, 0x20, 0x02, 0xC1, 0x2C, 0x03}, str("b"), {0}}))),
       "Item{Data0(7)=a\\xC2\\xA0\\xE2\\x82\\xACb}"},
      {"white space around an element", message(itemData(cat({{0x03}, str(" "), {0}, nested}))),
       "Item{Data2(0)=}"},
  };
  for (const Case &c : cases) {
    DecodeTrace t;
    ASSERT_EQ(decodeBytes(c.message, TNC_SYNCML_11, &t), 0) << c.name;
    // SyncHdr, StartSyncml, Replace and EndSyncml; the fixed count makes index 2 the Replace.
    ASSERT_EQ(t.calls.size(), 4u) << c.name;
    EXPECT_EQ(t.calls[2], "Replace{CmdID=1 " + c.item + "}") << c.name;
  }
}

// The Data tag announces content but its END follows at once. If that END were taken for the
// Item's, MoreData would fall outside the Item and the flag would be missing.
TEST(Decoder, EmptyDataTakesItsOwnEnd) {
  DecodeTrace t;
  Bytes body = cat({open(SML_ADD),
                    el(SML_CMDID, "1"),
                    open(SML_ITEM),
                    open(SML_DATA),
                    kEnd,
                    {SML_MOREDATA},
                    kEnd,
                    kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2], "Add{CmdID=1 Item{MoreData}}");
}

// SourceRef may repeat and both values are kept. Data comes last in the message but is printed
// before the references, since the trace follows the record's fields and not the order of arrival.
TEST(Decoder, StatusWithChallengeAndReferences) {
  DecodeTrace t;
  Bytes body = cat({open(SML_STATUS), el(SML_CMDID, "1"), el(SML_MSGREF, "1"), el(SML_CMDREF, "0"),
                    el(SML_CMD, "SyncHdr"), el(SML_TARGETREF, "dev"), el(SML_SOURCEREF, "pc"),
                    el(SML_SOURCEREF, "pc2"), open(SML_CHAL),
                    meta(cat({el(0x07, "b64"), el(0x13, "syncml:auth-md5"), el(0x10, "Tm9uY2U=")})),
                    kEnd, el(SML_DATA, "401"), kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2],
            "Status{CmdID=1 MsgRef=1 CmdRef=0 Cmd=SyncHdr Data=401 TargetRef=dev SourceRef=pc "
            "SourceRef=pc2 Chal{Meta{Type=syncml:auth-md5 Format=b64 NextNonce=Tm9uY2U=}}}");
}

// A LocURI directly under Get is read past, unlike a Lang inside Alert, which is refused as a
// child that is not accepted. The one inside the Item's Target still counts.
TEST(Decoder, LocUriInsideGetIsIgnored) {
  DecodeTrace t;
  Bytes body = cat({open(SML_GET), el(SML_CMDID, "4"), el(SML_LOCURI, "./devinf11"),
                    meta(el(0x13, "application/vnd.syncml-devinf+wbxml")), open(SML_ITEM),
                    open(SML_TARGET), el(SML_LOCURI, "./devinf11"), kEnd, kEnd, kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2],
            "Get{CmdID=4 Meta{Type=application/vnd.syncml-devinf+wbxml} "
            "Item{Target{LocURI=./devinf11}}}");
}

TEST(Decoder, TruncatedCommandKeepsEarlierHandlersAndReportsTheEnd) {
  DecodeTrace t;
  Bytes m = message(cat({open(SML_ALERT), el(SML_CMDID, "1"), el(SML_DATA, "200"), kEnd,
                         open(SML_REPLACE), el(SML_CMDID, "2"), open(SML_ITEM)}));
  // Drops the two ENDs that message() appended, so the input stops right after the Item's start
  // tag. The finished Alert has been handed over by then; the Replace is not reported, and neither
  // is an EndSyncml.
  m.resize(m.size() - 2);  // cut inside the Replace
  ASSERT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), 0x1007);
  EXPECT_THAT(t.calls, ElementsAre(kHdr, "StartSyncml", "Alert{CmdID=1 Data=200}"));
}

// 0xC0 sets both the content and the attribute bit. The attribute list runs to the first 0x01, and
// its inline string "a" must be stepped over as a unit and kept out of the value. After it come
// the real content "7" and the element's own END.
TEST(Decoder, AttributeBytesAreSkippedUpToTheirEnd) {
  DecodeTrace t;
  Bytes body = cat(
      {open(SML_ALERT),
       {static_cast<uint8_t>(SML_CMDID | 0xC0), 0x05, 0x03, 'a', 0x00, 0x01, 0x03, '7', 0x00, 0x01},
       el(SML_DATA, "201"),
       kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2], "Alert{CmdID=7 Data=201}");
}

TEST(Decoder, TagWithoutContentIsAWholeEmptyElement) {
  // An Item with a Source and an empty Data, then Final: the END after the
  // Data is the Item's.
  DecodeTrace t;
  // After "1012" and its NUL, the first two 0x01 close LocURI and Source. 0x0F is the bare Data,
  // the next two 0x01 close Item and Add, and 0x12 is Final. A decoder that gave Data an END of
  // its own would be one END short from there on.
  Bytes body = cat({open(SML_ADD),
                    el(SML_CMDID, "3"),
                    {0x54, 0x67, 0x57, 0x03},
                    str("1012"),
                    {0x00, 0x01, 0x01, 0x0F, 0x01, 0x01, 0x12}});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls, ElementsAre(kHdr, "StartSyncml", "Add{CmdID=3 Item{Source{LocURI=1012}}}",
                                   "EndSyncml Final"));

  // Empty string elements and an empty command, each the bare tag.
  DecodeTrace empties;
  // The bare CmdID and LocURI leave their fields unset, so the Source prints as "Source{}". The
  // bare Alert at the end is accepted but causes no handler call.
  Bytes emptyBody = cat({open(SML_ALERT),
                         {SML_CMDID},
                         el(SML_DATA, "200"),
                         open(SML_ITEM),
                         open(SML_SOURCE),
                         {SML_LOCURI},
                         kEnd,
                         kEnd,
                         kEnd,
                         {SML_ALERT}});
  ASSERT_EQ(decodeBytes(message(emptyBody), TNC_SYNCML_11, &empties), 0);
  EXPECT_THAT(empties.calls,
              ElementsAre(kHdr, "StartSyncml", "Alert{Data=200 Item{Source{}}}", "EndSyncml"));

  // An END after an empty element where the parent is already closed is one
  // END too many.
  DecodeTrace extra;
  // The 0x01 after the bare CmdID closes the Alert, which is therefore reported empty. The Data
  // then stands directly in the SyncBody, where it is no command.
  Bytes extraEnd = cat({open(SML_ALERT), {SML_CMDID, 0x01}, el(SML_DATA, "200"), kEnd});
  EXPECT_EQ(decodeBytes(message(extraEnd), TNC_SYNCML_11, &extra), 0x1005);
  EXPECT_THAT(extra.calls, ElementsAre(kHdr, "StartSyncml", "Alert{}"));
}

TEST(Decoder, StringContentOfSeveralItemsIsJoined) {
  DecodeTrace t;
  // The CmdID is made of the inline string "1", one opaque byte "2" and the entity 0x33, which is
  // the character "3". In the Data, a switch to page 0 stands between "20" and "1" and must not
  // end the value.
  Bytes body = cat({open(SML_ALERT),
                    {0x4B, 0x03},
                    str("1"),
                    {0x00, 0xC3, 0x01, '2', 0x02, 0x33, 0x01},
                    open(SML_DATA),
                    {0x03},
                    str("20"),
                    {0x00, 0x00, 0x00, 0x03},
                    str("1"),
                    {0x00, 0x01},
                    kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2], "Alert{CmdID=123 Data=201}");
}

// The depth goes 1 at 0x45, 2 at 0x47, back to 1 and then 0 at the last 0x01. If the bare 0x06 and
// 0x08 were counted too, skipping would run on into the ENDs of Data and Item. The Alert that
// follows shows that reading resumed at the right place.
TEST(Decoder, SkippedElementsCountOnlyTagsWithContent) {
  DecodeTrace t;
  // Data holding <a><b/>x<c>y</c><d/></a>: empty elements are bare tags.
  Bytes nested{0x45, 0x06, 0x03, 'x', 0x00, 0x47, 0x03, 'y', 0x00, 0x01, 0x08, 0x01};
  Bytes body = cat({itemData(nested), open(SML_ALERT), el(SML_CMDID, "9"), kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_THAT(t.calls, ElementsAre(kHdr, "StartSyncml", "Replace{CmdID=1 Item{Data2(0)=}}",
                                   "Alert{CmdID=9}", "EndSyncml"));
}

// The second Cred replaces the first as a whole; the two are not merged and no error is raised.
TEST(Decoder, RepeatedSingleValuedChildKeepsTheLastValue) {
  DecodeTrace t;
  Bytes body = cat({open(SML_ALERT), el(SML_CMDID, "1"), el(SML_CMDID, "2"), open(SML_CRED),
                    el(SML_DATA, "a"), kEnd, open(SML_CRED), el(SML_DATA, "b"), kEnd, kEnd});
  ASSERT_EQ(decodeBytes(message(body), TNC_SYNCML_11, &t), 0);
  EXPECT_EQ(t.calls[2], "Alert{CmdID=2 Cred{Data=b}}");
}

TEST(Decoder, MalformedInputIsRefused) {
  Bytes deep;
  // Forty open Atomics with no ENDs of their own. The expected 0x1005 shows that the depth limit
  // acts before the input runs out, which would give 0x1007.
  for (int i = 0; i < 40; ++i) deep = cat({deep, open(SML_ATOMIC)});
  // message() adds two ENDs behind each body, so a string without a NUL is searched through these
  // as well. The entity 0x84 0x80 0x80 0x00 is 4 * 2097152 = 0x800000, above the Unicode maximum
  // 0x10FFFF. The opaque length is 0xFFFFFFFF, which again must not wrap the position. 0x5D and
  // 0x9D are the same flag tag with the content bit and with the attribute bit.
  struct Case {
    const char *name;
    Bytes body;
    TncErrorCode expected;
  } cases[] = {
      {"NoResp with content", cat({open(SML_ADD), {0x5D, 0x01}, kEnd}), 0x1005},
      {"child not accepted", cat({open(SML_ALERT), el(SML_LANG, "en"), kEnd}), 0x1005},
      {"unknown command", cat({open(SML_SYNCHDR), kEnd}), 0x1005},
      {"Meta without page 1", cat({open(SML_ADD), open(SML_META), el(0x13, "x"), kEnd, kEnd}),
       0x1005},
      {"Meta switching to page 2", cat({open(SML_ADD), open(SML_META), {0x00, 0x02}, kEnd, kEnd}),
       0x1005},
      {"string cut inside a nested element", cat({open(SML_ALERT), {0x4B, 0x03, '1', 0x00, 0x4F}}),
       0x1007},
      {"entity beyond Unicode",
       cat({open(SML_ALERT), {0x4B, 0x02, 0x84, 0x80, 0x80, 0x00, 0x01}, kEnd}), 0x1005},
      {"nesting beyond the limit", deep, 0x1005},
      {"inline string without NUL", cat({open(SML_ALERT), {0x4B, 0x03, '1', '2'}}), 0x1007},
      {"inline string ending the input", cat({open(SML_ALERT), {0x4B, 0x03, '1', 0x00}}), 0x1007},
      {"inline string and another tag", cat({open(SML_ALERT), {0x4B, 0x03, '1', 0x00, 0x4F}}),
       0x1007},
      {"table offset without a table", cat({open(SML_ALERT), {0x4B, 0x83, 0x00}}), 0x1007},
      {"opaque past the input",
       cat({open(SML_ALERT), {0x4B, 0xC3, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}}), 0x1007},
      {"flag with attributes", cat({open(SML_ADD), {0x9D}, kEnd}), 0x1005},
      // The record keeps a Meta for the builders, but Exec has none in the DTD.
      {"Meta inside Exec", cat({open(SML_EXEC), el(SML_CMDID, "1"), meta(el(0x13, "x")), kEnd}),
       0x1005},
  };
  for (const Case &c : cases) {
    DecodeTrace t;
    Bytes m = message(c.body);
    EXPECT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), c.expected) << c.name;
  }
}

TEST(Decoder, TableOffsetMustLieInsideTheTable) {
  // The table is "ab" and a NUL, 3 bytes. Offset 0 reads "ab" and offset 1 reads "b"; offset 2,
  // the NUL itself, is refused just like those past the table.
  Bytes tableHeader = cat({{0x03, 0x9F, 0x53, 0x6A, 0x03}, str("ab"), {0}});
  // 200 is 0xC8, whose top bit makes the offset take in the next byte: 0xC8 0x01 is 72 * 128 + 1 =
  // 9217.
  for (uint8_t offset : {0, 1, 2, 3, 200}) {
    Bytes m = cat({tableHeader,
                   open(SML_SYNCML),
                   syncHdr(),
                   open(SML_SYNCBODY),
                   open(SML_ALERT),
                   {0x4B, 0x83, offset, 0x01},
                   kEnd,
                   kEnd,
                   kEnd});
    DecodeTrace t;
    EXPECT_EQ(decodeBytes(m, TNC_SYNCML_11, &t), offset < 2 ? 0 : 0x1007) << int(offset);
  }
}

// A null decoder gives an error code. Deleting null has no result to check; the call just has to
// return.
TEST(Decoder, MissingInputBufferAndNullDecoder) {
  EXPECT_EQ(tncWbxmlDecoder(nullptr), 0x100A);
  tncWbxmlDecoderStructDelete(nullptr);
}

TEST(Decoder, HandlersMayBeMissing) {
  TncWbxmlDecoder *d = nullptr;
  // The user pointer may be null here because there is no handler to receive it.
  ASSERT_EQ(tncWbxmlDecoderStructCreate(&d, nullptr, TNC_SYNCML_11), 0);
  Bytes m = message(cat({open(SML_SYNC),
                         el(SML_CMDID, "1"),
                         open(SML_ADD),
                         el(SML_CMDID, "2"),
                         item("1"),
                         kEnd,
                         kEnd,
                         {SML_FINAL}}));
  TncDataBuffer *in = nullptr;
  tncBufferCreate(&in, 8);
  tncBufferAppend(in, m.data(), static_cast<uint32_t>(m.size()));
  ASSERT_EQ(tncWbxmlDecoderStructInit(d, in), 0);
  EXPECT_EQ(tncWbxmlDecoder(d), 0);
  // A second message through the same decoder.
  ASSERT_EQ(tncWbxmlDecoderStructInit(d, in), 0);
  // The second init takes the same buffer again, so a run must leave the input bytes unchanged and
  // init must set reading back to the start.
  EXPECT_EQ(tncWbxmlDecoder(d), 0);
  tncBufferDelete(in);
  tncWbxmlDecoderStructDelete(d);
}

}  // namespace
