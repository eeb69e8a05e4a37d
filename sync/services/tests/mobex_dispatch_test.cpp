// The m-obex dispatchers: which handler a Type reaches, and what the
// families not served yet answer.
#include <string>

#include "mobex_fixture.h"
#include "smlds_mobex_internal.h"
#include "smlds_obex_services.h"

namespace {

class MobexDispatch : public MobexTest {};

// When paramsText is set it replaces the status check. A status of -1 without it means that the
// reply has no application parameters at all.
struct Route {
  const char *what;
  bool isGet;
  const char *type;
  Bytes params;
  int status;              // -1: no status word
  size_t bodySize;         // reply body bytes
  const char *paramsText;  // or NULL
};

// The routes run in order within one fixture, so each one sees the same phone and whatever handler
// state the earlier ones left.
TEST_F(MobexDispatch, TypesReachTheirHandlerOrNothing) {
  // This card is 11 + 2 + 3 + 2 + 9 = 27 bytes, which is the 27 in the expected size of the backup
  // listing; the 8 bytes before it come on top.
  provider.withPhone(
      [](phonedata::Phone &p) { p.contacts.add("BEGIN:VCARD\r\nN:a\r\nEND:VCARD"); });
  // A size of 0 with status -1 is the answer of a type that no operation takes, but also of a few
  // that are handled, such as the SMS listing, so those rows pin the silence and not the route.
  const Route routes[] = {
      {"operation matched ignoring case", true, "M-OBEX/Contacts/COUNT", be8(1), 0, 8, nullptr},
      {"SIM count: ten numbers", true, "m-obex/contacts/count", be8(2), 0, 40, nullptr},
      {"family matched, no operation: nothing", true, "m-obex/contacts/counting", be8(1), -1, 0,
       nullptr},
      {"family prefix alone selects no other family",
       true,
       "m-obex/contactsgroup/info",
       {},
       -1,
       0,
       nullptr},
      {"no family", true, "m-obex/unknown", {}, -1, 0, nullptr},
      {"backup listing reaches the contacts load", true, "m-obex/system/backup/contacts/load",
       join({be8(1), be16(0)}), 0, 8 + 27, nullptr},
      {"account count", true, "m-obex/account/count", {}, 0, 8, nullptr},
      {"SMS listing in any case: an empty box, no error",
       true,
       "m-obex/SMS/Load",
       {},
       -1,
       0,
       nullptr},
      {"MMS store information",
       true,
       "m-obex/mms/info",
       {},
       -1,
       2 * 11 + 8 + 2 * 6 + 2 * 5,
       nullptr},
      {"file GET without a Name: ERROR without colon",
       true,
       "m-obex/fs/folder_listing",
       {},
       -1,
       0,
       "ERROR3"},
      {"privacy lock of the file family, before the family",
       true,
       "m-obex/fs/privacy_lock",
       {},
       0,
       4,
       nullptr},
      {"profile without a name: status 4", true, "m-obex/profile/read", {}, 4, 0, nullptr},
      {"security GET", true, "m-obex/security/fdnmode", {}, 0, 1, nullptr},
      {"file PUT without a Name: FAIL in the body",
       false,
       "m-obex/fs/file_delete",
       {},
       -1,
       4,
       nullptr},
      {"SMS send of a new message that is not stored",
       false,
       "m-obex/sms/send",
       {},
       -1,
       0,
       "ERROR:206"},
      {"restore chain after the first chain: check answers nothing",
       false,
       "m-obex/system/restore/check",
       {},
       -1,
       0,
       nullptr},
      {"backup chain: the entry header", false, "m-obex/system/backup/ready", {}, 0, 4, nullptr},
      {"session marks always succeed", false, "m-obex/contacts/end_session", {}, 0, 0, nullptr},
      {"PUT family with no such operation", false, "m-obex/group/read", {}, -1, 0, nullptr},
  };
  for (const Route &r : routes) {
    SCOPED_TRACE(r.what);
    MobexResult got = r.isGet ? get(r.type, r.params) : put(r.type, r.params);
    // A text such as "ERROR3" is six bytes, and status() gives -1 for any length but two, so it is
    // compared as text.
    if (r.paramsText)
      EXPECT_EQ(got.paramsText(), r.paramsText);
    else
      EXPECT_EQ(got.status(), r.status);
    // For the same reason -1 does not prove an empty reply, and emptiness is checked by itself.
    if (r.status < 0 && !r.paramsText) {
      EXPECT_TRUE(got.appParams.empty());
    }
    EXPECT_EQ(got.body.size(), r.bodySize);
    // Only the GET dispatcher reports a total; for a PUT the field keeps its initial 0.
    if (r.isGet) {
      EXPECT_EQ(got.total, got.body.size());
    }
  }
}

// With no type, Get and Put return 0 while About and Disconnect return 1. The first position of
// the DBEnd line in the log is taken before and after the Disconnect; if there is none, both are
// npos, and a first one written by that call would make them differ.
TEST_F(MobexDispatch, NullTypeDoesNothing) {
  uint32_t total = 7;
  EXPECT_EQ(smldsMObexHandlerGet(nullptr, nullptr, nullptr, nullptr, &total, nullptr, nullptr), 0);
  EXPECT_EQ(smldsMObexHandlerPut(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(smldsMObexHandlerAbout(nullptr, nullptr), 1);
  size_t ends = root.log().find("smldsMObexHandlerDBEnd");
  EXPECT_EQ(smldsMObexHandlerDisconnect(nullptr, nullptr), 1);
  EXPECT_EQ(root.log().find("smldsMObexHandlerDBEnd"), ends);
}

// This calls the dispatcher directly because get() always hands over fresh reply buffers. If the
// five stale bytes stayed, the body would be 5 + 8 = 13 bytes long instead of 8.
TEST_F(MobexDispatch, ReplyBodyLeftFromBeforeIsEmptied) {
  TncDataBuffer *rb = nullptr, *rp = nullptr, *p = nullptr;
  tncBufferCreate(&rb, 16);
  tncBufferCreate(&rp, 16);
  tncBufferCreate(&p, 16);
  tncBufferAppend(rb, "stale", 5);
  // The one parameter byte is the same be8(1) that the count route sends, hence the same
  // eight-byte answer.
  uint8_t storage = 1;
  tncBufferAppend(p, &storage, 1);
  uint32_t total = 0;
  smldsMObexHandlerGet("m-obex/contacts/count", nullptr, nullptr, p, &total, rb, rp);
  EXPECT_EQ(tncBufferGetLength(rb), 8u);
  EXPECT_EQ(total, 8u);
  EXPECT_NE(root.log().find("ERROR: sendbuffer not null(size=5)"), std::string::npos);
  tncBufferDelete(rb);
  tncBufferDelete(rp);
  tncBufferDelete(p);
}

// State 2 leaves the upload flag at 1 and state 3 clears it; an abort or a disconnect with the
// upload's type clears it too. The flag is raised again before each way of ending, or the next
// check would pass on the 0 left by the one before.
TEST_F(MobexDispatch, UploadCleanUpOnlyWhileAnUploadIsArriving) {
  put("m-obex/fs/file_write", {}, Bytes(100, 'x'), 2);
  EXPECT_EQ(g_bMObexUploadInProgress, 1);
  put("m-obex/fs/file_write", {}, {}, 3);
  EXPECT_EQ(g_bMObexUploadInProgress, 0);
  put("m-obex/fs/file_write", {}, Bytes(100, 'x'), 2);
  smldsMObexHandlerAbout("m-obex/fs/file_write", "a.bin");
  EXPECT_EQ(g_bMObexUploadInProgress, 0);
  put("m-obex/fs/file_write", {}, Bytes(100, 'x'), 2);
  // The type is in capitals here, so the clean-up has to match it ignoring case, as the routes do.
  smldsMObexHandlerDisconnect("M-OBEX/FS/FILE_WRITE", "a.bin");
  EXPECT_EQ(g_bMObexUploadInProgress, 0);
}

}  // namespace
