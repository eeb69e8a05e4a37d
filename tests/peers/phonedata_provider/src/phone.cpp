/*
 * Answers numbered commands against one in-memory Phone and formats the reply text. answer() picks
 * the store or message map by code, a small helper parses the argument and reads or changes the
 * data, and a formatter wraps the result in the reply form of that code. Backup (170) writes the
 * live stores to files. A restore opens with 176, works on a staged copy through 173, 178, 179 and
 * 58, and reaches the live stores only with 174. Nothing here locks the Phone, so the caller must
 * keep calls from overlapping.
 */
#include "phonedata/phone.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "phonedata/backup_file.h"

namespace phonedata {

// Does not look at capacity, so callers test full() first. nextId must stay above every key in
// items, or the assignment would overwrite an item.
int32_t Store::add(const std::string &text) {
  int32_t id = nextId++;
  items[id] = text;
  added.insert(id);
  return id;
}

// The item keeps its identifier and enters neither added nor deleted, so a replacement does not
// show in the sync counts and lists.
bool Store::replace(int32_t id, const std::string &text) {
  auto it = items.find(id);
  if (it == items.end()) return false;
  it->second = text;
  return true;
}

bool Store::remove(int32_t id) {
  if (items.erase(id) == 0) return false;
  // An item both added and removed since the last sync leaves no trace: only one that was there
  // before goes into deleted. Adding 5 and removing it leaves both sets without 5.
  if (added.erase(id) == 0) deleted.insert(id);
  return true;
}

std::string Store::idList() const {
  std::string out;
  for (const auto &[id, text] : items) out += std::to_string(id) + ",";
  return out;
}

namespace {

// Status, one line per item, then a line with a single dot: "0" with items "2" and "1,2," gives
// "0\n2\n1,2,\n.\n". Items are not escaped.
std::string lines(const std::string &status, const std::vector<std::string> &items = {}) {
  std::string out = status + "\n";
  for (const std::string &item : items) out += item + "\n";
  return out + ".\n";
}

std::string fail() {
  return lines("1");
}

std::string body(const std::string &status, const std::string &text) {
  return status + "\n" + text + "\n.\n";
}

// Has no closing dot line, so a reader must count the four items, each ended by CR CR LF.
std::string sms(const std::string &status, const std::array<std::string, 4> &items) {
  std::string out = status + "\n";
  for (const std::string &item : items) out += item + "\r\r\n";
  return out;
}

// The length goes first, so the bytes may hold line feeds or zeros. The prefix stands directly
// before the digits: "12" with prefix "0" gives "02\n12".
std::string counted(const std::string &bytes, const std::string &prefix = "") {
  return prefix + std::to_string(bytes.size()) + "\n" + bytes;
}

// strtol skips leading blanks, stops at the first other character and gives 0 when there are no
// digits. Identifiers are handed out from 1, so such text finds no item.
int32_t number(const std::string &text) {
  return static_cast<int32_t>(strtol(text.c_str(), nullptr, 10));
}

// "<id><text>": the identifier's digits, then the rest.
std::pair<int32_t, std::string> idAndText(const std::string &arguments) {
  // The digits are taken greedily, so the text must not begin with one: "12BEGIN:VCARD" gives 12
  // and "BEGIN:VCARD". Without digits the identifier is 0.
  size_t n = 0;
  while (n < arguments.size() && arguments[n] >= '0' && arguments[n] <= '9') ++n;
  return {number(arguments.substr(0, n)), arguments.substr(n)};
}

std::string countOf(const Phone &phone, size_t n) {
  return lines("0", {phone.lyingCount ? *phone.lyingCount : std::to_string(n)});
}

// Only the count can be falsified by lyingCount: the list still names the real identifiers. With
// none, it is an empty line.
std::string listOf(const Phone &phone, const std::vector<int32_t> &ids) {
  std::string list;
  for (int32_t id : ids) list += std::to_string(id) + ",";
  return lines("0", {phone.lyingCount ? *phone.lyingCount : std::to_string(ids.size()), list});
}

std::vector<int32_t> keys(const Store &store) {
  std::vector<int32_t> out;
  for (const auto &[id, text] : store.items) out.push_back(id);
  return out;
}

// A missing item keeps the same reply form, with status 5 and an empty text line. This name hides
// the POSIX read in the namespace, hence ::read in readBackupFile.
std::string read(const Store &store, const std::string &arguments) {
  auto it = store.items.find(number(arguments));
  if (it == store.items.end()) return body("5", "");
  return body("0", it->second);
}

// A refused add changes nothing, not even nextId. On success the one item of the reply is the new
// identifier.
std::string add(Phone &phone, Store &store, const std::string &text) {
  if (phone.storeFull || store.full()) return lines("7");
  return lines("0", {std::to_string(store.add(text))});
}

std::string replace(Store &store, const std::string &arguments) {
  auto [id, text] = idAndText(arguments);
  return lines(store.replace(id, text) ? "0" : "5");
}

std::string remove(Store &store, const std::string &arguments) {
  return lines(store.remove(number(arguments)) ? "0" : "5");
}

// The cards of a batch: each from "BEGIN:VCARD" to its "END:VCARD".
std::vector<std::string> cards(const std::string &text) {
  std::vector<std::string> out;
  const std::string begin = "BEGIN:VCARD", end = "END:VCARD";
  // The next search starts where the last card stopped, so text between cards is dropped.
  for (size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
    size_t stop = text.find(end, at);
    // A card without its end takes the rest of the text. The search then starts at the end of the
    // text, finds nothing and ends the loop.
    if (stop == std::string::npos)
      stop = text.size();
    else
      stop += end.size();
    out.push_back(text.substr(at, stop - at));
    at = stop;
  }
  return out;
}

// During an open restore the cards go into the staged copy.
std::string batch(Phone &phone, const std::string &text) {
  std::vector<std::string> list = cards(text);
  Store &contacts = phone.restore ? phone.restore->contacts : phone.contacts;
  // Tested for the whole batch before the first add, so either every card is stored or none: with
  // room for two more, a batch of three is refused.
  if (phone.storeFull || contacts.items.size() + list.size() > contacts.capacity)
    return lines("3 DB FULL");
  std::string ids;
  for (const std::string &card : list) ids += std::to_string(contacts.add(card)) + ",";
  return lines("0", {ids});
}

std::string batchDelete(Phone &phone, const std::string &arguments) {
  // Turns false at the first miss but does not stop the loop: remove() stands left of the && and
  // so still runs. "1,99,2," without an item 99 removes 1 and 2 and answers 5.
  bool all = true;
  size_t at = 0;
  for (size_t comma; (comma = arguments.find(',', at)) != std::string::npos; at = comma + 1)
    all = phone.contacts.remove(number(arguments.substr(at, comma - at))) && all;
  return lines(all ? "0" : "5");
}

std::string folderOf(const Phone &phone) {
  if (!phone.backupFolder.empty()) return phone.backupFolder;
  // An unset variable yields a null pointer, from which a std::string must not be built. The
  // folder is then the absolute path /data/_HalvornBnR_/BR. It is not created here.
  const char *root = getenv("HANDSET_ROOT");
  return std::string(root ? root : "") + "/data/_HalvornBnR_/BR";
}

bool writeAll(int fd, const std::string &bytes) {
  size_t at = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. A signal
  // before any byte was written just repeats the call.
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Written under a temporary name (which begins with a dot) and renamed, so
// the file stands whole or not at all.
bool writeBackupFile(const std::string &folder, const std::string &name, const std::string &bytes) {
  // Both names lie in the same folder, so the rename stays on one file system and replaces an
  // older backup in one step.
  std::string path = folder + "/" + name, temporary = folder + "/." + name + ".tmp";
  // O_TRUNC empties a temporary file left by an interrupted run, and O_NOFOLLOW makes the open
  // fail when the name is a symbolic link.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0660);
  if (fd < 0) return false;
  // The mode given to open is reduced by the umask; fchmod sets it exactly.
  bool ok = writeAll(fd, bytes) && fchmod(fd, 0660) == 0;
  // close comes first in the expression so that the descriptor is released even after a failed
  // write. Its own error also counts, as it can report a late write failure.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// A regular file of at most 1 GiB, never through a link.
std::optional<std::string> readBackupFile(const std::string &path) {
  // With O_NONBLOCK, opening a FIFO does not wait for a writer; the regular-file test below then
  // turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> out;
  // Tested on the open descriptor, not on the path, so the file examined is the very one that is
  // read.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (1 << 30)) {
    std::string bytes;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
    // 0 is the end of the file. After a read error n is -1 and the partial bytes are not returned.
    if (n == 0) out = std::move(bytes);
  }
  close(fd);
  return out;
}

// Number of entries, entry width, then kind and count on separate lines. Contacts with 3 items and
// memos with 1 give the items 2, 28, 1, 3, 8, 1 at the default width.
std::string backupReply(const Phone &phone,
                        const std::vector<std::pair<uint32_t, uint32_t>> &entries) {
  std::vector<std::string> items = {std::to_string(entries.size()),
                                    std::to_string(phone.backupWidth)};
  for (const auto &[kind, n] : entries) {
    items.push_back(std::to_string(kind));
    items.push_back(std::to_string(n));
  }
  return lines("0", items);
}

// flags is a mask of backup kinds: 9 writes contacts (1) and memos (8). Bits outside kBackupKinds
// are ignored. When a file fails the reply is status 1, but files already written in this call
// stay.
std::string backup(Phone &phone, uint32_t flags) {
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  std::string folder = folderOf(phone);
  for (uint32_t kind : kBackupKinds) {
    if (!(flags & kind)) continue;
    const Store &store = *backupStore(phone, kind);
    if (!writeBackupFile(folder, backupFileName(kind), encodeBackupFile(kind, store)))
      return fail();
    entries.emplace_back(kind, static_cast<uint32_t>(store.items.size()));
  }
  return backupReply(phone, entries);
}

// "<flags:8><entry:width>...": each backup kind named is staged from its
// file, all of them or none; entries of other kinds are answered as they came.
std::string restoreReady(Phone &phone, const std::string &arguments) {
  if (!phone.restore || arguments.size() < 8) return fail();
  // Stored before any entry is looked at, so the new flags remain even when a file is refused
  // below.
  phone.restoreFlags = static_cast<uint32_t>(number(arguments.substr(0, 8)));
  // Works on a copy of the staged stores, so a bad file in a later entry leaves the open restore
  // as it was before this call.
  Phone::Staged staged = *phone.restore;
  staged.entries.clear();
  // The step must not be 0, or the loop below would never end. With width 28 entries start at 8,
  // 36, 64; only the first 24 characters are needed, so the last entry may come without its
  // padding.
  size_t width = phone.backupWidth ? phone.backupWidth : 24;
  std::string folder = folderOf(phone);
  for (size_t at = 8; at + 24 <= arguments.size(); at += width) {
    std::string entry = arguments.substr(at, 24);
    // The kind is in characters 0 to 3 and the count in 6 and 7: "0001  03" gives kind 1, count 3.
    uint32_t kind = static_cast<uint32_t>(number(entry.substr(0, 4)));
    uint32_t count = static_cast<uint32_t>(number(entry.substr(6, 2)));
    if (Store *store = backupStore(staged, kind)) {
      std::optional<std::string> bytes = readBackupFile(folder + "/" + backupFileName(kind));
      std::optional<Store> read = bytes ? decodeBackupFile(kind, *bytes) : std::nullopt;
      if (!read) return fail();
      *store = std::move(*read);
      // For a stored kind the reply gives the number of items in the file, not the count in the
      // request.
      count = static_cast<uint32_t>(store->items.size());
    }
    staged.entries.emplace_back(kind, count);
  }
  phone.restore = std::move(staged);
  return backupReply(phone, phone.restore->entries);
}

// The staged copy in place of the stores, in one step.
std::string restoreFinish(Phone &phone) {
  if (!phone.restore) return fail();
  Phone::Staged staged = std::move(*phone.restore);
  // Moving from the optional leaves it engaged, so the reset is what closes the restore: a second
  // 174 answers status 1.
  phone.restore.reset();
  // Whole stores are replaced, with nextId and the sync sets, so changes made directly to these
  // four live stores since 176 are lost. SIM, accounts, tasks and messages are not touched.
  phone.contacts = std::move(staged.contacts);
  phone.groups = std::move(staged.groups);
  phone.events = std::move(staged.events);
  phone.memos = std::move(staged.memos);
  return backupReply(phone, staged.entries);
}

// Maps four consecutive codes to box indexes 0 to 3: 128 with first 126 gives 2, drafts. There is
// no range check, so only case labels of such a run may lead here.
int smsBox(uint32_t code, uint32_t first) {
  return static_cast<int>(code - first);
}

std::string readSms(const Phone &phone, int box, const std::string &arguments) {
  auto it = phone.sms[box].find(number(arguments));
  if (it == phone.sms[box].end()) return sms("5", {"", "", "", ""});
  const Sms &m = it->second;
  return sms("0", {m.body, m.number, m.address, m.time});
}

// This order differs from that of the SMS boxes, where sent is 0, so the result must not index
// phone.sms. An unknown name gives -1.
int mmsBox(const std::string &name) {
  const char *boxes[] = {"inbox", "sent", "drafts", "outbox"};
  for (int i = 0; i < 4; ++i)
    if (name == boxes[i]) return i;
  return -1;
}

std::string mmsWrite(Phone &phone, const Request &request) {
  // "<box><length>": the box's letters, then the length's digits.
  size_t n = 0;
  while (n < request.arguments.size() &&
         !(request.arguments[n] >= '0' && request.arguments[n] <= '9'))
    ++n;
  // For "inbox2048" this is "inbox". The digits are not used: the size comes from the raw block
  // itself.
  std::string box = request.arguments.substr(0, n);
  if (mmsBox(box) < 0 || phone.storeFull) return counted("", "");  // "0": nothing written
  int32_t id = phone.nextMms++;
  Mms &m = phone.mms[id];
  m.box = box;
  m.bytes = request.raw;
  m.header = {"Subject " + std::to_string(id),
              "+821000000000",
              "",
              "",
              "",
              "",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              "0",
              std::to_string(request.raw.size())};
  // The first message gives "01\n1": the prefix 0, the length of the identifier text, then the
  // identifier.
  return counted(std::to_string(id), "0");
}

std::string syncCount(const Phone &phone, const std::set<int32_t> &ids) {
  return countOf(phone, ids.size());
}

std::string syncList(const Phone &phone, const std::set<int32_t> &ids) {
  return listOf(phone, std::vector<int32_t>(ids.begin(), ids.end()));
}

}  // namespace

// Most replies begin with a status: 0 done, 5 no such item, 7 refused, 1 any other failure. An
// unknown code also gets 1.
std::string answer(Phone &phone, const Request &request) {
  const std::string &a = request.arguments;
  switch (request.code) {
    case 11: {
      std::vector<std::string> items;
      for (int32_t v : phone.simInfo) items.push_back(std::to_string(v));
      return lines("0", items);
    }
    case 12: {
      std::vector<std::string> items;
      for (int32_t v : phone.simCounts) items.push_back(std::to_string(v));
      return lines("0", items);
    }
    case 13: {
      std::vector<std::string> items;
      for (int32_t id : keys(phone.sim)) items.push_back(std::to_string(id));
      // The status line carries the number of items here instead of 0, as for command 32.
      return lines(std::to_string(items.size()), items);
    }
    case 14: {
      auto it = phone.sim.items.find(number(a));
      if (it == phone.sim.items.end()) return fail();
      // The literal ends right after \x01; a hex digit following inside it would become part of
      // the escape.
      return lines("0", {"SIM\x01" + std::to_string(it->first), "010", ""});
    }
    case 15:
      return add(phone, phone.sim, a);
    // replace() itself does not look at storeFull, so the SIM command tests it here.
    case 16: {
      if (phone.storeFull) return lines("7");
      return replace(phone.sim, a);
    }
    case 17:
      return remove(phone.sim, a);
    case 26: {
      int32_t index = number(a);
      // An index is unique over the four boxes, so the first hit ends the search.
      for (auto &box : phone.sms)
        if (box.erase(index)) return lines("0");
      return lines("5");
    }
    case 27: {
      phone.sentSmsRequests.push_back(a);
      int32_t index = phone.nextSms++;
      Sms m;
      m.body = a;  // the fields run together; the phone keeps them as sent
      phone.sms[0][index] = m;
      phone.lastSentSms = index;
      return lines("0");
    }
    case 28:
      return lines("0", {std::to_string(phone.lastSentSms)});
    case 31: {
      int box = mmsBox(a);
      size_t n = 0;
      for (const auto &[id, m] : phone.mms) n += mmsBox(m.box) == box;
      return lines("0", {std::to_string(n), "0"});
    }
    case 32: {
      std::vector<std::string> items;
      for (const auto &[id, m] : phone.mms)
        if (m.box == a) items.push_back(std::to_string(id));
      return lines(std::to_string(items.size()), items);
    }
    case 33: {
      auto it = phone.mms.find(number(a));
      // A missing message and an empty one look alike: both answer "0\n".
      return counted(it == phone.mms.end() ? "" : it->second.bytes);
    }
    case 34:
      return mmsWrite(phone, request);
    case 36:
      return lines(phone.mms.erase(number(a)) ? "0" : "5");
    case 37: {
      auto it = phone.mms.find(number(a));
      if (it == phone.mms.end()) return lines("5");
      it->second.box = "sent";
      return lines("0");
    }
    case 38: {
      auto it = phone.mms.find(number(a));
      if (it == phone.mms.end()) return fail();
      return lines("0",
                   std::vector<std::string>(it->second.header.begin(), it->second.header.end()));
    }
    case 39:
      return lines("0", {std::to_string(phone.mmsTransferStatus)});
    case 40:
      return add(phone, phone.contacts, a);
    case 41:
      return replace(phone.contacts, a);
    case 42:
      return remove(phone.contacts, a);
    case 43:
      if (!phone.calendarPresent) return lines("7");
      return add(phone, phone.events, a);
    case 44:
      return replace(phone.events, a);
    case 45:
      return remove(phone.events, a);
    case 48:
      return remove(phone.tasks, a);
    case 49:
      return add(phone, phone.memos, a);
    case 50:
      return replace(phone.memos, a);
    case 51:
      return remove(phone.memos, a);
    case 53:
      return lines("0", {phone.pcSuiteStatus});
    case 54:
      return lines("0", {std::to_string(phone.privacyLock)});
    case 55:
      return lines("0", {a == phone.password ? "1" : "0"});
    case 56:
      return lines("0", {std::to_string(phone.certKey)});
    case 57:
      return lines("0", {number(a) == phone.certKey ? "1" : "0"});
    case 58:
      return batch(phone, a);
    case 59:
      return batchDelete(phone, a);
    case 60:
      return add(phone, phone.groups, a);
    case 61:
      return replace(phone.groups, a);
    case 62:
      return remove(phone.groups, a);
    case 63:
      return lines("0", {phone.gmtOffset, phone.zone});
    case 70:
      return read(phone.contacts, a);
    case 71:
    case 73:
      return countOf(phone, phone.contacts.items.size());
    case 72:
    case 74:
      return listOf(phone, keys(phone.contacts));
    case 80:
      return read(phone.sim, a);
    case 82:
      return listOf(phone, keys(phone.sim));
    case 90:
      return read(phone.events, a);
    case 91:
      return countOf(phone, phone.events.items.size());
    case 92:
      return listOf(phone, keys(phone.events));
    case 93:
      return lines(phone.calendarPresent ? "0" : "7");
    case 100:
      return read(phone.memos, a);
    case 101:
      return listOf(phone, keys(phone.memos));
    case 102:
      return countOf(phone, phone.memos.items.size());
    case 110:
      return read(phone.tasks, a);
    case 120:
    case 121:
    case 122:
    case 123:
      return countOf(phone, phone.sms[smsBox(request.code, 120)].size());
    case 126:
    case 127:
    case 128:
    case 129: {
      std::vector<int32_t> ids;
      for (const auto &[id, m] : phone.sms[smsBox(request.code, 126)]) ids.push_back(id);
      return listOf(phone, ids);
    }
    case 131:
    case 132:
    case 133:
    case 134:
      return readSms(phone, smsBox(request.code, 131), a);
    case 140:
      return read(phone.accounts, a);
    case 141: {
      // The reply is one less than the number held, so the demonstration phone's single account
      // counts as 0. The test for n keeps the unsigned subtraction from wrapping.
      size_t n = phone.accounts.items.size();
      return countOf(phone, n ? n - 1 : 0);
    }
    case 150:
      return read(phone.groups, a);
    case 151:
    case 153:
      return countOf(phone, phone.groups.items.size());
    case 152:
    case 154:
      return listOf(phone, keys(phone.groups));
    case 170:
      return backup(phone, static_cast<uint32_t>(number(a)));
    case 171:
      return lines("0");
    case 173:
      return restoreReady(phone, a);
    case 174:
      return restoreFinish(phone);
    case 176:
      // The values follow the member order of Staged. The first four share one type, so a swapped
      // pair would still compile.
      phone.restore = Phone::Staged{phone.contacts, phone.groups, phone.events, phone.memos, {}};
      return lines("0");
    case 178: {
      // "<group:4><cards>", into the staged groups.
      if (!phone.restore || a.size() < 4) return fail();
      // Everything after the first four characters becomes one group item; it is not split into
      // cards as in command 58.
      Store &groups = phone.restore->groups;
      if (phone.storeFull || groups.full()) return lines("7");
      return lines("0", {std::to_string(groups.add(a.substr(4)))});
    }
    case 179:
      if (!phone.restore) return fail();
      phone.restoreFlags = static_cast<uint32_t>(number(a));
      // Only the items go; nextId stays. If contacts held 1 to 3 and nextId is 4, the next staged
      // card gets 4. Staged events and memos are kept.
      phone.restore->contacts.items.clear();
      phone.restore->groups.items.clear();
      return lines("0");
    case 401:
    case 402:
      phone.syncId[request.code - 400] = a.empty() ? "0" : a;
      return lines("0");
    case 400: {
      int32_t store = number(a);
      // Must come before the indexing, since the number is the client's and syncId has three
      // elements.
      if (store < 1 || store > 2) return fail();
      return lines("0", {phone.syncId[static_cast<size_t>(store)]});
    }
    case 403:
    case 404:
      // Starts a new sync period: the items stay, only the record of changes is emptied. Both
      // codes do this for contacts and groups together.
      phone.contacts.added.clear();
      phone.contacts.deleted.clear();
      phone.groups.added.clear();
      phone.groups.deleted.clear();
      return lines("0");
    case 413:
    case 414:
      phone.events.added.clear();
      phone.events.deleted.clear();
      return lines("0");
    case 405:
      return syncCount(phone, phone.contacts.added);
    case 406:
      return syncCount(phone, phone.contacts.deleted);
    case 407:
      return syncCount(phone, phone.groups.added);
    case 408:
      return syncCount(phone, phone.groups.deleted);
    case 409:
      return syncList(phone, phone.groups.added);
    case 410:
      return syncList(phone, phone.groups.deleted);
    case 411:
      return syncList(phone, phone.contacts.added);
    case 412:
      return syncList(phone, phone.contacts.deleted);
    case 415:
      return syncCount(phone, phone.events.added);
    case 416:
      return syncCount(phone, phone.events.deleted);
    case 417:
      return syncList(phone, phone.events.added);
    case 418:
      return syncList(phone, phone.events.deleted);
    default:
      return fail();
  }
}

void connectionEnded(Phone &phone) {
  phone.restore.reset();
}

std::string demoCard(int32_t n, size_t size) {
  char name[64];
  snprintf(name, sizeof name, "Contact %04d", static_cast<int>(n));
  std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + std::string(name) + ";;;;\r\nFN:" + name +
                     "\r\nTEL;CELL:+8210" + std::to_string(10000000 + n) + "\r\n";
  const std::string end = "END:VCARD";
  // "NOTE:" and CR LF take 7 bytes, so size - card - end - 7 fill characters give exactly size.
  // With 100 bytes of card and end and size 200, 93 are added. The test also keeps the subtraction
  // from wrapping; a smaller size gives the plain card.
  if (card.size() + end.size() + 8 < size) {
    std::string note = "NOTE:";
    note.append(size - card.size() - end.size() - 7, 'x');
    card += note + "\r\n";
  }
  return card + end;
}

void seedDemo(Phone &phone) {
  for (int32_t i = 1; i <= 3; ++i) phone.contacts.add(demoCard(i));
  phone.sim.add("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Sim;One;;;\r\nTEL:010\r\nEND:VCARD");
  phone.groups.add("BEGIN:VCARD\r\nVERSION:2.1\r\nGN:Family\r\nEND:VCARD");
  phone.accounts.add("BEGIN:VCARD\r\nVERSION:2.1\r\nX-ACCOUNT-N:Phone\r\nEND:VCARD");
  phone.events.add(
      "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Meeting\r\n"
      "DTSTART:20110306T140000\r\nDTEND:20110306T150000\r\nEND:VEVENT\r\nEND:VCALENDAR");
  phone.tasks.add(
      "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nSUMMARY:Call back\r\n"
      "STATUS:NEEDS ACTION\r\nEND:VTODO\r\nEND:VCALENDAR");
  phone.memos.add("BEGIN:VNOTE\r\nVERSION:1.1\r\nBODY:Shopping\r\nEND:VNOTE");
  Sms in;
  in.address = "+821012345678";
  in.body = "Hello\x01 see you at 5\x02ok";
  phone.sms[1][phone.nextSms++] = in;
  // add() recorded each seeded item as new; clearing that makes the demonstration phone start with
  // no changes to sync.
  for (Store *s : {&phone.contacts, &phone.sim, &phone.groups, &phone.accounts, &phone.events,
                   &phone.tasks, &phone.memos})
    s->added.clear();
}

}  // namespace phonedata
