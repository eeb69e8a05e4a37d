// The relay loop; the server's messages are read only for the RespURI and
// the end rule.
#include "syncml_relay.h"

#include "http_post.h"
#include "syncml_obex_session.h"

namespace pcsuite {

namespace {

// Where the next phone message goes. The server writes its RespURI from the
// phone's target ("OBEX://:80?sessionid=..."): its query goes on the base
// URL. Without a RespURI the last one holds, unless the server refused the
// message: its session is gone and the retry starts one at the base URL.
std::string responseUrl(const std::string &base, const std::string &last, const std::string &resp,
                        int hdrCode) {
  if (resp.empty()) return hdrCode == 401 || hdrCode == 407 ? base : last;
  if (resp.compare(0, 7, "http://") == 0) return resp;
  size_t query = resp.find('?');
  if (query == std::string::npos) return base;
  return base.substr(0, base.find('?')) + resp.substr(query);
}

}  // namespace

RelayRun relaySyncml(
    obex_client::Session &session, const std::string &url, const obex_client::Bytes &zeroPacket,
    syncml_server::ServerCodec &codec, int timeoutMs,
    const std::function<void(const obex_client::Bytes &, const obex_client::Bytes &)> &seen) {
  RelayRun run;
  if (!putServerMessage(session, zeroPacket, true)) {
    run.error = "the zero packet was not taken";
    return run;
  }
  std::string target = url;
  for (;;) {
    obex_client::Bytes phone = getPhoneMessage(session);
    if (phone.empty()) {
      run.error = "no phone message";
      return run;
    }
    HttpReply reply = httpPost(target, "application/vnd.syncml+wbxml", phone, timeoutMs);
    ++run.exchanges;
    if (seen) seen(phone, reply.body);
    if (reply.status != 200 || reply.body.empty()) {
      run.error = "the server answered HTTP " + std::to_string(reply.status);
      return run;
    }
    syncml_server::Node msg;
    if (!codec.decode(reply.body, &msg) || !msg.child("SyncBody")) {
      run.error = "the server's message could not be read";
      return run;
    }
    if (!putServerMessage(session, reply.body, false)) {
      run.error = "the server's message was not taken";
      return run;
    }
    const syncml_server::Node &body = *msg.child("SyncBody");
    int hdrCode = 0;
    bool onlyStatuses = true;
    for (const syncml_server::Node &k : body.kids) {
      if (k.name == "Status" && k.textAt("Cmd") == "SyncHdr")
        hdrCode = atoi(k.textAt("Data").c_str());
      onlyStatuses = onlyStatuses && (k.name == "Status" || k.name == "Final");
    }
    run.headerCodes.push_back(hdrCode);
    target = responseUrl(url, target, msg.textAt("SyncHdr/RespURI"), hdrCode);
    if (body.child("Final") && onlyStatuses && (hdrCode == 200 || hdrCode == 212)) {
      run.completed = true;
      return run;
    }
    // A refusal of anything but the phone's first message ends the phone's
    // session: it sends nothing more.
    syncml_server::Node sent;
    if ((hdrCode == 401 || hdrCode == 407) && codec.decode(phone, &sent) &&
        sent.textAt("SyncHdr/MsgID") != "1") {
      run.error = "the server refused the phone's credential";
      return run;
    }
  }
}

}  // namespace pcsuite
