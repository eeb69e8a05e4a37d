// The m-obex backup and restore handlers against the stand-in provider: the
// entry table on the wire, results to status words, the restore-ready and
// group-save bodies, the backup files' modes, and a restore that stays whole
// or leaves the phone as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "android_javakvd.h"
#include "mobex_fixture.h"
#include "phonedata/backup_file.h"

namespace {

constexpr const char *kFolder = "/data/_HalvornBnR_/BR";

// An entry as the PC sends it: kind, second value, count, four values.
Bytes entry(uint32_t kind, uint16_t count) {
  return join({be32(kind), be16(0), be16(count), be32(0), be32(0), be32(1), be32(0)});
}

Bytes entries(uint32_t n, uint32_t kind = 16) {
  Bytes out = join({be16(static_cast<uint16_t>(n)), be16(24)});
  for (uint32_t i = 0; i < n; ++i) {
    Bytes e = entry(kind, static_cast<uint16_t>(i % 100));
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

// A group-save body: u32 n, then {u32 id, u32 length, text} per group.
Bytes groups(const std::vector<std::string> &texts) {
  Bytes out = be32(static_cast<uint32_t>(texts.size()));
  uint32_t id = 1;
  for (const std::string &t : texts) {
    Bytes g = join({be32(id++), be32(static_cast<uint32_t>(t.size())), textBytes(t)});
    out.insert(out.end(), g.begin(), g.end());
  }
  return out;
}

// A contacts-save body: u32 n, n PC identifiers, the cards.
Bytes contacts(const std::vector<std::string> &cards) {
  Bytes out = be32(static_cast<uint32_t>(cards.size()));
  for (size_t i = 0; i < cards.size(); ++i) {
    Bytes id = be32(static_cast<uint32_t>(100 + i));
    out.insert(out.end(), id.begin(), id.end());
  }
  for (const std::string &c : cards) {
    Bytes t = textBytes(c);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

std::string card(int n) {
  return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card" + std::to_string(n) + "\r\nEND:VCARD";
}

class MobexBackup : public MobexTest {
 protected:
  // A provider whose entries are 24 characters wide, as the PC sends them.
  MobexBackup() {
    provider.withPhone([](phonedata::Phone &p) { p.backupWidth = 24; });
  }
  void fillPhone() {
    provider.withPhone([](phonedata::Phone &p) {
      for (int i = 0; i < 3; ++i) p.contacts.add(card(i));
      p.groups.add("BEGIN:VCARD\r\nGN:G\r\nEND:VCARD");
      p.events.add("BEGIN:VCALENDAR\r\nEND:VCALENDAR");
      p.memos.add("BEGIN:VNOTE\r\nEND:VNOTE");
      p.memos.add("BEGIN:VNOTE\r\nBODY:2\r\nEND:VNOTE");
    });
  }
  // The four stores the restore may change.
  static std::vector<std::map<int32_t, std::string>> stores(const phonedata::Phone &p) {
    return {p.contacts.items, p.groups.items, p.events.items, p.memos.items};
  }
  // Waits until the provider has dropped the restore of a closed connection.
  bool waitRestoreDropped() {
    return provider.waitPhone([](const phonedata::Phone &p) { return !p.restore; });
  }
};

TEST_F(MobexBackup, BackupReadyAnswersTheEntriesAndOpensTheFiles) {
  fillPhone();
  std::string folder = root.path(kFolder);
  std::filesystem::create_directories(folder);
  // A link to a file outside, a hidden file and a folder are left as they are.
  std::string outside = root.path("/outside");
  std::ofstream(outside) << "x";
  chmod(outside.c_str(), 0600);
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/link").c_str()), 0);
  std::ofstream(folder + "/.hidden") << "h";
  chmod((folder + "/.hidden").c_str(), 0600);
  mkdir((folder + "/sub").c_str(), 0700);
  // A file the provider left with other permissions gets the backup mode.
  std::ofstream(folder + "/older.pdbk") << "o";
  chmod((folder + "/older.pdbk").c_str(), 0604);

  MobexResult r = put("m-obex/system/backup/ready", {}, be32(15));
  EXPECT_EQ(lastRequest(), request("17000000015"));
  EXPECT_EQ(r.status(), 0);
  Bytes expected = join({be16(4), be16(24), entry(1, 3), entry(2, 1), entry(4, 1), entry(8, 2)});
  EXPECT_EQ(r.body, expected);
  for (uint32_t kind : phonedata::kBackupKinds)
    EXPECT_EQ(fileMode(folder + "/" + phonedata::backupFileName(kind)), 0660u) << kind;
  EXPECT_EQ(fileMode(folder + "/older.pdbk"), 0660u);
  EXPECT_EQ(fileMode(outside), 0600u);
  EXPECT_EQ(fileMode(folder + "/.hidden"), 0600u);
  EXPECT_EQ(fileMode(folder + "/sub"), 0700u);
}

TEST_F(MobexBackup, ResultsToStatusWords) {
  struct Row {
    const char *type;
    Bytes body;
    std::string reply;  // scripted; "" the stand-in's own answer
    int status;
    size_t bodySize;
  } rows[] = {
      {"m-obex/system/backup/ready", be32(1), lines("1", {"0", "24"}), 1, 4},
      {"m-obex/system/backup/ready", be32(100000000), "", 1, 4},  // flags beyond eight digits
      {"m-obex/system/backup/ready", be32(1), lines("0", {"256", "24"}), 1, 4},
      {"m-obex/system/backup/finish", {}, "", 0, 0},
      {"m-obex/system/backup/finish", {}, lines("2"), 1, 0},
      {"m-obex/system/backup/cancel", {}, "", 0, 0},
      {"m-obex/system/restore/start", {}, lines("5"), 1, 0},
      {"m-obex/system/restore/start", {}, "", 0, 0},
      {"m-obex/system/restore/contacts/ready", be32(3), "", 0, 0},
      {"m-obex/system/restore/contacts/ready", be32(100000000), "", 1, 0},
      {"m-obex/system/restore/ready", entries(1), lines("1"), 1, 0},
      {"m-obex/system/restore/ready", entries(1, 0x05F5E100), "", 1, 0},  // kinds past 8 digits
      {"m-obex/system/restore/contacts/group/save", groups({"g"}), lines("7"), 7, 0},
      {"m-obex/system/restore/contacts/save", contacts({card(1)}), lines("3 DB FULL"), 6, 0},
      {"m-obex/system/restore/contacts/save", contacts({card(1)}), lines("2"), 7, 0},
      {"m-obex/system/restore/contacts/finish", {}, "", 0, 0},
      {"m-obex/system/restore/finish", {}, lines("2", {"0", "24"}), 1, 4},
      {"m-obex/system/restore/finish", {}, "", 0, 4},
      {"m-obex/system/restore/cancel", {}, "", 0, 0},
      {"m-obex/system/restore/check", {}, "", -1, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.reply);
    put("m-obex/system/restore/start");
    if (!r.reply.empty()) provider.script(r.reply);
    MobexResult got = put(r.type, join({be8(1)}), r.body);
    EXPECT_EQ(got.status(), r.status);
    EXPECT_EQ(got.body.size(), r.bodySize);
  }
  refuseConnections();
  EXPECT_EQ(put("m-obex/system/backup/ready", {}, be32(1)).status(), 1);
  EXPECT_EQ(put("m-obex/system/backup/finish").status(), 1);
}

TEST_F(MobexBackup, RestoreReadyTakesUpTo255Entries) {
  struct Row {
    uint32_t count;
    bool oneByteShort;
    int status;
  } rows[] = {{0, false, 0},   {1, false, 0},   {13, false, 0}, {14, false, 0},
              {255, false, 0}, {256, false, 1}, {14, true, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.count) + (r.oneByteShort ? " short" : ""));
    put("m-obex/system/restore/start");
    provider.clearRequests();
    Bytes body = entries(r.count);
    if (r.oneByteShort) body.pop_back();
    if (r.count == 255) provider.script(lines("0", {"1", "24", "16", "0"}));
    MobexResult got = put("m-obex/system/restore/ready", {}, body);
    EXPECT_EQ(got.status(), r.status);
    if (r.status != 0) {
      EXPECT_TRUE(requests().empty());
      EXPECT_TRUE(got.body.empty());
      continue;
    }
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].substr(0, 11), r.count ? "17300000016" : "17300000000");
    EXPECT_EQ(requests()[0].size(), 11 + 24 * r.count + 3);
    // Every entry comes back, as the provider returned it (a lines reply
    // holds at most 248 of them).
    if (r.count <= 14) {
      EXPECT_EQ(got.body, entries(r.count));
    }
  }
}

TEST_F(MobexBackup, GroupSaveBodies) {
  struct Row {
    const char *what;
    Bytes body;
    size_t groupsFull;  // the staged group store's room (0: as it is)
    int status;
    size_t requests;
    size_t staged;
  } rows[] = {
      {"no groups", be32(0), 0, 0, 0, 0},
      {"a length past the end ends the loop",
       join({groups({"one"}), be32(2), be32(50), textBytes("short")}), 0, 0, 1, 1},
      {"three groups, the second failing", groups({"one", "two", "three"}), 1, 7, 2, 1},
      {"three groups", groups({"one", "two", "three"}), 0, 0, 3, 3},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    put("m-obex/system/restore/start");
    put("m-obex/system/restore/contacts/ready", {}, be32(3));
    provider.withPhone([&](phonedata::Phone &p) {
      if (r.groupsFull) p.restore->groups.capacity = r.groupsFull;
    });
    provider.clearRequests();
    MobexResult got = put("m-obex/system/restore/contacts/group/save", {}, r.body);
    EXPECT_EQ(got.status(), r.status);
    EXPECT_EQ(requests().size(), r.requests);
    if (!requests().empty()) {
      EXPECT_EQ(requests()[0], request("1780001one"));
    }
    EXPECT_EQ(provider.snapshot().restore->groups.items.size(), r.staged);
  }
  // Contacts save of no cards: u32 0 and status 0 without a command.
  provider.clearRequests();
  MobexResult none = put("m-obex/system/restore/contacts/save", be8(1), be32(0));
  EXPECT_EQ(none.status(), 0);
  EXPECT_EQ(none.body, be32(0));
  EXPECT_TRUE(requests().empty());
}

TEST_F(MobexBackup, ARestoreIsWholeOrTheStoresStayAsTheyWere) {
  fillPhone();
  ASSERT_EQ(put("m-obex/system/backup/ready", {}, be32(15)).status(), 0);
  const std::vector<std::map<int32_t, std::string>> backedUp = stores(provider.snapshot());
  // The phone changes after the backup.
  provider.withPhone([](phonedata::Phone &p) {
    p.contacts.add(card(9));
    p.memos.items.clear();
  });
  const std::vector<std::map<int32_t, std::string>> before = stores(provider.snapshot());
  Bytes kinds = join({be16(4), be16(24), entry(1, 3), entry(2, 1), entry(4, 1), entry(8, 2)});

  // A provider connection lost during the group saves: every later step
  // fails without a request, and the phone stays as it was.
  ASSERT_EQ(put("m-obex/system/restore/start").status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/ready", {}, kinds).status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/contacts/ready", {}, be32(3)).status(), 0);
  phonedata::Faults cut;
  cut.cutAfterStatus = true;
  cut.requests = 1;
  provider.setFaults(cut);
  size_t opened = provider.connections();
  EXPECT_EQ(put("m-obex/system/restore/contacts/group/save", {}, groups({"g1", "g2"})).status(), 7);
  ASSERT_TRUE(waitRestoreDropped());
  EXPECT_EQ(provider.connections(), opened);  // the cut request was not resent elsewhere
  size_t sent = requests().size();
  EXPECT_EQ(put("m-obex/system/restore/contacts/group/save", {}, groups({"g3"})).status(), 7);
  EXPECT_EQ(put("m-obex/system/restore/contacts/save", be8(1), contacts({card(1)})).status(), 7);
  EXPECT_EQ(put("m-obex/system/restore/contacts/finish").status(), 1);
  MobexResult finish = put("m-obex/system/restore/finish");
  EXPECT_EQ(finish.status(), 1);
  EXPECT_EQ(finish.body, join({be16(0), be16(0)}));
  EXPECT_EQ(requests().size(), sent);
  EXPECT_EQ(stores(provider.snapshot()), before);

  // Cancel closes the connection, which ends the restore.
  ASSERT_EQ(put("m-obex/system/restore/start").status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/ready", {}, kinds).status(), 0);
  size_t connections = provider.connections();
  EXPECT_EQ(put("m-obex/system/restore/cancel").status(), 0);
  ASSERT_TRUE(waitRestoreDropped());
  EXPECT_EQ(put("m-obex/system/restore/finish").status(), 1);
  EXPECT_EQ(provider.connections(), connections);  // nothing sent after the cancel
  EXPECT_EQ(stores(provider.snapshot()), before);

  // The whole restore: the files' events and memos, the groups and contacts
  // as the PC sends them back.
  ASSERT_EQ(put("m-obex/system/restore/start").status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/ready", {}, kinds).status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/contacts/ready", {}, be32(3)).status(), 0);
  ASSERT_EQ(put("m-obex/system/restore/contacts/group/save", {},
                groups({"BEGIN:VCARD\r\nGN:G\r\nEND:VCARD"}))
                .status(),
            0);
  MobexResult saved =
      put("m-obex/system/restore/contacts/save", be8(1), contacts({card(0), card(1), card(2)}));
  ASSERT_EQ(saved.status(), 0);
  EXPECT_EQ(saved.body.size(), 4u + 3 * 8);
  EXPECT_EQ(stores(provider.snapshot()), before);  // nothing in place before the finish
  ASSERT_EQ(put("m-obex/system/restore/contacts/finish").status(), 0);
  MobexResult done = put("m-obex/system/restore/finish");
  EXPECT_EQ(done.status(), 0);
  EXPECT_EQ(done.body, kinds);
  std::vector<std::map<int32_t, std::string>> after = stores(provider.snapshot());
  for (size_t s = 0; s < after.size(); ++s) {
    std::multiset<std::string> got, want;
    for (const auto &[id, text] : after[s]) got.insert(text);
    for (const auto &[id, text] : backedUp[s]) want.insert(text);
    EXPECT_EQ(got, want) << "store " << s;
  }
}

}  // namespace
