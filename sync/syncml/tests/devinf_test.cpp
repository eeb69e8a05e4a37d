// The DevInf documents: golden header bytes, the content the phone announces
// and the writers' rules for slots, sync types and CTCap rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string.h>

#include "devinf_docs.h"
#include "tnc_mem.h"
#include "tnc_wbxml_devinf_content.h"
#include "tnc_wbxml_tokens.h"

namespace {

// Builds device information records, changes single fields in some of them, encodes them and
// searches the resulting bytes. Most checks count how often a byte sequence occurs; count moves on
// by one byte after a match, so overlapping matches count too. Longer sequences made with el, open
// and cat check order and nesting together, since they match only as an unbroken run. Encoding
// also releases the record, so each test makes its own and does not use it afterwards.
size_t count(const Bytes &hay, const Bytes &needle) {
  size_t n = 0;
  for (auto it = hay.begin();
       (it = std::search(it, hay.end(), needle.begin(), needle.end())) != hay.end(); ++it) {
    ++n;
  }
  return n;
}

// A DataStore opening with its SourceRef; a CTCap opening with its CTType.
const Bytes kStoreStart{0x47, 0x5D, 0x03};
// Needs the CTType tag directly behind, so an empty CTCap, written as 0x45 0x01, is not counted.
const Bytes kCtCapStart{0x45, 0x46, 0x03};

// Gives the whole SyncCap from its start tag to its END, so a match also proves the order of the
// types and that no others are present.
Bytes syncTypes(std::initializer_list<const char *> types) {
  Bytes b = open(DI_SYNCCAP);
  for (const char *t : types) b = cat({b, el(DI_SYNCTYPE, t)});
  return cat({b, kEnd});
}

TEST(DevInf11, DocumentOfThreeStores) {
  // With both switches 0 there is neither a UTC element nor a memo store.
  Bytes doc = devinf11(tncWbxmlDevinfMake11(&kTestDevice, 0, 0));
  Bytes start = cat({{0x02, 0x9F, 0x54, 0x6A, 0x1D},
                     str("-//SYNCML//DTD DevInf 1.1//EN"),
                     {0x4A, 0x65, 0x03},
                     str("1.1"),
                     {0x00, 0x01}});
  ASSERT_GE(doc.size(), start.size());
  EXPECT_EQ(Bytes(doc.begin(), doc.begin() + static_cast<long>(start.size())), start);
  EXPECT_EQ(count(doc, kStoreStart), 3u);
  // This version has one CTCap for the whole document, while the 1.2 document writes one per
  // store.
  EXPECT_EQ(count(doc, kCtCapStart), 1u);
  EXPECT_EQ(count(doc, el(DI_CTTYPE, "text/x-vcard")), 3u);  // Rx-Pref, Tx-Pref, CTCap row
  EXPECT_EQ(count(doc, syncTypes({"1", "2", "3", "5", "4", "6"})), 3u);
  EXPECT_EQ(count(doc, el(DI_MAXGUIDSIZE, "200")), 3u);
  EXPECT_EQ(count(doc, {DI_UTC, DI_SUPPORTLARGEOBJS}), 0u);
  // SupportLargeObjs and SupportNumberOfChanges, empty, after DevTyp.
  EXPECT_EQ(
      count(doc, cat({el(DI_DEVTYP, "Phone"), {DI_SUPPORTLARGEOBJS, DI_SUPPORTNUMBEROFCHANGES}})),
      1u);
  EXPECT_EQ(doc.back(), 0x01);
}

// With both switches on, a fourth store appears and UTC is written directly before the two support
// flags.
TEST(DevInf11, UtcAndMemoStore) {
  Bytes doc = devinf11(tncWbxmlDevinfMake11(&kTestDevice, 1, 1));
  EXPECT_EQ(count(doc, kStoreStart), 4u);
  EXPECT_EQ(count(doc, el(DI_SOURCEREF, "./Note")), 1u);
  EXPECT_EQ(count(doc, {DI_UTC, DI_SUPPORTLARGEOBJS, DI_SUPPORTNUMBEROFCHANGES}), 1u);
}

TEST(DevInf11, RowsOfUnknownKindAreSkipped) {
  TncWbxmlDevInf11 *d = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  // Clears the rows that the make function filled in, so that those set below are the only ones
  // left.
  memset(d->CtCap, 0, sizeof d->CtCap);
  d->CtCap[0] = {TNC_CTCAP_CTTYPE, "text/plain"};
  // A row of unknown kind is passed over and does not end the table: the Size row behind it is
  // still expected, directly after the CTType.
  d->CtCap[1] = {9, "skipped"};
  d->CtCap[2] = {TNC_CTCAP_SIZE, "255"};
  Bytes doc = devinf11(d);
  EXPECT_EQ(
      count(doc, cat({open(DI_CTCAP), el(DI_CTTYPE, "text/plain"), el(DI_SIZE, "255"), kEnd})), 1u);
  EXPECT_EQ(count(doc, str("skipped")), 0u);
}

// With no rows at all, the CTCap start tag is followed directly by its END; the element itself is
// not left out.
TEST(DevInf11, EmptyRowTableStillWritesCtCap) {
  TncWbxmlDevInf11 *d = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  memset(d->CtCap, 0, sizeof d->CtCap);
  Bytes doc = devinf11(d);
  EXPECT_EQ(count(doc, {0x45, 0x01}), 1u);
}

TEST(DevInf12, DocumentWithACtCapPerStore) {
  Bytes doc = devinf12(tncWbxmlDevinfMake12(&kTestDevice, 0, 0));
  Bytes start = cat({{0x02, 0xA4, 0x01, 0x6A, 0x1D},
                     str("-//SYNCML//DTD DevInf 1.2//EN"),
                     {0x4A, 0x65, 0x03},
                     str("1.2"),
                     {0x00, 0x01}});
  EXPECT_EQ(Bytes(doc.begin(), doc.begin() + static_cast<long>(start.size())), start);
  EXPECT_EQ(count(doc, kStoreStart), 3u);
  EXPECT_EQ(count(doc, kCtCapStart), 3u);
  // Each CTCap follows the store's Tx-Pref.
  Bytes txPrefThenCtCap = cat(
      {open(DI_TX_PREF), el(DI_CTTYPE, "text/x-vcard"), el(DI_VERCT, "2.1"), kEnd, open(DI_CTCAP)});
  // Matches once because, of the stores, one has this vCard 2.1 preference directly before its
  // CTCap.
  EXPECT_EQ(count(doc, txPrefThenCtCap), 1u);
  EXPECT_EQ(count(doc, syncTypes({"2", "3", "4", "6", "5", "7"})), 3u);
  EXPECT_EQ(count(doc, el(DI_DISPLAYNAME, "Tasks")), 1u);
  EXPECT_EQ(count(doc, str("MaxGUIDSize")), 0u);
  EXPECT_EQ(count(doc, {0x52, 0x03}), 0u);
  // The complete TEL property: one parameter, TYPE, with its five values in this order and nothing
  // in between.
  Bytes telParam =
      cat({open(DI_PROPERTY), el(DI_PROPNAME, "TEL"), el(DI_DATATYPE, "chr"), open(DI_PROPPARAM),
           el(DI_PARAMNAME, "TYPE"), el(DI_VALENUM, "WORK"), el(DI_VALENUM, "HOME"),
           el(DI_VALENUM, "FAX"), el(DI_VALENUM, "VOICE"), el(DI_VALENUM, "CELL"), kEnd, kEnd});
  EXPECT_EQ(count(doc, telParam), 1u);
  EXPECT_EQ(count(doc, el(DI_DATATYPE, "datetime")), 4u);
}

// The memo store is the fourth store but brings no CTCap, so the number of CTCaps stays at 3.
TEST(DevInf12, MemoStoreWithoutCtCapStillGivesADocument) {
  Bytes doc = devinf12(tncWbxmlDevinfMake12(&kTestDevice, 1, 1));
  EXPECT_EQ(count(doc, kStoreStart), 4u);
  EXPECT_EQ(count(doc, kCtCapStart), 3u);
  EXPECT_EQ(count(doc, el(DI_DISPLAYNAME, "Notes")), 1u);
}

TEST(DevInf12, EmptySourceRefEndsTheStores) {
  TncWbxmlDevInf12 *d = tncWbxmlDevinfMake12(&kTestDevice, 0, 0);
  // The store's lists are released before the memset, which would otherwise wipe out the pointers
  // to them.
  tncWbxmlDeleteDevinfDataStore12(&d->DataStore[1]);
  memset(&d->DataStore[1], 0, sizeof d->DataStore[1]);
  // The record's release stops at the same slot: the test releases the Task
  // store's lists itself; its texts stay and must not be written.
  tncWbxmlDeleteDevinfDataStore12(&d->DataStore[2]);
  Bytes doc = devinf12(d);
  EXPECT_EQ(count(doc, str("./Task")), 0u);
  // The zeroed slot 1 ends the list, so slot 2 is not written although its texts are still set.
  EXPECT_EQ(count(doc, kStoreStart), 1u);
}

TEST(DevInf, MissingRequiredFieldsGiveNoDocument) {
  // Marker values that no successful call would leave; the checks at the end show that a refused
  // record does not touch the outputs. The test releases none of the refused records after the
  // call.
  uint8_t *bytes = reinterpret_cast<uint8_t *>(1);
  uint32_t length = 7;
  TncWbxmlDevInf11 *noDevId = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  // The text is the record's own allocation, so it is freed before the pointer is cleared.
  tncMemFree(noDevId->device.DevID);
  noDevId->device.DevID = nullptr;
  EXPECT_EQ(tncWbxmlEncoderDevinf(noDevId, &bytes, &length), 0x1009);
  TncWbxmlDevInf11 *noStore = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  memset(noStore->DataStore, 0, sizeof noStore->DataStore);
  EXPECT_EQ(tncWbxmlEncoderDevinf(noStore, &bytes, &length), 0x1009);
  TncWbxmlDevInf11 *noSyncCap = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  // A 0 in the first entry leaves the store without sync types. The third store is used, so the
  // check has to reach beyond the first one.
  noSyncCap->DataStore[2].SyncCap[0] = 0;
  EXPECT_EQ(tncWbxmlEncoderDevinf(noSyncCap, &bytes, &length), 0x1009);
  TncWbxmlDevInf12 *noMan = tncWbxmlDevinfMake12(&kTestDevice, 0, 0);
  tncMemFree(noMan->device.Man);
  noMan->device.Man = nullptr;
  EXPECT_EQ(tncWbxmlEncoderDevinf12(noMan, &bytes, &length), 0x1009);
  TncWbxmlDevInf12 *noRxPref = tncWbxmlDevinfMake12(&kTestDevice, 0, 0);
  // VerCT is an array inside the record and cannot be null; an empty text counts as missing.
  noRxPref->DataStore[0].store.RxPref.VerCT[0] = '\0';
  EXPECT_EQ(tncWbxmlEncoderDevinf12(noRxPref, &bytes, &length), 0x1009);
  EXPECT_EQ(bytes, reinterpret_cast<uint8_t *>(1));  // untouched
  EXPECT_EQ(length, 7u);
}

// An absent OEM drops just its own element, while an absent Man or DevID refuses the whole
// document.
TEST(DevInf11, OptionalDeviceTextsMayBeAbsent) {
  TncWbxmlDevInf11 *d = tncWbxmlDevinfMake11(&kTestDevice, 0, 0);
  tncMemFree(d->device.OEM);
  d->device.OEM = nullptr;
  Bytes doc = devinf11(d);
  EXPECT_EQ(count(doc, el(DI_OEM, "Tarnell., Ltd.")), 0u);
  EXPECT_EQ(count(doc, el(DI_MAN, "Halvorn")), 1u);
}

}  // namespace
