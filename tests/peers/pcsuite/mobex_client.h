// m-obex requests as the PC suite sends them: an OBEX PUT or GET whose Type
// names the service, its parameters in App-Params, an optional Name; the
// status word read back from the reply's App-Params; listings fetched page
// by page until the status says the last page came.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "obex_session.h"

namespace pcsuite {

using obex_client::Bytes;

struct MobexReply {
  bool complete = false;  // the OBEX operation ended with a final response
  uint8_t code = 0;       // the last response code
  Bytes appParams;        // the reply's App-Params, as they came
  Bytes body;
  // The status word; -1 when the reply carried no App-Params of two bytes.
  int status() const;
};

struct MobexItem {
  uint32_t id = 0;
  std::string text;
};

struct MobexListing {
  std::vector<MobexItem> items;
  std::vector<int> statuses;      // one per page
  std::vector<size_t> pageItems;  // items of each page
  std::vector<size_t> pageBytes;  // body bytes of each page
  bool parsed = true;             // every page was whole item records
};

// Item records {u32 id, u32 n, n bytes} one after another.
bool parseItems(const Bytes &body, std::vector<MobexItem> *items);
Bytes u8(uint8_t v);
Bytes u16(uint16_t v);
Bytes u32(uint32_t v);
Bytes cat(std::initializer_list<Bytes> parts);
uint32_t readU32(const Bytes &b, size_t at);

class MobexClient {
 public:
  explicit MobexClient(obex_client::Session &session) : session_(session) {}
  MobexReply get(const std::string &type, const Bytes &appParams = {},
                 const std::string &name = "");
  MobexReply put(const std::string &type, const Bytes &appParams, const Bytes &body,
                 const std::string &name = "");
  // A PIM listing: the parameters for each page come from `params(loadCount)`
  // (0 for the first page, then 1, 2, ...); pages are fetched while the
  // status is 2, at most `maxPages`.
  MobexListing list(const std::string &type, const std::function<Bytes(uint16_t)> &params,
                    size_t maxPages = 10000);

  // The file services: an upload in one PUT, a read of a whole file, the
  // sub-folders or files of a folder (lines "name,size,111111000,time" and
  // the four bytes backslash r backslash n), a two-name operation (copy,
  // move, rename: "source,target"), a profile file read by its name.
  MobexReply putFile(const std::string &name, const Bytes &data);
  MobexReply getFile(const std::string &name);
  MobexReply listFolder(const std::string &folder, bool folders);
  MobexReply twoNames(const std::string &type, const std::string &source,
                      const std::string &target);
  MobexReply profileRead(const std::string &name);
  // The security services.
  MobexReply privacyLock();
  MobexReply certKey();
  MobexReply confirmCertKey(uint32_t key);
  MobexReply authPass(const std::string &password);

 private:
  obex_client::Session &session_;
};

}  // namespace pcsuite
