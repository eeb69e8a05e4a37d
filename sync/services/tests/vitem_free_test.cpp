// Releasing item records with everything hanging from them; the sanitizer
// build reports anything left behind.
#include <gtest/gtest.h>

#include "smlds_vitem_data.h"
#include "test_support.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Builds card, calendar and note records by hand and gives each to its free function, which has to
// release the whole tree with one call. The helpers allocate the parts with tncMemAlloc, and
// ownership passes to the record once a pointer is stored in it. Members that are not assigned are
// expected to be null, so the tests depend on zeroed allocations.
template <class T>
T *make() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

// Eight bytes hold four 16-bit units. Only the first is written, so the terminator comes from the
// zeroed allocation.
uint16_t *wtext() {
  uint16_t *t = static_cast<uint16_t *>(tncMemAlloc(8));
  t[0] = 'a';
  return t;
}

// The list stores untyped pointers, so the free function has to know from the member what kind of
// element to release.
TncList *listOf(void *a, void *b) {
  TncList *list = nullptr;
  tncListCreate(&list, a);
  tncListAppend(list, b);
  return list;
}

// Fills only some of the name parts, so the release meets set and null pointers in one structure.
tVCardName *name() {
  tVCardName *n = make<tVCardName>();
  n->pFamily = wtext();
  n->pSuffix = wtext();
  n->pExtra3 = wtext();
  return n;
}

tVCardItem *item() {
  tVCardItem *i = make<tVCardItem>();
  i->pText = wtext();
  i->pLabel = wtext();
  return i;
}

// Has four allocations of its own, and is used both as a list element and as a single member.
tVCalAlarm *alarm() {
  tVCalAlarm *a = make<tVCalAlarm>();
  a->ptRunTime = make<TncGlobalTime>();
  a->ptSnooze = make<TncGlobalTime>();
  a->pText = wtext();
  a->pRunTimeText = wtext();
  return a;
}

}  // namespace

// There is nothing to compare: the test passes if the three calls return.
TEST(ItemRecords, FreeingNullDoesNothing) {
  smldsVitemApiFreeVCardData(nullptr);
  smldsVitemApiFreeVCalData(nullptr);
  smldsVitemApiFreeVNoteData(nullptr);
}

TEST(ItemRecords, RecordWithOnlyItsTextReleasesTheText) {
  TempRoot root;
  tVCardData *card = make<tVCardData>();
  card->pItemText = tncStrDup("BEGIN:VCARD\r\nEND:VCARD");
  smldsVitemApiFreeVCardData(card);
  std::string log = root.log();
  // The line break in the search text tells the opening log line from the "End" line, which begins
  // with the same name.
  EXPECT_NE(log.find("smldsVitemApiFreeVCardData\n"), std::string::npos);
  EXPECT_NE(log.find("smldsVitemApiFreeVCardData End"), std::string::npos);
  tVCalData *cal = make<tVCalData>();
  cal->pItemText = tncStrDup("BEGIN:VCALENDAR");
  smldsVitemApiFreeVCalData(cal);
  EXPECT_NE(root.log().find("smldsVitemApiFreeVCalData"), std::string::npos);
  tVNoteData *note = make<tVNoteData>();
  note->pItemText = tncStrDup("BEGIN:VNOTE");
  smldsVitemApiFreeVNoteData(note);
}

// Each pointer gets its own allocation, because a block shared by two members would be released
// twice.
TEST(ItemRecords, EveryMemberIsReleased) {
  tVCardData *card = make<tVCardData>();
  card->FULLNAME = wtext();
  card->NAME = name();
  card->ptSoundName = name();
  card->NICKNAME = listOf(wtext(), wtext());
  card->PHOTO = make<tVCardPhoto>();
  card->PHOTO->pBase64 = tncStrDup("QUJD");
  card->BDAY = make<TncGlobalTime>();
  card->ptAnniversary = make<TncGlobalTime>();
  tVCardAddress *adr = make<tVCardAddress>();
  adr->pStreet = wtext();
  adr->pLabel = wtext();
  // The second element is left empty, so releasing the list also meets an address whose texts are
  // null. The organisation and link lists do the same.
  card->ADRList = listOf(adr, make<tVCardAddress>());
  card->TELList = listOf(item(), item());
  card->ptMsnList = listOf(item(), item());
  card->EMAILList = listOf(item(), item());
  card->TITLE = wtext();
  card->ROLE = wtext();
  tVCardOrg *org = make<tVCardOrg>();
  org->pName = wtext();
  org->pUnit3 = wtext();
  card->ORGList = listOf(org, make<tVCardOrg>());
  card->ptNoteList = listOf(wtext(), wtext());
  tVCardUrl *url = make<tVCardUrl>();
  url->pAddress = wtext();
  card->URLList = listOf(url, make<tVCardUrl>());
  card->pBlood = tncStrDup("A");
  card->ptGroup = make<tVCardGroup>();
  card->ptGroup->pName = wtext();
  // A plain array in one block, so a single release covers all three numbers.
  card->pnGroupID = static_cast<int32_t *>(tncMemAlloc(3 * sizeof(int32_t)));
  card->pAccloadName = wtext();
  card->pAccloadType = wtext();
  card->pAccContactName = wtext();
  card->pAccContactValue = wtext();
  card->speedDial = static_cast<int32_t *>(tncMemAlloc(4 * sizeof(int32_t)));
  card->pItemText = tncStrDup("BEGIN:VCARD");
  smldsVitemApiFreeVCardData(card);

  tVCalData *cal = make<tVCalData>();
  // The kind is a task, yet start, end and due times are all set below and all have to be
  // released.
  cal->nType = SMLDS_VCAL_TYPE_TASK;
  cal->pDescription = wtext();
  cal->pSummary = wtext();
  cal->pLocation = wtext();
  cal->ptRRule = make<tVCalRRule>();
  // The rule holds the only pointer to its detail, so the detail must be released before the rule
  // itself goes.
  cal->ptRRule->ptDetail = make<tVCalRRuleDetail>();
  cal->ptAudioAlarm = listOf(alarm(), alarm());
  cal->ptDisplayAlarm = alarm();
  cal->pnPriority = make<int32_t>();
  cal->pnCategory = make<uint32_t>();
  cal->pnClass = make<uint32_t>();
  cal->pnStatus = make<uint32_t>();
  cal->ptStart = make<TncGlobalTime>();
  cal->ptEnd = make<TncGlobalTime>();
  cal->ptDue = make<TncGlobalTime>();
  cal->pAttendee = wtext();
  cal->pItemText = tncStrDup("BEGIN:VCALENDAR");
  cal->pAllDay = wtext();
  cal->pStartText = wtext();
  cal->pEndText = wtext();
  smldsVitemApiFreeVCalData(cal);

  tVNoteData *note = make<tVNoteData>();
  note->pDescription = wtext();
  note->pnCategory = make<uint32_t>();
  note->ptCreated = make<TncGlobalTime>();
  note->ptLastModified = make<TncGlobalTime>();
  note->pItemText = tncStrDup("BEGIN:VNOTE");
  note->pDateText = wtext();
  smldsVitemApiFreeVNoteData(note);
}
