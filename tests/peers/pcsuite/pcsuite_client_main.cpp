// pcsuite_client <device-path> [AT command... | --list-contacts | --list-sms |
//                                --put FILE NAME | --get NAME FILE | --ls FOLDER |
//                                --backup DIR | --restore DIR | --syncml MODE [--vcards FILE] |
//                                --syncml-relay URL [--trace DIR]]...
// Stands in for the PC suite on the USB serial link: links a
// pseudo-terminal at <device-path> (under HANDSET_ROOT when that is set),
// waits for the phone to open it, sends each AT command and prints the
// reply. The other forms start an m-obex session ("AT+SYNCML=MOBEXSTART",
// OBEX CONNECT), do one thing and disconnect: --list-contacts lists the
// phone's contacts page by page, --list-sms the messages of the inbox,
// outbox, drafts and sent box; --put uploads FILE as NAME into the
// phone's user file area, --get reads NAME from it into FILE, --ls prints
// the sub-folders and files of FOLDER ("/" for the root). --backup backs up
// the phone's contacts, groups, events and memos into DIR (the entry table
// as "entries", contacts and groups as item records in "contacts" and
// "groups", the backup folder's files under "files/"); --restore puts such
// a backup back on the phone. --syncml runs a SyncML DS session of MODE
// (slow, two-way, refresh-server, refresh-client) for the contacts with the
// PC suite's server side, which holds the vCards of FILE; --syncml-relay
// bridges a contacts session to the HTTP SyncML server at URL (--trace: each
// message kept in DIR). The forms run in order, each in a session of its own.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "backup_client.h"
#include "handset/settings.h"
#include "mobex_client.h"
#include "syncml_obex_session.h"
#include "syncml_relay.h"
#include "usb_link.h"
#include "usb_obex_link.h"

namespace {

// Runs `work` inside an OBEX session started with "AT+SYNCML=MOBEXSTART";
// its result, or 1 when no session came.
template <typename Work>
int inObexSession(pcsuite::UsbLink &link, Work work) {
  std::string started = link.at("AT+SYNCML=MOBEXSTART", 10000);
  if (started.find("OK") == std::string::npos) {
    fprintf(stderr, "no m-obex session: %s\n", pcsuite::printable(started).c_str());
    return 1;
  }
  pcsuite::UsbObexLink obex(link, 30000);
  obex_client::Session session(obex);
  if (session.connect(0x2000).code != obex_client::kSuccess) {
    fprintf(stderr, "OBEX CONNECT refused\n");
    return 1;
  }
  int rc = work(session);
  session.disconnect();
  return rc;
}

int inSession(pcsuite::UsbLink &link, int (*work)(pcsuite::MobexClient &, char **), char **args) {
  return inObexSession(link, [&](obex_client::Session &session) {
    pcsuite::MobexClient mobex(session);
    return work(mobex, args);
  });
}

// The vCards of a file, each from BEGIN:VCARD to its END:VCARD line.
std::vector<std::string> readCards(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> cards;
  for (size_t at = text.find("BEGIN:VCARD"); at != std::string::npos;
       at = text.find("BEGIN:VCARD", at + 1)) {
    size_t end = text.find("END:VCARD", at);
    if (end == std::string::npos) break;
    cards.push_back(text.substr(at, end + 9 - at) + "\r\n");
  }
  return cards;
}

int syncmlSession(pcsuite::UsbLink &link, const char *mode, const char *cards) {
  static const std::pair<const char *, int> kModes[] = {
      {"slow", syncml_server::kSlow},
      {"two-way", syncml_server::kTwoWay},
      {"refresh-server", syncml_server::kRefreshFromServer},
      {"refresh-client", syncml_server::kRefreshFromClient}};
  int code = 0;
  for (auto [name, c] : kModes)
    if (strcmp(mode, name) == 0) code = c;
  if (!code) {
    fprintf(stderr, "unknown SyncML mode %s\n", mode);
    return 2;
  }
  if (!syncml_server::haveToolCodec()) {
    fprintf(stderr, "xml2wbxml and wbxml2xml (libwbxml2-utils) are needed\n");
    return 1;
  }
  syncml_server::ServerOptions options;
  options.user = handset_setting("SYNC_PC_USER", "TARNELL");
  options.password = handset_setting("SYNC_PC_PASSWORD", "PRAVOK");
  syncml_server::SyncmlServer server(options, syncml_server::toolCodec());
  server.database("./Contacts").code = code;
  if (cards)
    for (const std::string &card : readCards(cards)) server.addItem("./Contacts", card);
  return inObexSession(link, [&](obex_client::Session &session) {
    pcsuite::SyncmlRun run = pcsuite::runSyncml(session, server);
    const syncml_server::ServerDatabase &db = server.databases().front();
    size_t mapped = 0, taken = 0;
    for (const syncml_server::PhoneStatus &s : server.phoneStatuses())
      taken += s.cmd == "Add" && s.code == 201;
    mapped = db.phoneLuid.size();
    printf(
        "SyncML %s: %d phone messages, %zu server items taken by the phone, %zu items from "
        "the phone, %zu items mapped%s%s\n",
        mode, run.phoneMessages, taken, db.received.size(), mapped,
        run.completed ? ", completed" : ", not completed: ", run.error.c_str());
    return run.completed ? 0 : 1;
  });
}

// Each message of a relayed session into `dir` as phone-N.wbxml and server-N.wbxml.
void traceMessages(const char *dir, int n, const obex_client::Bytes &phone,
                   const obex_client::Bytes &server) {
  for (auto [name, bytes] : {std::pair{"phone", &phone}, std::pair{"server", &server}}) {
    std::string path = std::string(dir) + "/" + name + "-" + std::to_string(n) + ".wbxml";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
  }
}

int syncmlRelay(pcsuite::UsbLink &link, const char *url, const char *trace) {
  if (!syncml_server::haveToolCodec()) {
    fprintf(stderr, "xml2wbxml and wbxml2xml (libwbxml2-utils) are needed\n");
    return 1;
  }
  syncml_server::SyncmlServer alert({}, syncml_server::toolCodec());
  alert.database("./Contacts").code = syncml_server::kTwoWay;
  obex_client::Bytes zero = alert.zeroPacket();
  auto codec = syncml_server::toolCodec();
  return inObexSession(link, [&](obex_client::Session &session) {
    int n = 0;
    pcsuite::RelayRun run = pcsuite::relaySyncml(
        session, url, zero, *codec, 60000,
        [&](const obex_client::Bytes &phone, const obex_client::Bytes &server) {
          if (trace) traceMessages(trace, ++n, phone, server);
        });
    printf("SyncML relay to %s: %d exchanges, header statuses", url, run.exchanges);
    for (int c : run.headerCodes) printf(" %d", c);
    printf("%s%s\n", run.completed ? ", completed" : ", not completed: ", run.error.c_str());
    return run.completed ? 0 : 1;
  });
}

int putFile(pcsuite::MobexClient &mobex, char **args) {
  FILE *f = fopen(args[0], "rb");
  if (!f) {
    perror(args[0]);
    return 1;
  }
  pcsuite::Bytes data;
  uint8_t block[8192];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) data.insert(data.end(), block, block + n);
  fclose(f);
  pcsuite::MobexReply r = mobex.putFile(args[1], data);
  std::string params(r.appParams.begin(), r.appParams.end());
  printf("%zu bytes put as %s: %s\n", data.size(), args[1],
         params.empty() ? "done" : params.c_str());
  return r.complete && params.empty() ? 0 : 1;
}

int getFile(pcsuite::MobexClient &mobex, char **args) {
  pcsuite::MobexReply r = mobex.getFile(args[0]);
  std::string params(r.appParams.begin(), r.appParams.end());
  if (!r.complete || !params.empty()) {
    fprintf(stderr, "%s: %s\n", args[0], params.c_str());
    return 1;
  }
  FILE *f = fopen(args[1], "wb");
  if (!f || fwrite(r.body.data(), 1, r.body.size(), f) != r.body.size()) {
    perror(args[1]);
    if (f) fclose(f);
    return 1;
  }
  fclose(f);
  printf("%zu bytes of %s written to %s\n", r.body.size(), args[0], args[1]);
  return 0;
}

int listFolder(pcsuite::MobexClient &mobex, char **args) {
  int rc = 0;
  for (bool folders : {true, false}) {
    pcsuite::MobexReply r = mobex.listFolder(args[0], folders);
    std::string params(r.appParams.begin(), r.appParams.end());
    if (!params.empty()) {
      fprintf(stderr, "%s: %s\n", args[0], params.c_str());
      rc = 1;
      continue;
    }
    std::string text(r.body.begin(), r.body.end());
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\\r\\n", at);
      if (end == std::string::npos) end = text.size();
      printf("%s %s\n", folders ? "folder" : "file  ", text.substr(at, end - at).c_str());
      at = end + 4;
    }
  }
  return rc;
}

int listContacts(pcsuite::MobexClient &mobex, char **) {
  pcsuite::MobexListing contacts = mobex.list("m-obex/contacts/load", [](uint16_t page) {
    return pcsuite::cat({pcsuite::u8(1), pcsuite::u16(page)});
  });
  for (size_t i = 0; i < contacts.statuses.size(); ++i)
    printf("page %zu: %zu contacts, %zu bytes, status %d\n", i + 1, contacts.pageItems[i],
           contacts.pageBytes[i], contacts.statuses[i]);
  for (const pcsuite::MobexItem &item : contacts.items) {
    printf("-- contact %u (%zu bytes)\n", item.id, item.text.size());
    printf("%s\n", item.text.c_str());
  }
  bool ok = contacts.parsed && !contacts.statuses.empty() && contacts.statuses.back() == 0;
  printf("%zu contacts listed\n", contacts.items.size());
  return ok ? 0 : 1;
}

// The messages of one SMS listing page: each a run of tagged fields from its
// status to its page marker; sender or recipient and body printed.
size_t printSms(const pcsuite::Bytes &body) {
  size_t at = 0, n = 0;
  std::string who, text;
  uint32_t id = 0;
  while (body.size() - at >= 4) {
    uint32_t tag = pcsuite::readU32(body, at);
    uint8_t type = static_cast<uint8_t>(tag >> 16);
    at += 4;
    if (type == 0x01) {
      uint32_t l = pcsuite::readU32(body, at);
      if (l < 3 || body.size() - at < 4 + static_cast<size_t>(l)) break;
      std::string t(body.begin() + static_cast<long>(at + 6),
                    body.begin() + static_cast<long>(at + 3 + l));
      if (tag == 0x81010221) text = t;
      if (tag == 0x81010205 || tag == 0x81010206) who = t;
      at += 4 + l;
    } else {
      size_t w = type == 0x02 ? 1 : type == 0x04 ? 2 : 4;
      if (body.size() - at < w) break;
      if (tag == 0x81080201) id = pcsuite::readU32(body, at);
      at += w;
      if (tag == 0x81027f04) {
        printf("-- sms %u %s: %s\n", id, who.c_str(), text.c_str());
        who.clear();
        text.clear();
        ++n;
      }
    }
  }
  return n;
}

int listSms(pcsuite::MobexClient &mobex, char **) {
  const std::pair<uint32_t, const char *> boxes[] = {
      {1, "inbox"}, {2, "outbox"}, {4, "drafts"}, {8, "sent"}};
  size_t total = 0;
  int rc = 0;
  for (auto [location, name] : boxes) {
    std::vector<pcsuite::MessagePage> pages = mobex.listMessages(
        "m-obex/sms/load", pcsuite::cat({pcsuite::u32(0x81080202), pcsuite::u32(location)}));
    printf("%s: %zu page(s)\n", name, pages.size());
    for (const pcsuite::MessagePage &page : pages) {
      if (!page.appParams.empty()) {
        fprintf(stderr, "%s: %s\n", name,
                std::string(page.appParams.begin(), page.appParams.end()).c_str());
        rc = 1;
      }
      total += printSms(page.body);
    }
  }
  printf("%zu messages listed\n", total);
  return rc;
}

bool writeBytes(const std::filesystem::path &path, const pcsuite::Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool readBytes(const std::filesystem::path &path, pcsuite::Bytes *bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

pcsuite::Bytes itemRecords(const std::vector<pcsuite::MobexItem> &items) {
  pcsuite::Bytes out;
  for (const pcsuite::MobexItem &item : items) {
    pcsuite::Bytes one =
        pcsuite::cat({pcsuite::u32(item.id), pcsuite::u32(static_cast<uint32_t>(item.text.size())),
                      pcsuite::Bytes(item.text.begin(), item.text.end())});
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

int backupTo(pcsuite::MobexClient &mobex, char **args) {
  pcsuite::PhoneBackup b;
  std::string error;
  if (!pcsuite::backup(mobex, 15, &b, &error)) {
    fprintf(stderr, "backup failed: %s\n", error.c_str());
    return 1;
  }
  std::filesystem::path dir(args[0]);
  std::filesystem::create_directories(dir / "files");
  bool ok = writeBytes(dir / "entries", b.entries) &&
            writeBytes(dir / "contacts", itemRecords(b.contacts)) &&
            writeBytes(dir / "groups", itemRecords(b.groups));
  for (const auto &[name, bytes] : b.files) ok = writeBytes(dir / "files" / name, bytes) && ok;
  printf("backed up %zu contacts, %zu groups, %zu files into %s\n", b.contacts.size(),
         b.groups.size(), b.files.size(), args[0]);
  return ok ? 0 : 1;
}

int restoreFrom(pcsuite::MobexClient &mobex, char **args) {
  std::filesystem::path dir(args[0]);
  pcsuite::PhoneBackup b;
  b.flags = 15;
  pcsuite::Bytes contacts, groups;
  if (!readBytes(dir / "entries", &b.entries) || !readBytes(dir / "contacts", &contacts) ||
      !readBytes(dir / "groups", &groups) || !pcsuite::parseItems(contacts, &b.contacts) ||
      !pcsuite::parseItems(groups, &b.groups)) {
    fprintf(stderr, "%s holds no backup\n", args[0]);
    return 1;
  }
  std::error_code ec;
  for (const auto &e : std::filesystem::directory_iterator(dir / "files", ec))
    if (e.is_regular_file() && !readBytes(e.path(), &b.files[e.path().filename().string()]))
      return 1;
  std::string error;
  if (!pcsuite::restore(mobex, b, &error)) {
    fprintf(stderr, "restore failed: %s\n", error.c_str());
    return 1;
  }
  printf("restored %zu contacts, %zu groups, %zu files\n", b.contacts.size(), b.groups.size(),
         b.files.size());
  return 0;
}

// --list-contacts --list-sms: both in one session.
int listContactsAndSms(pcsuite::MobexClient &mobex, char **args) {
  int contacts = listContacts(mobex, args);
  int sms = listSms(mobex, args);
  return contacts ? contacts : sms;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(
        stderr,
        "usage: %s <device-path> [AT command... | --list-contacts | --list-sms | --put FILE NAME |"
        " --get NAME FILE | --ls FOLDER | --backup DIR | --restore DIR | --syncml MODE [--vcards "
        "FILE]"
        " | --syncml-relay URL [--trace DIR]]...\n",
        argv[0]);
    return 2;
  }
  auto link = pcsuite::UsbLink::create(handset::path(argv[1]));
  if (!link) {
    perror("pseudo-terminal");
    return 1;
  }
  if (!link->wait_port_open(30000) || !link->wait_raw(30000)) {
    fprintf(stderr, "the phone did not open %s\n", link->device_path().c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int rc = -1;
    if (strcmp(argv[i], "--list-contacts") == 0) {
      bool sms = i + 1 < argc && strcmp(argv[i + 1], "--list-sms") == 0;
      rc = inSession(*link, sms ? listContactsAndSms : listContacts, argv + i);
      i += sms;
    } else if (strcmp(argv[i], "--list-sms") == 0) {
      rc = inSession(*link, listSms, argv + i);
    } else if (strcmp(argv[i], "--put") == 0 && i + 2 < argc) {
      rc = inSession(*link, putFile, argv + i + 1);
      i += 2;
    } else if (strcmp(argv[i], "--get") == 0 && i + 2 < argc) {
      rc = inSession(*link, getFile, argv + i + 1);
      i += 2;
    } else if (strcmp(argv[i], "--ls") == 0 && i + 1 < argc) {
      rc = inSession(*link, listFolder, argv + i + 1);
      i += 1;
    } else if (strcmp(argv[i], "--backup") == 0 && i + 1 < argc) {
      rc = inSession(*link, backupTo, argv + i + 1);
      i += 1;
    } else if (strcmp(argv[i], "--restore") == 0 && i + 1 < argc) {
      rc = inSession(*link, restoreFrom, argv + i + 1);
      i += 1;
    } else if (strcmp(argv[i], "--syncml") == 0 && i + 1 < argc) {
      bool cards = i + 3 < argc && strcmp(argv[i + 2], "--vcards") == 0;
      rc = syncmlSession(*link, argv[i + 1], cards ? argv[i + 3] : nullptr);
      i += cards ? 3 : 1;
    } else if (strcmp(argv[i], "--syncml-relay") == 0 && i + 1 < argc) {
      bool trace = i + 3 < argc && strcmp(argv[i + 2], "--trace") == 0;
      rc = syncmlRelay(*link, argv[i + 1], trace ? argv[i + 3] : nullptr);
      i += trace ? 3 : 1;
    } else {
      std::string reply = link->at(argv[i], 5000);
      printf("%s -> %s\n", argv[i], pcsuite::printable(reply).c_str());
    }
    if (rc > 0) return rc;
  }
  return 0;
}
