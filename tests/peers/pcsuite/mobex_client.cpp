/*
 * Builds m-obex requests as OBEX headers, runs them through the session and turns each exchange
 * into a MobexReply. The service calls are thin wrappers that choose a Type and decide whether
 * their argument travels as Name, App-Params or body. They all go through get or put, which share
 * the header building and the reply reading. Listings repeat get and collect the item records of
 * the pages. The client keeps only a reference to the session, so the session must be connected
 * first and outlive it.
 */
#include "mobex_client.h"

namespace pcsuite {

using namespace obex_client;

// App-Params of 00 02 give 2. Two bytes span 0 to 65535, so -1 cannot be mistaken for a real
// status.
int MobexReply::status() const {
  if (appParams.size() != 2) return -1;
  return (appParams[0] << 8) | appParams[1];
}

Bytes u8(uint8_t v) {
  return {v};
}
Bytes u16(uint16_t v) {
  return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Bytes u32(uint32_t v) {
  return be32(v);
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Gives 0 when fewer than four bytes remain, the same as a stored zero, so callers that must tell
// them apart check the size first. The casts keep the shift by 24 out of signed int.
uint32_t readU32(const Bytes &b, size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// Appends to `items` and keeps the records read before a broken one. An id of 7, a length of 2 and
// "hi" move `at` from 0 to 8, then to 10. An empty body is valid and adds nothing.
bool parseItems(const Bytes &body, std::vector<MobexItem> *items) {
  size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < 8) return false;
    MobexItem item;
    item.id = readU32(body, at);
    uint32_t n = readU32(body, at + 4);
    at += 8;
    // Compared with the bytes left rather than as a sum, so a huge length cannot wrap.
    if (body.size() - at < n) return false;
    item.text.assign(body.begin() + static_cast<long>(at),
                     body.begin() + static_cast<long>(at + n));
    at += n;
    items->push_back(std::move(item));
  }
  return true;
}

namespace {
// An empty name or empty parameters leave their header out altogether.
std::vector<Header> headers(const std::string &type, const Bytes &appParams,
                            const std::string &name) {
  std::vector<Header> h = {textHeader(kType, type)};
  if (!name.empty()) h.push_back(bytesHeader(kName, unicodeName(name)));
  if (!appParams.empty()) h.push_back(bytesHeader(kAppParams, appParams));
  return h;
}

MobexReply reply(const Exchange &x) {
  MobexReply r;
  r.complete = x.complete;
  r.code = x.last.code;
  // The App-Params come in the first response of a GET, in the final one of a PUT.
  for (const Bytes &packet : x.responses) {
    Response p = parseResponse(packet);
    if (const Header *h = p.find(kAppParams)) {
      r.appParams = h->value;
      break;
    }
  }
  return r;
}
}  // namespace

MobexReply MobexClient::get(const std::string &type, const Bytes &appParams,
                            const std::string &name) {
  Exchange x = session_.get(headers(type, appParams, name));
  MobexReply r = reply(x);
  r.body = x.body;
  return r;
}

MobexReply MobexClient::put(const std::string &type, const Bytes &appParams, const Bytes &body,
                            const std::string &name) {
  std::vector<Header> h = headers(type, appParams, name);
  // Announces the size of the whole body ahead of its data.
  h.push_back(u32Header(kLength, static_cast<uint32_t>(body.size())));
  Exchange x = session_.put(h, body);
  MobexReply r = reply(x);
  // For a PUT the answer's body is read from the last response alone, while a GET uses the body of
  // the whole exchange.
  r.body = x.last.body();
  return r;
}

// Statuses 2, 2, 0 mean three pages fetched. A page that does not parse clears `parsed` for good
// but does not end the loop.
MobexListing MobexClient::list(const std::string &type,
                               const std::function<Bytes(uint16_t)> &params, size_t maxPages) {
  MobexListing listing;
  for (size_t page = 0; page < maxPages; ++page) {
    MobexReply r = get(type, params(static_cast<uint16_t>(page)));
    listing.statuses.push_back(r.status());
    // parseItems appends to one shared vector, so a page's own count is the growth since this
    // point.
    size_t before = listing.items.size();
    if (!parseItems(r.body, &listing.items)) listing.parsed = false;
    listing.pageItems.push_back(listing.items.size() - before);
    listing.pageBytes.push_back(r.body.size());
    if (!r.complete || r.status() != 2) break;
  }
  return listing;
}

MobexReply MobexClient::putFile(const std::string &name, const Bytes &data) {
  return put("m-obex/fs/file_write", {}, data, name);
}

MobexReply MobexClient::getFile(const std::string &name) {
  return get("m-obex/fs/file_read", {}, name);
}

MobexReply MobexClient::listFolder(const std::string &folder, bool folders) {
  return get(folders ? "m-obex/fs/folder_listing" : "m-obex/fs/file_listing", {}, folder);
}

MobexReply MobexClient::twoNames(const std::string &type, const std::string &source,
                                 const std::string &target) {
  std::string body = source + "," + target;
  return put(type, {}, Bytes(body.begin(), body.end()));
}

// Here the name goes as plain bytes in App-Params, not in the Name header that the file services
// use.
MobexReply MobexClient::profileRead(const std::string &name) {
  return get("m-obex/profile/read", Bytes(name.begin(), name.end()));
}

MobexReply MobexClient::privacyLock() {
  return get("m-obex/security/privacylock");
}

MobexReply MobexClient::certKey() {
  return get("m-obex/security/certkey");
}

MobexReply MobexClient::confirmCertKey(uint32_t key) {
  return put("m-obex/security/confirmcertkey", {}, u32(key));
}

MobexReply MobexClient::authPass(const std::string &password) {
  return put("m-obex/security/auth_pass", {}, Bytes(password.begin(), password.end()));
}

}  // namespace pcsuite
