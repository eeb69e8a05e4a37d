// Backup and restore from the PC side end to end: the round trip of a whole
// phone through the backup loads and the file service, and a restore cut at
// every step (cable pulled, agent killed, cancel, provider reconnection),
// after which the phone is as it was before the restore or, once finish
// went out, fully restored; never anything in between.
#include <ctype.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "backup_client.h"
#include "mobex_system.h"
#include "phonedata/backup_file.h"

using namespace pcsuite;
using namespace e2e_mobex;

namespace {

constexpr const char *kFolder = "/data/_HalvornBnR_/BR";

using Stores = std::vector<std::map<int32_t, std::string>>;

Stores stores(const phonedata::Phone &p) {
  return {p.contacts.items, p.groups.items, p.events.items, p.memos.items};
}

std::vector<std::multiset<std::string>> texts(const Stores &s) {
  std::vector<std::multiset<std::string>> out;
  for (const auto &store : s) {
    out.emplace_back();
    for (const auto &[id, text] : store) out.back().insert(text);
  }
  return out;
}

std::string event(int i) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Event " + std::to_string(i) +
         "\r\nDTSTART:20110306T140000\r\nEND:VEVENT\r\nEND:VCALENDAR";
}
std::string memo(int i) {
  return "BEGIN:VNOTE\r\nVERSION:1.1\r\nBODY:Memo " + std::to_string(i) + "\r\nEND:VNOTE";
}
std::string group(int i) {
  return "BEGIN:VCARD\r\nVERSION:2.1\r\nGN:Group " + std::to_string(i) + "\r\nEND:VCARD";
}

// `contacts` contacts, every tenth over 10 KB; 5 groups, 20 events, 10 memos.
void fill(phonedata::Phone &p, int contacts) {
  for (int i = 1; i <= contacts; ++i) p.contacts.add(phonedata::demoCard(i, i % 10 ? 0 : 12000));
  for (int i = 1; i <= 5; ++i) p.groups.add(group(i));
  for (int i = 1; i <= 20; ++i) p.events.add(event(i));
  for (int i = 1; i <= 10; ++i) p.memos.add(memo(i));
}

// The phone changed after its backup: what a cut restore must leave as it is.
void change(phonedata::Phone &p) {
  for (int id = 1; id <= 10; ++id) p.contacts.remove(id);
  p.contacts.add(phonedata::demoCard(900));
  p.groups.remove(2);
  p.events.replace(3, event(300));
  p.memos.items.clear();
}

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MobexBackupRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phone.start()) << phone.logs();
    ASSERT_TRUE(phone.openSession()) << phone.logs();
  }
  MobexSystem phone{30000};
};

TEST_F(MobexBackupRestore, ThePhoneComesBackWhole) {
  phone.provider().withPhone([](phonedata::Phone &p) { fill(p, 300); });
  const Stores original = stores(phone.provider().snapshot());
  // A link in the backup folder to a file outside it.
  std::string folder = phone.path(kFolder), outside = phone.path("/outside.txt");
  std::filesystem::create_directories(folder);
  std::ofstream(outside) << "outside";
  chmod(outside.c_str(), 0600);
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/planted").c_str()), 0);

  PhoneBackup b;
  std::string error;
  ASSERT_TRUE(backup(phone.mobex(), 15, &b, &error)) << error << phone.logs();
  std::vector<std::string> sent = phone.provider().requests();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "17000000015\r\n\n"), sent.end());
  // u16 number, u16 width (the stand-in's 28), then kind, second value,
  // count, four values.
  Bytes expected = u32((4u << 16) | 28);
  const std::pair<uint32_t, uint16_t> counts[] = {{1, 300}, {2, 5}, {4, 20}, {8, 10}};
  for (auto [kind, n] : counts) {
    Bytes e = cat({u32(kind), u16(0), u16(n), u32(0), u32(0), u32(1), u32(0)});
    expected.insert(expected.end(), e.begin(), e.end());
  }
  EXPECT_EQ(b.entries, expected);
  // Contacts and groups through the backup loads, the files through the
  // file service, byte for byte as they stand in the folder.
  std::multiset<std::string> loaded, kept;
  for (const MobexItem &c : b.contacts) loaded.insert(c.text);
  for (const auto &[id, text] : original[0]) kept.insert(text);
  EXPECT_EQ(loaded, kept);
  EXPECT_EQ(b.groups.size(), 5u);
  ASSERT_EQ(b.files.size(), 4u);
  for (uint32_t kind : phonedata::kBackupKinds) {
    std::string name = phonedata::backupFileName(kind);
    ASSERT_EQ(b.files.count(name), 1u) << name;
    std::string path = folder + "/" + name;
    EXPECT_TRUE(fileBytes(path) == std::string(b.files[name].begin(), b.files[name].end()));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
  }
  struct stat link;
  ASSERT_EQ(lstat((folder + "/planted").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  struct stat target;
  ASSERT_EQ(stat(outside.c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 0600u);

  // An empty phone, no backup files: the restore brings everything back.
  phone.provider().withPhone([](phonedata::Phone &p) {
    for (phonedata::Store *s : {&p.contacts, &p.groups, &p.events, &p.memos}) s->items.clear();
  });
  for (uint32_t kind : phonedata::kBackupKinds)
    std::filesystem::remove(folder + "/" + phonedata::backupFileName(kind));
  ASSERT_TRUE(restore(phone.mobex(), b, &error)) << error << phone.logs();
  EXPECT_EQ(texts(stores(phone.provider().snapshot())), texts(original));

  // Restore ready with 14 entries works; 256 are refused unsent.
  ASSERT_EQ(phone.mobex().put("m-obex/system/restore/start", {}, {}).status(), 0);
  Bytes fourteen = u32((14u << 16) | 28), many = u32((256u << 16) | 28);
  for (int i = 0; i < 256; ++i) {
    Bytes e =
        cat({u32(phonedata::kBackupKinds[i % 4]), u16(0), u16(1), u32(0), u32(0), u32(1), u32(0)});
    if (i < 14) fourteen.insert(fourteen.end(), e.begin(), e.end());
    many.insert(many.end(), e.begin(), e.end());
  }
  MobexReply r14 = phone.mobex().put("m-obex/system/restore/ready", {}, fourteen);
  EXPECT_EQ(r14.status(), 0);
  EXPECT_EQ(r14.body.size(), 4u + 14 * 24);
  size_t before = phone.provider().requests().size();
  EXPECT_EQ(phone.mobex().put("m-obex/system/restore/ready", {}, many).status(), 1);
  EXPECT_EQ(phone.provider().requests().size(), before);
  EXPECT_EQ(phone.mobex().put("m-obex/system/restore/cancel", {}, {}).status(), 0);
  EXPECT_TRUE(phone.closeSession()) << phone.logs();
}

// How a row ends the restore at its step.
enum class Cut { Cable, KillAgent, Cancel, ProviderReconnects };

struct Row {
  const char *step;  // the restore step before which the cut comes
  size_t index;      // for the group saves
  Cut cut;
  bool sent;  // the step's request is on its way: the first packet of
              // the contacts save, or the whole finish
};

class MobexRestoreCut : public ::testing::TestWithParam<Row> {};

const char *const kCuts[] = {"Cable", "KillAgent", "Cancel", "ProviderReconnects"};

// A row as the test reports show it.
void PrintTo(const Row &r, std::ostream *os) {
  *os << r.step << " " << r.index << " " << kCuts[static_cast<int>(r.cut)]
      << (r.sent ? " sent" : "");
}

// A row's test name: its step, index, cut and whether the step was sent.
std::string RowName(const ::testing::TestParamInfo<Row> &info) {
  std::string name;
  for (const char *c = info.param.step; *c; ++c)
    name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  name += "_" + std::to_string(info.param.index) + "_" + kCuts[static_cast<int>(info.param.cut)];
  return name + (info.param.sent ? "_Sent" : "");
}

TEST_P(MobexRestoreCut, LeavesThePhoneAsItWasOrWhole) {
  const Row row = GetParam();
  MobexSystem phone(30000);
  ASSERT_TRUE(phone.start()) << phone.logs();
  ASSERT_TRUE(phone.openSession()) << phone.logs();
  phone.provider().withPhone([](phonedata::Phone &p) { fill(p, 40); });
  const Stores original = stores(phone.provider().snapshot());
  PhoneBackup b;
  std::string error;
  ASSERT_TRUE(backup(phone.mobex(), 15, &b, &error)) << error;
  phone.provider().withPhone(change);
  const Stores before = stores(phone.provider().snapshot());

  bool finishSent = false;
  auto cutHere = [&](const RestoreStep &s) {
    if (s.name != row.step || s.index != row.index) return true;
    switch (row.cut) {
      case Cut::Cancel:
        EXPECT_EQ(phone.mobex().put("m-obex/system/restore/cancel", {}, {}).status(), 0);
        return false;
      case Cut::ProviderReconnects: {
        phonedata::Faults f;
        f.cutAfterStatus = true;
        f.requests = 1;
        phone.provider().setFaults(f);
        return true;
      }
      case Cut::Cable:
      case Cut::KillAgent:
        break;
    }
    if (row.sent && s.name == std::string("contacts/save")) {
      // The first packet of the contacts save, answered Continue.
      Bytes body = contactsSaveBody(b.contacts);
      Bytes part(body.begin(), body.begin() + 4000);
      obex_client::Response r = phone.obex().request(
          obex_client::PacketBuilder(obex_client::kPut)
              .text(obex_client::kType, "m-obex/system/restore/contacts/save", true)
              .u32(obex_client::kLength, static_cast<uint32_t>(body.size()))
              .bytes(obex_client::kAppParams, u8(1))
              .bytes(obex_client::kBody, part)
              .build());
      EXPECT_EQ(r.code, obex_client::kContinue);
    }
    if (row.sent && s.name == std::string("finish")) {
      // The finish goes out; the cable is pulled before its answer comes.
      Bytes packet = obex_client::PacketBuilder(obex_client::kPutFinal)
                         .text(obex_client::kType, "m-obex/system/restore/finish", true)
                         .build();
      phone.usb().send(std::string(packet.begin(), packet.end()));
      finishSent = true;
    }
    if (row.cut == Cut::KillAgent)
      phone.killAgent();
    else
      phone.usb().close();
    return false;
  };
  if (row.cut == Cut::ProviderReconnects) {
    // The cut group save fails, and so does every step after it, unsent.
    EXPECT_FALSE(restore(phone.mobex(), b, &error, cutHere));
    EXPECT_NE(error.find("group/save"), std::string::npos) << error;
    size_t sent = phone.provider().requests().size();
    MobexClient &pc = phone.mobex();
    for (size_t i = row.index + 1; i < b.groups.size(); ++i)
      EXPECT_EQ(
          pc.put("m-obex/system/restore/contacts/group/save", {}, groupSaveBody({b.groups[i]}))
              .status(),
          7);
    EXPECT_EQ(
        pc.put("m-obex/system/restore/contacts/save", u8(1), contactsSaveBody(b.contacts)).status(),
        7);
    EXPECT_EQ(pc.put("m-obex/system/restore/contacts/finish", {}, {}).status(), 1);
    EXPECT_EQ(pc.put("m-obex/system/restore/finish", {}, {}).status(), 1);
    EXPECT_EQ(phone.provider().requests().size(), sent);
  } else {
    EXPECT_FALSE(restore(phone.mobex(), b, &error, cutHere));
    EXPECT_TRUE(error.empty()) << error;
  }
  // The provider drops the restore once its connection ends, or finishes it.
  ASSERT_TRUE(phone.provider().waitPhone([](const phonedata::Phone &p) { return !p.restore; }))
      << phone.logs();
  Stores after = stores(phone.provider().snapshot());
  if (finishSent && after != before) {
    EXPECT_EQ(texts(after), texts(original));
  } else {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, MobexRestoreCut,
    ::testing::Values(Row{"files", 0, Cut::Cable, false},           // after start
                      Row{"contacts/ready", 0, Cut::Cable, false},  // after ready
                      Row{"group/save", 0, Cut::Cable, false},      // after contacts ready
                      Row{"group/save", 1, Cut::Cable, false},      // after the first group
                      Row{"contacts/save", 0, Cut::Cable, true},
                      Row{"contacts/save", 0, Cut::KillAgent, true},
                      Row{"finish", 0, Cut::Cable, false},  // after contacts finish
                      Row{"finish", 0, Cut::Cable, true},   // finish on its way
                      Row{"group/save", 2, Cut::Cancel, false},
                      Row{"group/save", 1, Cut::ProviderReconnects, false}),
    RowName);

}  // namespace
