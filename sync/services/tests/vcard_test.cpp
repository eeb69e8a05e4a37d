// vCard properties: each handler's reading of its property into tVCardData
// and the encoder's lines, in order and with the template's parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "smlds_vitem_props.h"
#include "vitem_test_support.h"

namespace {

// Releases a card through the API, as its memory comes from tncMemAlloc and not from new.
struct CardFree {
  void operator()(tVCardData *c) const { smldsVitemApiFreeVCardData(c); }
};
using Card = std::unique_ptr<tVCardData, CardFree>;

// Wraps the property lines, each ending in CRLF, in a version 2.1 card and decodes it. The caller
// owns the result. Success is expected even if single properties are refused.
Card decoded(const std::string &lines, uint32_t templet = 0) {
  Card card(recordFor<tVCardData>("BEGIN:VCARD\r\nVERSION:2.1\r\n" + lines + "END:VCARD\r\n"));
  EXPECT_EQ(smldsVitemApiDecodevCard(templet, card.get()), TNC_SUCCESS);
  return card;
}

// The list ends at the first zero or, when all places are in use, at SMLDS_VCARD_TYPE_MAX, so both
// conditions are needed.
std::vector<uint32_t> typesOf(const uint32_t *types) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < SMLDS_VCARD_TYPE_MAX && types[i]; ++i) out.push_back(types[i]);
  return out;
}

// Gives null for a missing list as well as an empty one, so one assertion covers both. Elements
// are untyped, so T must match what the list really holds.
template <class T>
T *first(TncList *list) {
  return list && list->head ? static_cast<T *>(list->head->element) : nullptr;
}

TEST(VCardDecode, NameParts) {
  // Parts left empty are stored as null pointers, not as empty texts.
  Card c = decoded("N:a;b;;;\r\n");
  ASSERT_NE(c->NAME, nullptr);
  EXPECT_EQ(utf8Of(c->NAME->pFamily), "a");
  EXPECT_EQ(utf8Of(c->NAME->pGiven), "b");
  EXPECT_EQ(c->NAME->pAdditional, nullptr);
  EXPECT_EQ(c->NAME->pPrefix, nullptr);
  EXPECT_EQ(c->NAME->pSuffix, nullptr);

  // Separators alone do not make a name: the handler reports no value and allocates nothing.
  TestEntry empty(4, "N", ";;;;");
  tVCardData record = {};
  EXPECT_EQ(smldsVCardGetN(empty.get(), &record), SML_VITEM_NO_VALUE);
  EXPECT_EQ(record.NAME, nullptr);

  // The second byte of that character equals a backslash. It must be kept as half of a character,
  // and a reader going byte by byte would drop it as an escape.
  c = decoded("N;CHARSET=SHIFT_JIS:\x8d\xb2\x93\xa1;\x83\\\x83\x89;;;\r\n");  // ソ is 0x83 0x5C
  EXPECT_EQ(bytesOf(c->NAME->pFamily), "\x8d\xb2\x93\xa1");
  EXPECT_EQ(bytesOf(c->NAME->pGiven), "\x83\\\x83\x89");
}

// A plus is accepted only at the start, so 12+34 and ++1 are refused. Dashes, *, # and p in either
// case are kept, while blanks and brackets make the whole number fail.
TEST(VCardDecode, PhoneNumbers) {
  struct Case {
    std::string value;
    bool kept;
  } cases[] = {
      {"+12-34-5678", true}, {"*31#123", true},   {"12p34P5", true},    {"12+34", false},
      {"", false},           {"555 1234", false}, {"(555)1234", false}, {"++1", false},
  };
  for (const Case &c : cases) {
    TestEntry e(10, "TEL;CELL", c.value);
    tVCardData record = {};
    EXPECT_EQ(smldsVCardGetTEL(e.get(), &record), c.kept ? TNC_SUCCESS : SML_VITEM_NO_VALUE)
        << c.value;
    EXPECT_EQ(record.TELList != nullptr, c.kept) << c.value;
    // The record is a local, so its list is destroyed by hand, with a callback that frees each
    // item.
    tncListDestroy(record.TELList,
                   [](void *p) { smldsVCardFreeItem(static_cast<tVCardItem *>(p)); });
  }
}

// Types may stand alone or after TYPE=, split by semicolons or commas, in either case. HOMEPAGE
// must not match as HOME, so 0x1 is absent from that row. The last row names twelve types, of
// which VIDEO and BBS no longer fit.
TEST(VCardDecode, TypeLists) {
  struct Case {
    const char *name;
    std::vector<uint32_t> want;
  } cases[] = {
      {"TEL;HOME;VOICE", {0x1, 0x2000}},
      {"TEL;TYPE=HOME,VOICE", {0x1, 0x2000}},
      {"tel;type=home;type=voice", {0x1, 0x2000}},
      {"EMAIL;INTERNET", {0x40000}},
      {"TEL;CHARSET=UTF-8;X-MMS;HOMEPAGE", {0x3020}},
      {"TEL;HOME;WORK;CELL;FAX;PREF;VOICE;MSG;PAGER;CAR;ISDN;VIDEO;BBS",
       {0x1, 0x4, 0x20, 0x10, 0x8, 0x2000, 0x2, 0x80, 0x400, 0x800}},  // the first ten
  };
  for (const Case &c : cases) {
    uint32_t types[SMLDS_VCARD_TYPE_MAX] = {};
    smldsVCardGetTypes(c.name, types);
    EXPECT_EQ(typesOf(types), c.want) << c.name;
  }
}

TEST(VCardDecode, AddressesOrganisationsMailAndWeb) {
  // Each kind is given a good entry, and all but the organisation are followed by ones to refuse:
  // an address with only separators, a mail address with a blank, and empty values. The counts of
  // 1 below show that nothing was stored for them.
  Card c = decoded(
      "ADR;WORK;POSTAL:;;Main St 1;Town;;12345;Land\r\nADR:;;;;;;\r\nORG:Acme;R\\;D\r\n"
      "EMAIL;INTERNET:a@b.c\r\nEMAIL:a b@c.d\r\nEMAIL:\r\nURL:http://x\r\nURL:\r\n");
  tVCardAddress *a = first<tVCardAddress>(c->ADRList);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(c->ADRList->count, 1);
  EXPECT_EQ(utf8Of(a->pStreet), "Main St 1");
  EXPECT_EQ(utf8Of(a->pCountry), "Land");
  EXPECT_EQ(a->pPostOfficeBox, nullptr);
  EXPECT_EQ(typesOf(a->types), (std::vector<uint32_t>{0x4, 0x10000}));
  tVCardOrg *o = first<tVCardOrg>(c->ORGList);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(utf8Of(o->pName), "Acme");
  // The escaped semicolon belongs to the unit name and does not start another field.
  EXPECT_EQ(utf8Of(o->pUnit1), "R;D");
  ASSERT_NE(c->EMAILList, nullptr);
  EXPECT_EQ(c->EMAILList->count, 1);
  EXPECT_EQ(typesOf(first<tVCardItem>(c->EMAILList)->types), (std::vector<uint32_t>{0x40000}));
  ASSERT_NE(c->URLList, nullptr);
  EXPECT_EQ(c->URLList->count, 1);
}

TEST(VCardDecode, DatesGroupsAndCopies) {
  Card dashes = decoded("BDAY:1985-04-12\r\n");
  Card digits = decoded("BDAY:19850412\r\n");
  // Both spellings of the date must give the same fields.
  for (tVCardData *c : {dashes.get(), digits.get()}) {
    ASSERT_NE(c->BDAY, nullptr);
    EXPECT_EQ(c->BDAY->year, 1985);
    EXPECT_EQ(c->BDAY->month, 4);
    EXPECT_EQ(c->BDAY->day, 12);
  }
  Card g = decoded("X-GROUP:3,7\r\n");
  ASSERT_NE(g->pnGroupID, nullptr);
  // The ids are ended by a zero, so the third number read here is the terminator.
  EXPECT_EQ(std::vector<int32_t>(g->pnGroupID, g->pnGroupID + 3), (std::vector<int32_t>{3, 7, 0}));
  // 33 characters is the longest group type stored. The 34-character one is refused and leaves the
  // earlier value in place.
  std::string t33(33, 'g'), t34(34, 'h');
  Card gt = decoded("GN:Friends\r\nGT:" + t33 + "\r\nGT:" + t34 + "\r\nX-BLOOD:AB\r\n");
  ASSERT_NE(gt->ptGroup, nullptr);
  EXPECT_EQ(utf8Of(gt->ptGroup->pName), "Friends");
  EXPECT_EQ(std::string(gt->ptGroup->szGroupType), t33);  // 34 characters are not stored
  EXPECT_STREQ(gt->pBlood, "AB");
  // The base64 data is folded over several lines and ends at the blank line. Line breaks and
  // leading blanks must not reach the stored text.
  Card photo = decoded("PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQ\r\n SkZJRg==\r\n\r\n");
  ASSERT_NE(photo->PHOTO, nullptr);
  EXPECT_STREQ(photo->PHOTO->pBase64, "/9j/4AAQSkZJRg==");
  EXPECT_EQ(typesOf(photo->PHOTO->types), (std::vector<uint32_t>{0x80000}));
}

// The sound name is split into parts only under template 0 with X-IRMC-N. Template 1, or a missing
// parameter, keeps a;b whole in the family part.
TEST(VCardDecode, SoundByTemplate) {
  Card t1 = decoded("SOUND;X-IRMC-N:a;b\r\n", 1);
  Card t0 = decoded("SOUND;X-IRMC-N:a;b\r\n", 0);
  Card plain = decoded("SOUND:a;b\r\n", 0);
  EXPECT_EQ(utf8Of(t1->ptSoundName->pFamily), "a;b");
  EXPECT_EQ(t1->ptSoundName->pGiven, nullptr);
  EXPECT_EQ(utf8Of(t0->ptSoundName->pFamily), "a");
  EXPECT_EQ(utf8Of(t0->ptSoundName->pGiven), "b");
  EXPECT_EQ(utf8Of(plain->ptSoundName->pFamily), "a;b");
}

TEST(VCardDecode, LaterEntriesReplaceEarlierOnes) {
  // The second FN is longer than the first and the third shorter, so replacement is tried in both
  // directions.
  Card c = decoded(
      "FN:short\r\nFN:a much longer full name than before\r\nFN:x\r\nTITLE:t\r\n"
      "TITLE:\r\nN:a;b\r\nN:c\r\nNICKNAME:n1\r\nNICKNAME:n2\r\n");
  EXPECT_EQ(utf8Of(c->FULLNAME), "x");
  EXPECT_EQ(c->TITLE, nullptr);  // the empty one fails and leaves nothing
  EXPECT_EQ(utf8Of(c->NAME->pFamily), "c");
  // A later N replaces the whole name, so the given part b does not survive from the earlier one.
  // Nicknames are collected in a list instead.
  EXPECT_EQ(c->NAME->pGiven, nullptr);
  ASSERT_NE(c->NICKNAME, nullptr);
  EXPECT_EQ(c->NICKNAME->count, 2);
}

// A record with every member the encoder writes.
Card fullCard() {
  // Each member set below passes to the card, whose deleter hands the whole record to the API.
  // That is why members are allocated with the library's own functions.
  Card c(static_cast<tVCardData *>(tncMemAlloc(sizeof(tVCardData))));
  // Starts with an empty list and appends the items in the order given, which is also the order of
  // the encoded lines.
  auto list = [](std::initializer_list<void *> items) {
    TncList *l = nullptr;
    tncListCreate(&l, nullptr);
    for (void *i : items) tncListAppend(l, i);
    return l;
  };
  // A null label leaves pLabel unset. The types are copied without a bound, so callers must pass
  // no more than SMLDS_VCARD_TYPE_MAX.
  auto item = [](const char *text, std::initializer_list<uint32_t> types, const char *label) {
    tVCardItem *i = static_cast<tVCardItem *>(tncMemAlloc(sizeof(tVCardItem)));
    i->pText = newUnits(text);
    if (label) i->pLabel = newUnits(label);
    uint32_t n = 0;
    for (uint32_t t : types) i->types[n++] = t;
    return i;
  };
  c->FULLNAME = newUnits("Jo Bloggs");
  c->NAME = static_cast<tVCardName *>(tncMemAlloc(sizeof(tVCardName)));
  // The semicolon in the name checks escaping: it has to come out as \; or it would start a new
  // field.
  c->NAME->pFamily = newUnits("Blo;ggs");
  c->NAME->pGiven = newUnits("Jo");
  // Lands in the sixth field of the N line, after the five standard parts.
  c->NAME->pExtra1 = newUnits("x1");
  c->NICKNAME = list({newUnits("JB")});
  c->ptSoundName = static_cast<tVCardName *>(tncMemAlloc(sizeof(tVCardName)));
  c->ptSoundName->pFamily = newUnits("blog");
  c->ptSoundName->pGiven = newUnits("jo");
  // The second number has a label, so it is written as X-CUSTOM with the label inside the
  // brackets.
  c->TELList = list({item("+1-2", {0x1, 0x2000}, nullptr), item("55", {0x60}, "Boat")});
  c->EMAILList = list({item("jo@x.y", {0x40000}, nullptr)});
  c->ptMsnList = list({item("jo_im", {0x153}, nullptr)});
  tVCardUrl *url = static_cast<tVCardUrl *>(tncMemAlloc(sizeof(tVCardUrl)));
  url->pAddress = newUnits("http://x.y");
  c->URLList = list({url});
  tVCardAddress *adr = static_cast<tVCardAddress *>(tncMemAlloc(sizeof(tVCardAddress)));
  adr->pStreet = newUnits("1 Road");
  adr->pCountry = newUnits("UK");
  adr->types[0] = 0x1;
  c->ADRList = list({adr});
  c->TITLE = newUnits("Boss");
  c->ROLE = newUnits("Lead");
  tVCardOrg *org = static_cast<tVCardOrg *>(tncMemAlloc(sizeof(tVCardOrg)));
  org->pName = newUnits("Acme");
  org->pUnit1 = newUnits("R;D");
  c->ORGList = list({org});
  c->ptNoteList = list({newUnits("hi")});
  c->BDAY = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
  *c->BDAY = {};
  c->BDAY->year = 1985;
  c->BDAY->month = 4;
  c->BDAY->day = 12;
  // The date kind becomes a suffix: this one is written as L, and the anniversary's kind as Y.
  c->BDAY->reserved2[0] = SMLDS_VCARD_DATE_LUNAR;
  c->ptAnniversary = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
  c->ptAnniversary->year = 2001;
  c->ptAnniversary->month = 6;
  c->ptAnniversary->day = 2;
  c->ptAnniversary->reserved2[0] = SMLDS_VCARD_DATE_SECOND_KIND;
  // Room for three numbers holds two ids and the zero that ends them.
  c->pnGroupID = static_cast<int32_t *>(tncMemAlloc(3 * 4));
  c->pnGroupID[0] = 3;
  c->pnGroupID[1] = 7;
  c->speedDial = static_cast<int32_t *>(tncMemAlloc(3 * 4));
  // -1 is an empty place, written as a blank, and -2 ends the list, which gives " ,5".
  c->speedDial[0] = -1;
  c->speedDial[1] = 5;
  c->speedDial[2] = -2;
  c->ptGroup = static_cast<tVCardGroup *>(tncMemAlloc(sizeof(tVCardGroup)));
  c->ptGroup->pName = newUnits("Pals");
  strcpy(c->ptGroup->szGroupType, "user");
  c->pAccloadName = newUnits("me@x.y");
  c->pAccloadType = newUnits("com.x");
  c->pAccContactName = newUnits("n");
  c->pAccContactValue = newUnits("v");
  c->PHOTO = static_cast<tVCardPhoto *>(tncMemAlloc(sizeof(tVCardPhoto)));
  c->PHOTO->types[0] = 0x80000;
  c->PHOTO->pBase64 = tncStrDup("SmFuZQ==");
  c->pBlood = tncStrDup("0");
  c->DIRTY = 1;
  return c;
}

TEST(VCardEncode, EveryStepInOrder) {
  Card c = fullCard();
  // Comparing the full text fixes the order of the lines as well as their parameters. Under
  // template 0 TITLE has an encoding but no charset, and phone numbers and dates have neither. The
  // empty line after PHOTO marks the end of its base64 data.
  const char *want0 =
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Jo=20Bloggs\r\n"
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Blo\\;ggs;Jo;;;;x1;;;\r\n"
      "NICKNAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:JB\r\n"
      "SOUND;X-IRMC-N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:blog;jo;;;\r\n"
      "TEL;HOME;VOICE:+1-2\r\n"
      "TEL;X-CUSTOM(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,Boat):55\r\n"
      "EMAIL;INTERNET;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:jo@x.y\r\n"
      "X-IM;SKYPE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:jo_im\r\n"
      "URL;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:http://x.y\r\n"
      "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;1=20Road;;;;UK\r\n"
      "TITLE;ENCODING=QUOTED-PRINTABLE:Boss\r\n"
      "ROLE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Lead\r\n"
      "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Acme;R\\;D;;\r\n"
      "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:hi\r\n"
      "BDAY:19850412L\r\n"
      "X-ANNIVERSARY:20010602Y\r\n"
      "X-GROUP:3,7\r\n"
      "X-SPEEDDIAL: ,5\r\n"
      "GN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Pals\r\n"
      "GT:user\r\n"
      "X-ACCOUNT-N:me@x.y\r\n"
      "X-ACCOUNT-TYPE:com.x\r\n"
      "X-ACCOUNT:n;v\r\n"
      "PHOTO;JPEG;ENCODING=BASE64:SmFuZQ==\r\n\r\n"
      "X-BLOOD:0\r\n"
      "X-DIRTY:1\r\n"
      "END:VCARD\r\n";
  EXPECT_EQ(encodedCard(0, c.get()), want0);
  std::string t1 = encodedCard(1, c.get());
  // Template 1 writes only the family part of the sound name and leaves out X-IRMC-N.
  EXPECT_NE(t1.find("\r\nSOUND;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:blog\r\n"),
            std::string::npos);
  std::string t2 = encodedCard(2, c.get());
  // Template 2 writes the name without quoted-printable, so its blank stays a blank, while the
  // address is still encoded with =20.
  EXPECT_NE(t2.find("\r\nFN;CHARSET=SHIFT_JIS:Jo Bloggs\r\n"), std::string::npos);
  EXPECT_NE(t2.find("\r\nEMAIL;INTERNET:jo@x.y\r\n"), std::string::npos);
  EXPECT_NE(
      t2.find("\r\nADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;1=20Road;;;;UK\r\n"),
      std::string::npos);
  EXPECT_NE(t2.find("\r\nTITLE;CHARSET=SHIFT_JIS:Boss\r\n"), std::string::npos);
}

TEST(VCardEncode, ListsAndDates) {
  Card c(static_cast<tVCardData *>(tncMemAlloc(sizeof(tVCardData))));
  // -1 suppresses the X-DIRTY line, while 0 is a real value and is written, as the last check
  // shows.
  c->DIRTY = -1;
  c->speedDial = static_cast<int32_t *>(tncMemAlloc(2 * 4));
  // An empty place followed by the end mark holds no number, so no X-SPEEDDIAL line is expected.
  c->speedDial[0] = -1;
  c->speedDial[1] = -2;
  // The single number is the terminating zero, so the group list is empty and its line is left
  // out.
  c->pnGroupID = static_cast<int32_t *>(tncMemAlloc(4));
  c->BDAY = static_cast<TncGlobalTime *>(tncMemAlloc(sizeof(TncGlobalTime)));
  c->BDAY->year = 1985;
  c->BDAY->month = 4;
  c->BDAY->day = 12;
  EXPECT_EQ(encodedCard(0, c.get()),
            "BEGIN:VCARD\r\nVERSION:2.1\r\nBDAY:19850412\r\nEND:VCARD\r\n");
  c->DIRTY = 0;
  EXPECT_NE(encodedCard(0, c.get()).find("X-DIRTY:0\r\n"), std::string::npos);
}

TEST(VCardEncode, AccountOnly) {
  Card c = fullCard();
  char *text = nullptr;
  // Takes only the account name and type from a full card. The X-ACCOUNT line with the contact's
  // name and value is left out too.
  ASSERT_EQ(smldsVitemApiEncodevCardAccount(0, &text, c.get()), TNC_SUCCESS);
  EXPECT_STREQ(text,
               "BEGIN:VCARD\r\nVERSION:2.1\r\nX-ACCOUNT-N:me@x.y\r\nX-ACCOUNT-TYPE:com.x\r\n"
               "END:VCARD\r\n");
  // The encoder allocates the text and the caller has to free it.
  tncMemFree(text);
  EXPECT_EQ(smldsVitemApiEncodevCardAccount(0, &text, nullptr), SML_VITEM_NULL_DATA);
}

}  // namespace
