// Server messages made by an independent encoder (xml2wbxml, from the
// readable sources beside them) decode into the right records and calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "decode_trace.h"
#include "tnc_buffer.h"

namespace {

using ::testing::ElementsAre;

// Decodes stored messages from the fixture folder and compares the resulting trace with the
// expected lines. Most tests go through decodeFixture, which reads the file, runs decodeBytes for
// the given protocol version and returns the lines; a missing file reads as empty and is reported
// here. The failures are non-fatal, so the lines gathered up to an error still reach the
// comparison. One test drives a decoder directly to leave handlers out, and another walks a whole
// directory and checks just the frame of each trace.
std::vector<std::string> decodeFixture(const char *name, uint8_t version) {
  DecodeTrace t;
  Bytes m = readFixture(name);
  EXPECT_FALSE(m.empty()) << name;
  EXPECT_EQ(decodeBytes(m, version, &t), 0) << name;
  return t.calls;
}

// The SyncHdr line stands before StartSyncml, because the header's handler runs first. Fields that
// are absent leave no text: the second Alert has no Last anchor and prints Next alone.
TEST(DecoderFixtures, AlertsAndAGetOfTheDevInf) {
  EXPECT_THAT(
      decodeFixture("server11_init.wbxml", TNC_SYNCML_11),
      ElementsAre(
          "SyncHdr{VerDTD=1.1 VerProto=SyncML/1.1 SessionID=17 MsgID=1 "
          "Target{LocURI=IMEI:350000000000001} Source{LocURI=PC Suite LocName=pcuser} "
          "Cred{Data=cGN1c2VyOnNlY3JldA== Meta{Type=syncml:auth-basic Format=b64}} "
          "Meta{MaxMsgSize=10000}}",
          "StartSyncml",
          "Alert{CmdID=1 Data=200 Item{Target{LocURI=./Phonebook} Source{LocURI=./contacts} "
          "Meta{Anchor{Last=20261220T101500Z Next=20261221T101500Z}}}}",
          "Alert{CmdID=2 Data=201 Item{Target{LocURI=./Calendar} Source{LocURI=./calendar} "
          "Meta{Anchor{Next=20261221T101500Z}}}}",
          "Get{CmdID=3 Meta{Type=application/vnd.syncml-devinf+wbxml} "
          "Item{Target{LocURI=./devinf11}}}",
          "EndSyncml Final"));
}

// NumberOfChanges=4 agrees with the commands inside the Sync: two added items, one replaced and
// one deleted. Both new cards arrive in a single Add call. The number in Data1(73) counts raw
// bytes, so an escaped \x0D counts as one: 13 + 13 + 12 + 24 + 11 for the five lines of the first
// card.
TEST(DecoderFixtures, SyncWithAddsReplacesAndDeletes) {
  EXPECT_THAT(
      decodeFixture("server11_sync.wbxml", TNC_SYNCML_11),
      ElementsAre("SyncHdr{VerDTD=1.1 VerProto=SyncML/1.1 SessionID=17 MsgID=3 "
                  "Target{LocURI=IMEI:350000000000001} Source{LocURI=PC Suite}}",
                  "StartSyncml",
                  "Status{CmdID=1 MsgRef=2 CmdRef=0 Cmd=SyncHdr Data=200 TargetRef=PC Suite "
                  "SourceRef=IMEI:350000000000001}",
                  "StartSync{CmdID=2 Target{LocURI=./Phonebook} Source{LocURI=./contacts} "
                  "NumberOfChanges=4}",
                  "Add{CmdID=3 Meta{Type=text/x-vcard} Item{Source{LocURI=1001} "
                  "Data1(73)=BEGIN:VCARD\\x0D\\x0AVERSION:2.1\\x0D\\x0AN:Doe;John\\x0D\\x0ATEL;"
                  "CELL:+491701234567\\x0D\\x0AEND:VCARD\\x0D\\x0A} Item{Source{LocURI=1002} "
                  "Data1(49)=BEGIN:VCARD\\x0D\\x0AVERSION:2.1\\x0D\\x0AN:Roe;Jane\\x0D\\x0AEND:"
                  "VCARD\\x0D\\x0A}}",
                  "Replace{CmdID=4 Meta{Type=text/x-vcard} Item{Target{LocURI=17} "
                  "Data1(50)=BEGIN:VCARD\\x0D\\x0AVERSION:2.1\\x0D\\x0AN:Poe;Edgar\\x0D\\x0AEND:"
                  "VCARD\\x0D\\x0A}}",
                  "Delete{CmdID=5 Item{Target{LocURI=18}}}", "EndSync", "EndSyncml Final"));
}

// The challenge hangs inside the Status that refuses the header, and its nonce is expected as b64
// text, not as decoded bytes.
TEST(DecoderFixtures, StatusWithAnMd5Challenge) {
  EXPECT_THAT(decodeFixture("server11_challenge.wbxml", TNC_SYNCML_11),
              ElementsAre("SyncHdr{VerDTD=1.1 VerProto=SyncML/1.1 SessionID=17 MsgID=2 "
                          "Target{LocURI=IMEI:350000000000001} Source{LocURI=PC Suite}}",
                          "StartSyncml",
                          "Status{CmdID=1 MsgRef=1 CmdRef=0 Cmd=SyncHdr Data=401 TargetRef=PC "
                          "Suite SourceRef=IMEI:350000000000001 Chal{Meta{Type=syncml:auth-md5 "
                          "Format=b64 NextNonce=ZmFjZWQ4YjA=}}}",
                          "EndSyncml Final"));
}

// Size=2400 announces the whole object while this message carries its first 116 bytes, hence
// MoreData. The trace ends in a plain EndSyncml because the message has no Final.
TEST(DecoderFixtures, LargeObjectWithMoreDataAndSize) {
  EXPECT_THAT(
      decodeFixture("server12_large.wbxml", TNC_SYNCML_12),
      ElementsAre(
          "SyncHdr{VerDTD=1.2 VerProto=SyncML/1.2 SessionID=23 MsgID=4 "
          "Target{LocURI=IMEI:350000000000001} Source{LocURI=PC Suite} Meta{MaxMsgSize=4096 "
          "MaxObjSize=65536}}",
          "StartSyncml",
          "Alert{CmdID=1 Data=200 Item{Target{LocURI=./Calendar} Source{LocURI=./calendar} "
          "Meta{MaxObjSize=65536 Anchor{Last=1 Next=2}}}}",
          "Get{CmdID=2 Meta{Type=application/vnd.syncml-devinf+wbxml} "
          "Item{Target{LocURI=./devinf12}}}",
          "StartSync{CmdID=3 Target{LocURI=./Calendar} Source{LocURI=./calendar}}",
          "Add{CmdID=4 Meta{Type=text/x-vcalendar Size=2400} Item{Source{LocURI=2001} MoreData "
          "Data1(116)=BEGIN:VCALENDAR\\x0D\\x0AVERSION:1.0\\x0D\\x0ABEGIN:VEVENT\\x0D\\x0ASUMMARY:"
          "Quarterly review\\x0D\\x0ADESCRIPTION:first part of a long description\\x0D\\x0A}}",
          "EndSync", "EndSyncml"));
}

// The remaining handlers stay null, so this also relies on the create call leaving them so.
// Commands without a handler must still be read past without an error.
TEST(DecoderFixtures, FirstPacketDecoderWithOnlyHeaderAndAlert) {
  // The decoder of a session's first packet has only these two handlers.
  TncWbxmlDecoder *d = nullptr;
  DecodeTrace t;
  ASSERT_EQ(tncWbxmlDecoderStructCreate(&d, &t, TNC_SYNCML_11), 0);
  TncWbxmlDecoderHandlers all = traceHandlers();
  d->handlers.SyncHeader = all.SyncHeader;
  d->handlers.Alert = all.Alert;
  // The same decoder takes both messages, with a new init for each. The test deletes each input
  // buffer itself once its run is over.
  for (const char *name : {"server11_init.wbxml", "server11_sync.wbxml"}) {
    Bytes m = readFixture(name);
    TncDataBuffer *in = nullptr;
    tncBufferCreate(&in, 16);
    tncBufferAppend(in, m.data(), static_cast<uint32_t>(m.size()));
    ASSERT_EQ(tncWbxmlDecoderStructInit(d, in), 0);
    EXPECT_EQ(tncWbxmlDecoder(d), 0) << name;
    tncBufferDelete(in);
  }
  tncWbxmlDecoderStructDelete(d);
  // The first message gives a header and two Alerts, the second a header alone, since its Status
  // and Sync have no handler: 3 + 1.
  EXPECT_EQ(t.calls.size(), 4u);  // two headers and two Alerts
}

// The corpus of standard messages: every one decodes whole, its header first
// and the end of its body last.
TEST(DecoderFixtures, EveryCorpusMessageDecodes) {
  size_t decoded = 0;
  for (const auto &e : std::filesystem::directory_iterator(SYNCML_FIXTURE_DIR "/corpus")) {
    // The folder may hold other files beside the messages; those are passed over.
    if (e.path().extension() != ".wbxml") continue;
    std::string name = "corpus/" + e.path().filename().string();
    // The version comes from the file name: "s11_sync_empty_data_final.wbxml" contains "11_" and
    // is decoded as 1.1, and a name without it as 1.2. A new corpus file has to follow this
    // naming, or its document type will not match.
    uint8_t version = name.find("11_") != std::string::npos ? TNC_SYNCML_11 : TNC_SYNCML_12;
    std::vector<std::string> calls = decodeFixture(name.c_str(), version);
    // The shortest trace is SyncHdr, StartSyncml and EndSyncml. The assertion also keeps front()
    // and back() from being used on an empty vector.
    ASSERT_GE(calls.size(), 3u) << name;
    EXPECT_EQ(calls.front().rfind("SyncHdr{", 0), 0u) << name;
    // A prefix comparison, so it accepts the line with and without " Final".
    EXPECT_EQ(calls.back().rfind("EndSyncml", 0), 0u) << name;
    ++decoded;
  }
  // Without a minimum, an empty folder would pass the test.
  EXPECT_GE(decoded, 15u);
}

// The empty Data leaves no trace in its Item. If the decoder miscounted the ENDs around it, the
// Item or the Add would close at the wrong place and the Final would be lost.
TEST(DecoderFixtures, EmptyDataThenFinalFromAStandardEncoder) {
  std::vector<std::string> calls =
      decodeFixture("corpus/s11_sync_empty_data_final.wbxml", TNC_SYNCML_11);
  EXPECT_THAT(
      calls, ::testing::Contains("Add{CmdID=5 Meta{Type=text/x-vcard} Item{Source{LocURI=1012}}}"));
  EXPECT_EQ(calls.back(), "EndSyncml Final");
}

}  // namespace
