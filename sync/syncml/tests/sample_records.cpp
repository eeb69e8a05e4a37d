// Records of every kind, filled with every field the codec carries.
#include "sample_records.h"

#include <string.h>

#include "tnc_mem.h"
#include "tnc_str.h"

// Supplies the tests with freshly allocated records, the larger ones assembled from the smaller
// builders. The caller owns the result, including every string and nested record, until it deletes
// it or passes it to the encoder. This flag is shared by all builders and is read while a record
// is built, not when it is encoded. A test that needs records without the 1.2 elements must
// therefore clear it before building and set it again afterwards.
bool gSampleSyncml12Elements = true;

// Each field gets its own allocation because the record deletes release fields one by one; a
// literal could not be freed, and a shared copy would be freed twice.
char *s(const char *text) {
  return tncStrDup(text);
}

namespace {
// Null leaves the field absent, so one builder serves both versions of the sample.
char *s12(const char *text) {
  return gSampleSyncml12Elements ? s(text) : nullptr;
}
}  // namespace

// The list is created empty first, so listOf({}) gives a list without elements and not null. The
// pointers are stored as they are, so the elements must be heap objects that whoever releases the
// list can also release.
TncList *listOf(std::initializer_list<void *> elements) {
  TncList *l = nullptr;
  tncListCreate(&l, nullptr);
  for (void *e : elements) tncListAppend(l, e);
  return l;
}

// Sizes and counts are text here, as the record keeps them as strings. Mem and Anchor are separate
// records, so copying or deleting a Meta has to go one level deeper for them.
TncWbxmlMeta *sampleMeta(const char *type) {
  TncWbxmlMeta *m = alloc<TncWbxmlMeta>();
  m->Type = s(type);
  m->Format = s("b64");
  m->Mark = s("high");
  m->Size = s("1234");
  m->NextNonce = s("bm9uY2U=");
  m->Version = s("1.0");
  m->MaxMsgSize = s("10000");
  m->MaxObjSize = s("65535");
  m->EMI = s("emi");
  m->Mem = alloc<TncWbxmlMem>();
  m->Mem->SharedMem = s("0");
  m->Mem->FreeMem = s("8192");
  m->Mem->FreeID = s("200");
  m->Anchor = alloc<TncWbxmlAnchor>();
  m->Anchor->Last = s("20261220T101500Z");
  m->Anchor->Next = s("20261221T101500Z");
  return m;
}

TncWbxmlTarget *sampleTarget(const char *uri) {
  TncWbxmlTarget *t = alloc<TncWbxmlTarget>();
  t->LocURI = s(uri);
  t->LocName = s("target name");
  return t;
}

TncWbxmlSource *sampleSource(const char *uri) {
  TncWbxmlSource *src = alloc<TncWbxmlSource>();
  src->LocURI = s(uri);
  src->LocName = s("source name");
  return src;
}

// This Meta is sparse on purpose of contrast with sampleMeta: only Type and Format are set, so
// absent fields get exercised as well.
TncWbxmlCred *sampleCred() {
  TncWbxmlCred *c = alloc<TncWbxmlCred>();
  c->Data = s("dXNlcjpwYXNz");
  c->Meta = alloc<TncWbxmlMeta>();
  c->Meta->Type = s("syncml:auth-basic");
  c->Meta->Format = s("b64");
  return c;
}

// Both addresses, the parents, the flag, the Meta and the data are all present, which makes this
// the fullest item. Most command builders reuse it, so a change here alters their texts and the
// expected files.
TncWbxmlItem *sampleItem(const char *uri, const char *data) {
  TncWbxmlItem *i = alloc<TncWbxmlItem>();
  i->Target = sampleTarget(uri);
  i->Source = sampleSource("./contacts/1");
  i->TargetParent = s12("./parent/t");
  i->SourceParent = s12("./parent/s");
  i->MoreData = 1;
  i->Meta = alloc<TncWbxmlMeta>();
  i->Meta->Type = s("text/x-vcard");
  i->Data = tncWbxmlNewPcdata(data);
  return i;
}

TncWbxmlItem *opaqueItem(const char *uri, uint32_t length) {
  TncWbxmlItem *i = alloc<TncWbxmlItem>();
  i->Source = alloc<TncWbxmlSource>();
  i->Source->LocURI = s(uri);
  i->Data = alloc<TncWbxmlPcdata>();
  i->Data->kind = TNC_PCDATA_OPAQUE;
  i->Data->length = length;
  i->Data->content = static_cast<uint8_t *>(tncMemAlloc(length + 1));
  // The letters repeat every 26 bytes: byte 26 is a again, and the last of 300, at index 299, is
  // n. A shifted or shortened payload therefore shows in the text.
  for (uint32_t k = 0; k < length; ++k) i->Data->content[k] = static_cast<uint8_t>('a' + k % 26);
  return i;
}

TncWbxmlSyncHdr *sampleSyncHdr() {
  TncWbxmlSyncHdr *h = alloc<TncWbxmlSyncHdr>();
  // The version strings stay at 1.1 whichever version a test passes to the encoder, so they do not
  // show which encoding was used.
  h->VerDTD = s("1.1");
  h->VerProto = s("SyncML/1.1");
  h->SessionID = s("42");
  h->MsgID = s("2");
  h->Target = alloc<TncWbxmlTarget>();
  h->Target->LocURI = s("PC Suite");
  h->Source = alloc<TncWbxmlSource>();
  h->Source->LocURI = s("IMEI:350000000000001");
  h->RespURI = s("http://pc/sync");
  h->NoResp = 1;
  h->Cred = sampleCred();
  h->Meta = alloc<TncWbxmlMeta>();
  h->Meta->MaxMsgSize = s("10000");
  return h;
}

TncWbxmlAlert *sampleAlert(const char *cmdId) {
  TncWbxmlAlert *c = alloc<TncWbxmlAlert>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Data = s("200");
  c->Cred = sampleCred();
  c->ItemList = listOf({sampleItem("./Phonebook", "x")});
  c->Correlator = s12("corr");
  return c;
}

TncWbxmlStatus *sampleStatus(const char *cmdId) {
  TncWbxmlStatus *c = alloc<TncWbxmlStatus>();
  c->CmdID = s(cmdId);
  c->MsgRef = s("1");
  c->CmdRef = s("0");
  c->Cmd = s("SyncHdr");
  c->Data = s("212");
  // One target reference and two source references cover both a single and a repeated element. The
  // strings are duplicated because the list's owner frees them.
  c->TargetRefList = listOf({s("IMEI:350000000000001")});
  c->SourceRefList = listOf({s("PC Suite"), s("PC Suite 2")});
  c->Cred = sampleCred();
  c->Chal = alloc<TncWbxmlMeta>();
  c->Chal->Type = s("syncml:auth-md5");
  c->Chal->Format = s("b64");
  c->Chal->NextNonce = s("Tm9uY2U=");
  c->ItemList = listOf({sampleItem("./Task", "t")});
  return c;
}

TncWbxmlAdd *sampleAdd(const char *cmdId, int items) {
  TncWbxmlAdd *c = alloc<TncWbxmlAdd>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Cred = sampleCred();
  c->Meta = sampleMeta("text/x-vcard");
  // Starting from an empty list lets the loop append, and a count of zero leaves it empty but not
  // null. The line breaks in the card data appear as \x0D\x0A in the record text.
  c->ItemList = listOf({});
  for (int k = 0; k < items; ++k) {
    tncListAppend(c->ItemList, sampleItem("./1", "BEGIN:VCARD\r\nN:Doe;John\r\nEND:VCARD\r\n"));
  }
  return c;
}

TncWbxmlDelete *sampleDelete(const char *cmdId) {
  TncWbxmlDelete *c = alloc<TncWbxmlDelete>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Archive = 1;
  c->SftDel = 1;
  c->Cred = sampleCred();
  c->Meta = sampleMeta("text/x-vcard");
  // The empty string still creates a data record, so this covers data that is present but has no
  // bytes, unlike an item with no Data at all.
  c->ItemList = listOf({sampleItem("./7", "")});
  return c;
}

TncWbxmlGet *sampleGet(const char *cmdId) {
  TncWbxmlGet *c = alloc<TncWbxmlGet>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Lang = s("en");
  c->Cred = sampleCred();
  c->Meta = sampleMeta("application/octet-stream");
  // At 300 bytes the opaque length no longer fits in one WBXML length byte: 300 is 2 * 128 + 44,
  // written as 0x82 0x2C. The five bytes in sampleResults cover the one-byte form.
  c->ItemList = listOf({opaqueItem("./devinf11", 300)});
  return c;
}

TncWbxmlResults *sampleResults(const char *cmdId) {
  TncWbxmlResults *c = alloc<TncWbxmlResults>();
  c->CmdID = s(cmdId);
  c->MsgRef = s("1");
  c->CmdRef = s("4");
  c->TargetRef = s("./devinf11");
  c->SourceRef = s("./devinf11");
  c->Meta = sampleMeta("application/octet-stream");
  c->ItemList = listOf({opaqueItem("./devinf11", 5)});
  return c;
}

TncWbxmlMap *sampleMap(const char *cmdId) {
  TncWbxmlMap *c = alloc<TncWbxmlMap>();
  c->CmdID = s(cmdId);
  c->Target = sampleTarget("./contacts");
  c->Source = sampleSource("./Phonebook");
  c->Cred = sampleCred();
  c->Meta = sampleMeta("x");
  // The two pairs, 1001 with 17 and 1002 with 18, share no value, so a dropped, swapped or
  // repeated map item changes the text.
  TncWbxmlMapItem *m = alloc<TncWbxmlMapItem>();
  m->Target = sampleTarget("1001");
  m->Source = sampleSource("17");
  TncWbxmlMapItem *m2 = alloc<TncWbxmlMapItem>();
  m2->Target = sampleTarget("1002");
  m2->Source = sampleSource("18");
  c->MapItemList = listOf({m, m2});
  return c;
}

TncWbxmlExec *sampleExec(const char *cmdId) {
  TncWbxmlExec *c = alloc<TncWbxmlExec>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Cred = sampleCred();
  // Exec holds one item directly and not a list. Its Meta stays unset, so a test that wants one
  // adds it.
  c->Item = sampleItem("./exec", "run");
  c->Correlator = s12("c1");
  return c;
}

TncWbxmlSearch *sampleSearch(const char *cmdId) {
  TncWbxmlSearch *c = alloc<TncWbxmlSearch>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->NoResults = 1;
  c->Lang = s("en");
  c->Target = sampleTarget("./result");
  // Search takes a list of sources beside its single target, and two entries check that their
  // order is kept.
  c->SourceList = listOf({sampleSource("./a"), sampleSource("./b")});
  c->Cred = sampleCred();
  c->Meta = sampleMeta("syncml:query");
  c->Data = tncWbxmlNewPcdata("N=Doe");
  return c;
}

TncWbxmlSync *sampleSync(const char *cmdId) {
  TncWbxmlSync *c = alloc<TncWbxmlSync>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Target = sampleTarget("./contacts");
  // The Filter belongs to the 1.2 elements, so without them the record is complete here. Both
  // paths set the same remaining fields; a new one has to be added to each.
  if (!gSampleSyncml12Elements) {
    c->Source = sampleSource("./Phonebook");
    c->NumberOfChanges = s("3");
    c->Meta = sampleMeta("x");
    c->Cred = sampleCred();
    return c;
  }
  c->Target->Filter = alloc<TncWbxmlFilter>();
  c->Target->Filter->FilterType = s("INCLUSIVE");
  // Field and Record are whole items, so the filter nests full Target, Source, Meta and Data
  // records inside the Sync target.
  c->Target->Filter->Field = sampleItem("./f", "f");
  c->Target->Filter->Record = sampleItem("./r", "r");
  c->Target->Filter->Meta = alloc<TncWbxmlMeta>();
  c->Target->Filter->Meta->Type = s("syncml:filtertype-cgi");
  c->Source = sampleSource("./Phonebook");
  c->NumberOfChanges = s("3");
  c->Meta = sampleMeta("x");
  c->Cred = sampleCred();
  return c;
}

// No commands are attached: in an encoded message they come from the script entries that follow,
// so the record alone describes an empty container.
TncWbxmlAtomic *sampleAtomic(const char *cmdId) {
  TncWbxmlAtomic *c = alloc<TncWbxmlAtomic>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Meta = sampleMeta("x");
  return c;
}

// CmdList is left unset, which lets a test assign its own list without losing an earlier one.
TncWbxmlSequence *sampleSequence(const char *cmdId) {
  TncWbxmlSequence *c = alloc<TncWbxmlSequence>();
  c->CmdID = s(cmdId);
  c->NoResp = 1;
  c->Meta = sampleMeta("x");
  return c;
}
