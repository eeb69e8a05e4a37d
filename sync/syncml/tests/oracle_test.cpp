// What the encoder and the DevInf writers produce, read back by an
// independent WBXML decoder (wbxml2xml from libwbxml2-utils) and compared by
// structure with the expected SyncML and DevInf texts beside the fixtures.
// When an expected file is missing, the test prints what the tool gave, to be
// reviewed and committed as that file.
#include <gtest/gtest.h>

#include "content_models.h"
#include "devinf_docs.h"
#include "encode_script.h"
#include "sample_records.h"
#include "wbxml_tool.h"
#include "xml_tokens.h"

namespace {

// The children of every element are in the order of the document's DTD.
void expectDtdOrder(const std::string &xml, Dtd dtd) {
  std::vector<std::string> violations = contentModelViolations(xml, dtd);
  EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations) << "\n" << xml;
}

void expectStructure(const Bytes &bytes, const char *language, const char *expectedFile, Dtd dtd) {
  std::string xml = wbxml2xml(bytes, language);
  ASSERT_FALSE(xml.empty()) << "wbxml2xml failed for " << expectedFile;
  expectDtdOrder(xml, dtd);
  std::vector<std::string> got = xmlTokens(xml);
  std::vector<std::string> want = xmlTokens(readFixtureText(expectedFile));
  ASSERT_FALSE(want.empty()) << expectedFile << " is missing; the tool gave:\n" << xml;
  EXPECT_EQ(got, want) << xml;
}

// Move and the 1.2 elements (Filter, the parents, Correlator) are in the 1.2 message.
TEST(Oracle, MessageWithEveryCommandKind) {
  REQUIRE_WBXML_TOOL();
  gSampleSyncml12Elements = false;
  EncodeScript sc;
  sc.header = sampleSyncHdr();
  sc.add(K_STATUS, sampleStatus("1"));
  sc.add(K_RESULTS, sampleResults("2"));
  sc.add(K_MAP, sampleMap("3"));
  sc.add(K_PUT, sampleGet("4"));
  sc.add(K_GET, sampleGet("5"));
  sc.add(K_ALERT, sampleAlert("6"));
  sc.add(K_SYNC, sampleSync("7"));
  sc.add(K_ADD, sampleAdd("8", 2));
  sc.add(K_ATOMIC, sampleAtomic("9"));
  sc.add(K_SEQUENCE, sampleSequence("10"));
  sc.add(K_SEARCH, sampleSearch("11"));
  sc.add(K_DELETE, sampleDelete("12"));
  sc.add(K_REPLACE, sampleAdd("13", 1));
  sc.add(K_COPY, sampleAdd("14", 1));
  sc.add(K_EXEC, sampleExec("15"));
  gSampleSyncml12Elements = true;
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_11, &m), 0);
  expectStructure(m, nullptr, "expected_message11.xml", Dtd::kSyncml11);
}

TEST(Oracle, SyncMl12Message) {
  REQUIRE_WBXML_TOOL();
  EncodeScript sc;
  sc.header = sampleSyncHdr();
  sc.add(K_STATUS, sampleStatus("1"));
  sc.add(K_SYNC, sampleSync("2"));
  sc.add(K_REPLACE, sampleAdd("3", 2));
  sc.add(K_MOVE, sampleAdd("4", 1));
  sc.add(K_EXEC, sampleExec("5"));
  Bytes m;
  ASSERT_EQ(encodeScript(sc, TNC_SYNCML_12, &m), 0);
  expectStructure(m, nullptr, "expected_message12.xml", Dtd::kSyncml12);
}

TEST(Oracle, DevInf11Document) {
  REQUIRE_WBXML_TOOL();
  expectStructure(devinf11(tncWbxmlDevinfMake11(&kTestDevice, 1, 1)), nullptr,
                  "expected_devinf11.xml", Dtd::kDevinf11);
}

TEST(Oracle, DevInf12Document) {
  REQUIRE_WBXML_TOOL();
  // The document carries 0x1201, which the tool reads as SyncML 1.2: name the language.
  expectStructure(devinf12(tncWbxmlDevinfMake12(&kTestDevice, 0, 1)), "DEVINF12",
                  "expected_devinf12.xml", Dtd::kDevinf12);
}

// A DevInf 1.2 document with every optional part the writer has.
TEST(Oracle, DevInf12DocumentWithEveryPartFollowsTheDtd) {
  REQUIRE_WBXML_TOOL();
  TncWbxmlDevInf12 *d = tncWbxmlDevinfMake12(&kTestDevice, 1, 1);
  d->device.UTC = 1;
  TncWbxmlDataStore12 &store = d->DataStore[0];
  store.store.SupportHierarchicalSync = 1;
  store.store.SharedMem = 1;
  TNC_DEVINF_SET(store.store.MaxMem, "65536");
  TNC_DEVINF_SET(store.store.MaxID, "500");
  TNC_DEVINF_SET(store.store.MaxGUIDSize, "32");
  store.CTCap.FieldLevel = 1;
  TncWbxmlProperty12 &p = store.CTCap.Property[0];
  TNC_DEVINF_SET(p.DisplayName, "Begin");
  TNC_DEVINF_SET(p.MaxOccur, "1");
  TNC_DEVINF_SET(p.MaxSize, "16");
  p.NoTruncate = 1;
  TncWbxmlPropParam12 *param = alloc<TncWbxmlPropParam12>();
  TNC_DEVINF_SET(param->ParamName, "TYPE");
  TNC_DEVINF_SET(param->DataType, "chr");
  TNC_DEVINF_SET(param->DisplayName, "Kind");
  param->ValEnumList = listOf({s("HOME"), s("WORK")});
  p.PropParamList = listOf({param});
  TncWbxmlContentType *rx = alloc<TncWbxmlContentType>();
  TNC_DEVINF_SET(rx->CTType, "syncml:filtertyp");
  TNC_DEVINF_SET(rx->VerCT, "1.0");
  store.FilterRxList = listOf({rx});
  TncWbxmlFilterCap12 *cap = alloc<TncWbxmlFilterCap12>();
  TNC_DEVINF_SET(cap->CTType, "text/x-vcard");
  TNC_DEVINF_SET(cap->VerCT, "2.1");
  cap->FilterKeywordList = listOf({s("TEL")});
  cap->PropNameList = listOf({s("N")});
  store.FilterCapList = listOf({cap});
  TncWbxmlExt *ext = alloc<TncWbxmlExt>();
  TNC_DEVINF_SET(ext->XNam, "X-Halvorn");
  ext->XValList = listOf({s("1")});
  d->ExtList = listOf({ext});
  std::string xml = wbxml2xml(devinf12(d), "DEVINF12");
  ASSERT_FALSE(xml.empty());
  for (const char *part : {"<DisplayName>Kind</DisplayName>", "<SupportHierarchicalSync/>",
                           "<FilterCap>", "<Filter-Rx>", "<UTC/>", "<XNam>X-Halvorn</XNam>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  expectDtdOrder(xml, Dtd::kDevinf12);
}

// The check itself finds children out of order, missing ones and elements
// without a model.
TEST(ContentModels, FindChildrenAgainstTheModel) {
  struct Case {
    const char *xml;
    size_t violations;
  } cases[] = {
      {"<Sync><CmdID>1</CmdID><Target><LocURI>a</LocURI></Target><Meta/></Sync>", 0},
      {"<Sync><CmdID>1</CmdID><Meta/><Target><LocURI>a</LocURI></Target></Sync>", 1},
      {"<Map><CmdID>1</CmdID><Target><LocURI>a</LocURI></Target></Map>", 1},
      {"<Item><Data><Anchor><Next>1</Next></Anchor></Data><MoreData/></Item>", 0},
      {"<Item><Unknown><LocURI>x</LocURI></Unknown></Item>", 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(contentModelViolations(c.xml, Dtd::kSyncml12).size(), c.violations) << c.xml;
}

}  // namespace
