// The in-memory phone behind the stand-in phone-data provider: its stores
// and the answer to every numbered command, in the provider's reply forms.
#pragma once

#include <stdint.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace phonedata {

// An item store with the changes made since the last sync.
struct Store {
  std::map<int32_t, std::string> items;
  int32_t nextId = 1;
  size_t capacity = 100000;
  std::set<int32_t> added;  // since the sync state was last initialised
  std::set<int32_t> deleted;

  int32_t add(const std::string &text);
  bool replace(int32_t id, const std::string &text);
  bool remove(int32_t id);
  bool full() const { return items.size() >= capacity; }
  std::string idList() const;  // "1,2,3,"
};

// One message; indexes are below 500 and unique over the four boxes.
struct Sms {
  std::string address;              // escaped as the provider keeps it
  std::string body;                 // escaped
  std::string number = "1";         // the reply's second item, passed through
  std::string time = "1299420309";  // seconds, as a decimal integer
};

struct Mms {
  std::string box;
  std::string bytes;
  std::array<std::string, 18> header;
};

// SMS boxes in the order of their commands: sent, inbox, drafts, outbox.
constexpr int kSmsBoxes = 4;

struct Phone {
  Store contacts, sim, groups, accounts, events, tasks, memos;
  std::array<std::map<int32_t, Sms>, kSmsBoxes> sms;
  int32_t nextSms = 1;
  int32_t lastSentSms = 0;
  std::map<int32_t, Mms> mms;
  int32_t nextMms = 1;
  int32_t mmsTransferStatus = 0;
  std::vector<std::string> sentSmsRequests;  // arguments of command 27 as received

  bool calendarPresent = true;
  uint16_t privacyLock = 0x0003;
  std::string password = "0000";
  int32_t certKey = 12345678;
  std::string gmtOffset = "9.0";
  std::string zone = "GMT+09:00";
  std::string pcSuiteStatus = "PCSUITE READY";
  std::array<int32_t, 8> simInfo = {1, 250, 40, 20, 20, 4, 10, 0};
  std::array<int32_t, 10> simCounts = {250, 0, 250, 0, 40, 0, 20, 0, 10, 0};
  std::array<std::string, 3> syncId = {"0", "0", "0"};  // by store 1, 2

  // Backup and restore. The backup (170) writes one file per kind into the
  // backup folder (empty: "$HANDSET_ROOT/data/_HalvornBnR_/BR"). A restore is
  // one transaction: restore start (176) opens a staged copy of the stores,
  // the steps change only that copy, and restore finish (174) puts it in
  // place in one step. The end of the connection, or a new 176, drops it.
  std::string backupFolder;
  // The entry text width the backup announces and the restore request is
  // read with: room for counts of up to six digits.
  uint32_t backupWidth = 28;
  struct Staged {
    Store contacts, groups, events, memos;
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // kind, count staged by 173
  };
  std::optional<Staged> restore;
  uint32_t restoreFlags = 0;

  // Faults that change answers: adds answer "7" (a batch "3").
  bool storeFull = false;
  // Replaces the count that count and list commands give.
  std::optional<std::string> lyingCount;
};

// One request: code and the text after it (without CR LF LF), and the raw
// block of an MMS write.
struct Request {
  uint32_t code = 0;
  std::string arguments;
  std::string raw;
};

// The answer to one request, in the reply form of its code.
std::string answer(Phone &phone, const Request &request);
// The connection the requests came over has ended: an open restore is dropped.
void connectionEnded(Phone &phone);

// A card's vCard text for a demonstration phone.
std::string demoCard(int32_t n, size_t size = 0);
void seedDemo(Phone &phone);

}  // namespace phonedata
