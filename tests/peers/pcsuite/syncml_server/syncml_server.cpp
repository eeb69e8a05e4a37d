// The server session: one phase per package of the exchange. The first
// answer takes the phone's credential and Alerts; the phone's package of
// changes is stored with server LUIDs; the server's package goes in Syncs
// under the phone's message limit, large items in chunks; the phone's Maps
// pair its LUIDs with the server's; the last answer holds only Statuses.
#include "syncml_server.h"

#include <stdio.h>
#include <time.h>

#include <algorithm>

#include "server_digest.h"

namespace syncml_server {

namespace {

// Plays the server in SyncML sessions kept in memory. zeroPacket resets the session state and must
// come before answer, which takes the phone's messages one at a time and picks its reply by
// phase_. The phone's changes go into the databases as they are read; queueServerChanges then
// turns the server's own into the out_ queues, and fillServerSync drains those over as many
// messages as the size limit needs. Sizes are estimated on the element tree before encoding, so a
// message can be cut without encoding it first.
std::string nowAnchor(int session) {
  time_t t = time(nullptr) + session;
  struct tm tm;
  gmtime_r(&t, &tm);
  char out[64];
  snprintf(out, sizeof out, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

Node locUri(const char *name, const std::string &uri) {
  return el(name, {el("LocURI", uri)});
}

// Empty or non-numeric text gives 0, so a missing element reads as code 0 and matches none of the
// codes tested for.
int toInt(const std::string &s) {
  return atoi(s.c_str());
}

}  // namespace

namespace {

// Bytes of a text token: an inline string (STR_I, the text, NUL) or opaque
// data (OPAQUE, the length as mb_u_int32, the bytes), whichever is longer.
// Item data goes to xml2wbxml as CDATA, each "]]>" in it starting a section
// of its own: one more token, with room for a code page switch.
size_t textSize(std::string_view text, bool itemData) {
  // Counts the bytes of the length at 7 bits apiece: 127 needs one, 128 needs two.
  size_t mb = 1;
  for (size_t v = text.size() >> 7; v; v >>= 7) ++mb;
  // For 200 bytes of text the length takes 2 bytes, more than the single NUL, so the size is 1 +
  // 200 + 2 = 203.
  size_t size = 1 + text.size() + (mb > 1 ? mb : 1);
  if (itemData)
    for (size_t at = text.find("]]>"); at != std::string_view::npos; at = text.find("]]>", at + 1))
      size += 1 + 5 + 2;
  return size;
}

// estimateSize of a Data element holding the text, without making it.
size_t dataSize(std::string_view text) {
  // Must agree with what estimateSize gives for the node dataNode makes: an empty Data is a bare
  // tag, 1 byte, and 400 bytes of text give 2 + 403 = 405.
  return text.empty() ? 1 : 2 + textSize(text, true);
}

Node dataNode(std::string_view text) {
  Node d;
  d.name = "Data";
  d.text.assign(text);
  return d;
}

// The WBXML document around the SyncML element: version, public identifier,
// charset and a string table that holds the public identifier's text.
constexpr size_t kEnvelope = 5 + sizeof "-//SYNCML//DTD SyncML 1.2//EN" - 1;

}  // namespace

// Recursive sum over the tree. A child is compared with its own parent's namespace, so nested
// elements of one namespace pay for the switch once, at the top. MsgID with the text "1" counts
// tag 1, token 3 and END 1, so 5; an empty Final counts 1.
size_t estimateSize(const Node &n, const std::string &parentNs) {
  size_t size = 1;                  // the tag
  if (n.ns != parentNs) size += 4;  // a code page switch there and back
  if (!n.text.empty()) size += textSize(n.text, n.name == "Data");
  for (const Node &k : n.kids) size += estimateSize(k, n.ns);
  if (!n.text.empty() || !n.kids.empty()) size += 1;  // END
  return size;
}

size_t estimateMessageSize(const Node &message) {
  return kEnvelope + estimateSize(message);
}

// Takes ownership of the codec, which must not be null: zeroPacket and answer call it without a
// check.
SyncmlServer::SyncmlServer(ServerOptions options, std::unique_ptr<ServerCodec> codec)
    : opt_(std::move(options)), codec_(std::move(codec)) {}

// Finds the database or creates it on first use. Creation order matters, since Alerts and Syncs go
// out in the order of dbs_. A URI outside the table keeps the default phoneUri and type.
ServerDatabase &SyncmlServer::database(const std::string &serverUri) {
  if (ServerDatabase *db = byServerUri(serverUri)) return *db;
  ServerDatabase db;
  db.serverUri = serverUri;
  static const struct {
    const char *server, *phone, *type;
  } kKnown[] = {{"./Contacts", "./Phonebook", "text/x-vcard"},
                {"./Schedule", "./Calendar", "text/x-vcalendar"},
                {"./Task", "./Task", "text/x-vcalendar"},
                {"./Memo", "./Note", "text/plain"}};
  for (const auto &k : kKnown)
    if (serverUri == k.server) db.phoneUri = k.phone, db.type = k.type;
  dbs_.push_back(db);
  return dbs_.back();
}

ServerDatabase *SyncmlServer::byServerUri(const std::string &uri) {
  for (ServerDatabase &db : dbs_)
    if (db.serverUri == uri) return &db;
  return nullptr;
}

ServerDatabase *SyncmlServer::byPhoneUri(const std::string &uri) {
  for (ServerDatabase &db : dbs_)
    if (db.phoneUri == uri) return &db;
  return nullptr;
}

// The new LUID has no phone pair yet, so a two-way session sends the item as an Add.
std::string SyncmlServer::addItem(const std::string &serverUri, const std::string &text) {
  ServerDatabase &db = database(serverUri);
  std::string luid = newServerLuid();
  db.items[luid] = text;
  db.changed.insert(luid);
  return luid;
}

// Works for an unknown LUID too, which creates the item. Whether it goes out as Replace or Add is
// decided when changes are queued, by whether the phone has a pair for it.
void SyncmlServer::replaceItem(const std::string &serverUri, const std::string &luid,
                               const std::string &text) {
  ServerDatabase &db = database(serverUri);
  db.items[luid] = text;
  db.changed.insert(luid);
}

// The phone knows the item by its own LUID, so that one is saved in deleted before the pair is
// dropped. An item without a pair leaves no trace, as there is nothing to delete on the phone.
void SyncmlServer::deleteItem(const std::string &serverUri, const std::string &luid) {
  ServerDatabase &db = database(serverUri);
  db.items.erase(luid);
  db.changed.erase(luid);
  auto mapped = db.phoneLuid.find(luid);
  if (mapped != db.phoneLuid.end()) {
    db.deleted.insert(mapped->second);
    db.phoneLuid.erase(mapped);
  }
}

// With longFields the MsgID is a fixed 40-digit number and msgId_ does not advance, so the next
// plain header continues the normal count. The RespURI is then 7 + 293 = 300 characters.
Node SyncmlServer::header(bool longFields) {
  Node h = el("SyncHdr",
              {el("VerDTD", "1.2"), el("VerProto", "SyncML/1.2"),
               el("SessionID", std::to_string(sessions_)),
               el("MsgID", longFields ? std::string(39, '9') + "7" : std::to_string(++msgId_)),
               locUri("Target", deviceId_), locUri("Source", "PC Suite")});
  if (longFields) h.add(el("RespURI", "OBEX://" + std::string(293, 'r')));
  return h;
}

// Empty target or source references are left out. Data has to stay the last child: answer inserts
// the Chal just before it.
Node SyncmlServer::status(const std::string &msgRef, const std::string &cmdRef,
                          const std::string &cmd, const std::string &target,
                          const std::string &source, int code) {
  Node s = el("Status",
              {el("CmdID", cmdId()), el("MsgRef", msgRef), el("CmdRef", cmdRef), el("Cmd", cmd)});
  if (!target.empty()) s.add(el("TargetRef", target));
  if (!source.empty()) s.add(el("SourceRef", source));
  s.add(el("Data", std::to_string(code)));
  return s;
}

// Starts a new session while the items, LUID pairs, pending changes and last anchors in dbs_ carry
// over. The session number goes up first because the header and the anchors use it.
Bytes SyncmlServer::zeroPacket() {
  ++sessions_;
  msgId_ = 0;
  cmdId_ = 0;
  phase_ = Phase::Init;
  authenticated_ = false;
  longFieldsSent_ = false;
  refused_ = 0;
  out_.clear();
  inbound_.clear();
  Node body = el("SyncBody");
  for (ServerDatabase &db : dbs_) {
    // A copy for this session, since the phone's Alert may turn it into a slow sync without
    // changing the configured code. Clearing phoneNext below matters as well: a non-empty one
    // marks a database the phone has alerted in this session.
    db.sessionCode = db.code;
    db.received.clear();
    db.phoneLast.clear();
    db.phoneNext.clear();
    body.add(
        el("Alert", {el("CmdID", cmdId()), el("Data", std::to_string(db.code)),
                     el("Item", {locUri("Target", db.phoneUri), locUri("Source", db.serverUri)})}));
  }
  body.add(el("Final"));
  Node msg = el("SyncML", {header(false), body});
  return codec_->encode(msg);
}

// The SyncHdr status code for the phone's credential; a challenge goes
// into *chal.
int SyncmlServer::checkCredential(const Node &hdr, Node *chal) {
  // Returns 200 when no login is needed, 212 when the credential matches and 401 with a challenge
  // otherwise. *chal is left untouched on success, and answer tells the cases apart by its empty
  // name.
  std::string type = hdr.textAt("Cred/Meta/Type"), data = hdr.textAt("Cred/Data");
  std::string expected = opt_.user + ":" + opt_.password;
  auto challenge = [&](const char *kind, bool nonce) {
    Node meta = el("Meta", {metinf("Type", kind), metinf("Format", "b64")});
    if (nonce) meta.add(metinf("NextNonce", opt_.nonce));
    *chal = el("Chal", {meta});
  };
  switch (opt_.auth) {
    case Auth::None:
      return 200;
    case Auth::Basic:
      if (type == "syncml:auth-basic" && unbase64(data) == expected) return 212;
      challenge("syncml:auth-basic", false);
      return 401;
    case Auth::Md5:
      // With refuseLogins at 1, the first MD5 credential gets 401 even if correct and the second
      // is compared. A message without an MD5 credential is challenged but not counted.
      if (type == "syncml:auth-md5" && refused_ >= opt_.refuseLogins &&
          data == md5Credential(opt_.user, opt_.password, unbase64(opt_.nonce)))
        return 212;
      if (type == "syncml:auth-md5") ++refused_;
      challenge("syncml:auth-md5", true);
      return 401;
  }
  return 500;
}

// Records the phone's Status. It also watches for an item being sent in chunks, which sits at the
// front of its queue with sent above 0: 213 lets the next chunk follow, while a code such as 424
// drops the item. Both references are compared because an Add carries the server's LUID as Source
// and a Replace the phone's as Target.
void SyncmlServer::takeStatus(const Node &s) {
  PhoneStatus st;
  st.cmd = s.textAt("Cmd");
  st.cmdRef = s.textAt("CmdRef");
  st.msgRef = s.textAt("MsgRef");
  st.targetRef = s.textAt("TargetRef");
  st.sourceRef = s.textAt("SourceRef");
  st.code = toInt(s.textAt("Data"));
  // A chunk the phone did not take ends that item: the rest is not sent.
  if (st.cmd == "Add" || st.cmd == "Replace")
    for (auto &[uri, q] : out_)
      if (!q.empty() && q.front().sent > 0 && st.code != 213 &&
          (st.sourceRef == q.front().luid || st.targetRef == q.front().luid))
        q.pop_front();
  statuses_.push_back(std::move(st));
}

// Stores the pairs that later turn an Add into a Replace and let a Delete name the phone's item. A
// pair for an item the server no longer holds is skipped, yet the Map is still answered with 200.
void SyncmlServer::takeMap(const Node &map, const std::string &msgRef, Node &out) {
  ServerDatabase *db = byServerUri(map.textAt("Target/LocURI"));
  for (const Node *item : map.all("MapItem")) {
    std::string server = item->textAt("Target/LocURI"), phone = item->textAt("Source/LocURI");
    if (db && db->items.count(server)) db->phoneLuid[server] = phone;
  }
  out.add(status(msgRef, map.textAt("CmdID"), "Map", map.textAt("Target/LocURI"),
                 map.textAt("Source/LocURI"), db ? 200 : 404));
}

// The phone's changes of one database: stored with server LUIDs, each
// answered; chunks gather until the last one.
void SyncmlServer::answerSync(const Node &sync, const std::string &msgRef, Node &out) {
  ServerDatabase *db = byServerUri(sync.textAt("Target/LocURI"));
  out.add(status(msgRef, sync.textAt("CmdID"), "Sync", sync.textAt("Target/LocURI"),
                 sync.textAt("Source/LocURI"), db ? 200 : 404));
  if (!db) return;
  // A refresh from the phone replaces the server's whole content, so the old items go before the
  // first one is stored. Once received has an entry, later Syncs of the session add to the new
  // content instead of wiping it.
  if (db->sessionCode == kRefreshFromClient && db->received.empty() && phase_ == Phase::PhoneSync &&
      !db->items.empty()) {
    db->items.clear();
    db->phoneLuid.clear();
  }
  // Reverse lookup by walking the pairs, as the map is keyed by server LUID; "" when the phone's
  // LUID has none.
  auto serverOf = [&](const std::string &phone) -> std::string {
    for (const auto &[server, p] : db->phoneLuid)
      if (p == phone) return server;
    return "";
  };
  for (const Node &cmd : sync.kids) {
    if (cmd.name != "Add" && cmd.name != "Replace" && cmd.name != "Delete") continue;
    for (const Node *item : cmd.all("Item")) {
      std::string phone = item->textAt("Source/LocURI");
      int code = 200;
      if (cmd.name == "Delete") {
        std::string server = serverOf(phone);
        code = server.empty() ? 211 : 200;
        if (!server.empty()) db->items.erase(server), db->phoneLuid.erase(server);
      } else {
        // Chunks collect under the phone's LUID, and the entry lives on across messages until a
        // part without MoreData arrives.
        Inbound &in = inbound_[phone];
        std::string size = cmd.textAt("Meta/Size");
        if (size.empty()) size = item->textAt("Meta/Size");
        // The size counts while nothing has been gathered, so it comes from the first chunk.
        if (!size.empty() && in.data.empty()) in.size = atol(size.c_str());
        in.data += item->textAt("Data");
        if (item->child("MoreData")) {
          code = 213;
        } else {
          // Copied out first because the erase destroys what `in` refers to. Erasing before the
          // size check means a resend after 424 starts from empty data. With a Size of 3000,
          // chunks of 2000 and 1000 bytes are answered 213 and then accepted; a total of 2999
          // gives 424.
          std::string data = in.data;
          long declared = in.size;
          inbound_.erase(phone);
          if (declared >= 0 && static_cast<size_t>(declared) != data.size()) {
            code = 424;
          } else {
            std::string server = serverOf(phone);
            if (server.empty() && db->sessionCode == kSlow) {
              // A slow sync pairs the phone's item with an equal one the server holds.
              for (const auto &[luid, text] : db->items)
                if (text == data && !db->phoneLuid.count(luid)) server = luid;
            }
            // Decided before a new LUID is made, since an empty one is what marks the item as new.
            code = cmd.name == "Add" || server.empty() ? 201 : 200;
            if (server.empty()) server = newServerLuid();
            db->items[server] = data;
            db->phoneLuid[server] = phone;
            // Keeps queueServerChanges from sending the phone its own item back.
            db->received.push_back(server);
          }
        }
      }
      out.add(status(msgRef, cmd.textAt("CmdID"), cmd.name, "", phone, code));
    }
  }
}

// Handles the commands in message order. The phone's Statuses get no answer, and elements not
// listed here, such as Final, are passed over.
void SyncmlServer::answerCommands(const Node &body, const std::string &msgRef, Node &out) {
  for (const Node &cmd : body.kids) {
    if (cmd.name == "Status") {
      takeStatus(cmd);
    } else if (cmd.name == "Put" || cmd.name == "Results") {
      out.add(status(msgRef, cmd.textAt("CmdID"), cmd.name, "", "./devinf12", 200));
    } else if (cmd.name == "Alert") {
      std::string code = cmd.textAt("Data");
      const Node *item = cmd.child("Item");
      ServerDatabase *db = item ? byServerUri(item->textAt("Target/LocURI")) : nullptr;
      int alertCode = toInt(code);
      // Sync alerts run from 200 to 210 and must name a known database. Other alerts are answered
      // here: 222 and 223 with 200, the rest with 404.
      if (!db || alertCode < 200 || alertCode > 210) {
        if (alertCode == 222 || alertCode == 223)
          out.add(status(msgRef, cmd.textAt("CmdID"), "Alert", "", "", 200));
        else
          out.add(status(msgRef, cmd.textAt("CmdID"), "Alert", "", "", 404));
        continue;
      }
      // A non-empty Next anchor makes the later steps treat this database as part of the session.
      db->phoneLast = item->textAt("Meta/Anchor/Last");
      db->phoneNext = item->textAt("Meta/Anchor/Next");
      // The phone asks for a slow sync when it lost its anchors.
      if (toInt(code) == kSlow && db->sessionCode == kTwoWay) db->sessionCode = kSlow;
      Node s = status(msgRef, cmd.textAt("CmdID"), "Alert", db->serverUri, db->phoneUri, 200);
      s.add(el("Item", {el("Data", {el("Anchor", {metinf("Next", db->phoneNext)})})}));
      // Follows Status, Item, Data to the Anchor, so the Item must be the last child added. The
      // Anchor was built without a namespace, and estimateSize counts page switches by it.
      s.kids.back().kids.back().kids.back().ns = "syncml:metinf";
      out.add(std::move(s));
    } else if (cmd.name == "Sync") {
      answerSync(cmd, msgRef, out);
    } else if (cmd.name == "Map") {
      takeMap(cmd, msgRef, out);
    } else if (cmd.name == "Get") {
      out.add(status(msgRef, cmd.textAt("CmdID"), "Get", "", "", 404));
    }
  }
}

// The server's changes of this session, database by database.
void SyncmlServer::queueServerChanges() {
  // Runs once the phone's last package of changes is in, because received has to be complete to
  // leave out what came from the phone.
  out_.clear();
  for (ServerDatabase &db : dbs_) {
    std::deque<Outgoing> &q = out_[db.serverUri];
    std::set<std::string> received(db.received.begin(), db.received.end());
    switch (db.sessionCode) {
      case kSlow:
      case kRefreshFromServer:
        for (const auto &[luid, text] : db.items)
          if (!received.count(luid)) q.push_back({"Add", luid, text});
        break;
      case kTwoWay:
      case kOneWayFromServer: {
        std::deque<Outgoing> deletes;
        // These are the phone's LUIDs already, as deleteItem stored them.
        for (const std::string &phone : db.deleted) deletes.push_back({"Delete", phone, ""});
        if (!opt_.replacesBeforeDeletes) q = deletes;
        for (const std::string &luid : db.changed) {
          // The phone's version has overwritten the server's change if the item was received, and
          // an item the phone deleted is no longer in items.
          if (received.count(luid) || !db.items.count(luid)) continue;
          auto mapped = db.phoneLuid.find(luid);
          if (mapped == db.phoneLuid.end())
            q.push_back({"Add", luid, db.items[luid]});
          else
            q.push_back({"Replace", mapped->second, db.items[luid]});
        }
        if (opt_.replacesBeforeDeletes) q.insert(q.end(), deletes.begin(), deletes.end());
        break;
      }
      default:
        break;
    }
    // Both sets are spent here in whatever mode the session runs; from now on out_ holds the work.
    db.changed.clear();
    db.deleted.clear();
  }
}

// Fills the reply's body with the server's Syncs while the message, with
// its Final, stays within `limit` bytes; true when every change went out.
bool SyncmlServer::fillServerSync(Node &reply, size_t limit) {
  // Points into the reply, so the Syncs land after the Statuses already there, and the size below
  // starts from those. A false result leaves the remaining changes in out_ for the next call.
  Node &body = reply.kids[1];
  size_t used = estimateMessageSize(reply) + estimateSize(el("Final"));
  for (ServerDatabase &db : dbs_) {
    std::deque<Outgoing> &q = out_[db.serverUri];
    if (db.sessionCode == kRefreshFromClient || db.sessionCode == kOneWayFromClient) continue;
    // An alerted database still gets a Sync with no commands when it has nothing to send.
    if (q.empty() && db.phoneNext.empty()) continue;
    Node sync = el("Sync", {el("CmdID", cmdId()), locUri("Target", db.phoneUri),
                            locUri("Source", db.serverUri)});
    sync.add(el("NumberOfChanges", std::to_string(q.size())));
    used += estimateSize(sync);
    while (!q.empty()) {
      Outgoing &o = q.front();
      // The oversized CmdID and Type go on one command per session, the first one built.
      bool longFields = opt_.longFields && !longFieldsSent_;
      longFieldsSent_ = longFieldsSent_ || opt_.longFields;
      Node cmd = sized(o.cmd, 3);
      cmd.add(el("CmdID", longFields ? std::string(29, '8') + "1" : cmdId()));
      Node meta = sized("Meta", 2);
      meta.add(metinf("Type", longFields ? std::string(100, 't') : db.type));
      Node item = sized("Item", 3);
      // An Add is named by the server's LUID, as the phone has none yet; Replace and Delete carry
      // the phone's LUID in o.luid.
      item.add(locUri(o.cmd == "Add" ? "Source" : "Target", o.luid));
      bool chunked = false;
      if (o.cmd != "Delete") {
        // A view of what is still unsent in the queue entry, so it is valid until the pop below.
        std::string_view rest = std::string_view(o.data).substr(o.sent);
        size_t fixed = estimateSize(cmd) + estimateSize(meta) + estimateSize(item);
        // Without chunkBytes the message limit itself is the cap, so an item is split just for
        // lack of room.
        const size_t chunkCap = opt_.chunkBytes ? opt_.chunkBytes : limit;
        if (used + fixed + dataSize(rest) > limit || rest.size() > chunkCap) {
          // Too big for what is left: a chunk when it cannot fit a message
          // of its own, else the next message.
          if (o.sent == 0 && o.data.size() <= chunkCap && o.data.size() + fixed + 600 < limit)
            break;
          if (o.sent == 0 && !opt_.chunkWithoutSize)
            meta.add(metinf(
                "Size", std::to_string(static_cast<long>(o.data.size()) + opt_.chunkSizeDelta)));
          // Measured again because Meta may have gained a Size and the Item will gain a MoreData.
          fixed = estimateSize(cmd) + estimateSize(meta) + estimateSize(item) +
                  estimateSize(el("MoreData"));
          // With a limit of 10000, 1200 used and 100 fixed, left is 8700 and take starts at 8692.
          // Its Data element counts 8697 and fits. The loop below shortens the chunk when "]]>"
          // sequences in it add to that size.
          size_t left = limit > used + fixed ? limit - used - fixed : 0;
          // The Data element around the chunk: its tag, token and end.
          size_t take = left > 8 ? left - 8 : 0;
          take = std::min(take, rest.size());
          while (take > 0 && dataSize(rest.substr(0, take)) > left) --take;
          take = std::min(take, chunkCap);
          // Less than 256 bytes is not worth a chunk, so the item waits for the next message.
          if (take < 256) break;
          item.add(dataNode(rest.substr(0, take)));
          item.add(el("MoreData"));
          // The item stays at the front of the queue: the next call resumes at this offset, and
          // takeStatus finds it there if the phone refuses the chunk.
          o.sent += take;
          chunked = true;
        } else {
          if (o.sent > 0 && opt_.lastChunkOtherSource)
            item.kids[0] = locUri("Source", o.luid + "9");
          item.add(dataNode(rest));
        }
      }
      // Meta is added after the chunk branch because that may still put a Size in it. A Delete
      // goes without one.
      if (o.cmd != "Delete") cmd.add(std::move(meta));
      cmd.add(std::move(item));
      size_t cmdSize = estimateSize(cmd);
      // A command that does not fit is dropped here and built again for the next message, as its
      // queue entry has not been popped. Chunks were cut to fit above.
      if (!chunked && used + cmdSize > limit) break;
      used += cmdSize;
      sync.add(std::move(cmd));
      // A chunk closes the message, so the phone can answer it before the rest follows.
      if (chunked) {
        body.add(std::move(sync));
        return false;
      }
      q.pop_front();
    }
    body.add(std::move(sync));
    if (!q.empty()) return false;
  }
  return true;
}

// Takes one phone message and builds the reply. On a message that cannot be read it sets error_
// and returns an empty Reply, leaving the phase as it was.
SyncmlServer::Reply SyncmlServer::answer(const Bytes &phoneMessage) {
  Reply r;
  Node decoded;
  if (!codec_->decode(phoneMessage, &decoded) || !decoded.child("SyncHdr") ||
      !decoded.child("SyncBody")) {
    error_ = "the phone's message could not be read";
    return r;
  }
  phone_.push_back(std::move(decoded));
  // These references point into phone_, so nothing may be appended to it while they are in use.
  const Node &msg = phone_.back();
  const Node &hdr = *msg.child("SyncHdr");
  const Node &body = *msg.child("SyncBody");
  std::string msgRef = hdr.textAt("MsgID");
  // Taken before the Status and the header are built, as both write deviceId_.
  if (!hdr.textAt("Source/LocURI").empty()) deviceId_ = hdr.textAt("Source/LocURI");
  std::string max = hdr.textAt("Meta/MaxMsgSize");
  // Kept for the session's later messages, which may not repeat it. maxMessage in the options
  // overrides it.
  if (!max.empty()) phoneMax_ = static_cast<size_t>(atol(max.c_str()));
  size_t limit = opt_.maxMessage ? opt_.maxMessage : phoneMax_;
  bool final = body.child("Final") != nullptr;
  bool longFields = opt_.longFields && phase_ == Phase::Init;

  Node out = el("SyncBody");
  cmdId_ = 0;
  int hdrCode = 200;
  Node chal;
  // Checked until one message passes; after that the header is answered with 200.
  if (!authenticated_) hdrCode = checkCredential(hdr, &chal);
  headerCodes_.push_back(hdrCode);
  Node hs = status(msgRef, "0", "SyncHdr", hdr.textAt("Target/LocURI"), deviceId_, hdrCode);
  // Replaces the real challenge, even for an accepted login. The 90-byte nonce becomes 120 base64
  // characters.
  if (longFields) {
    chal = el("Chal", {el("Meta", {metinf("Type", "syncml:auth-md5"), metinf("Format", "b64"),
                                   metinf("NextNonce", base64(std::string(90, 'N')))})});
  }
  if (!chal.name.empty()) hs.kids.insert(hs.kids.end() - 1, chal);
  out.add(std::move(hs));
  // The reply holds a copy of out, so everything added from here on must go through rbody.
  Node reply = el("SyncML", {header(longFields), out});
  Node &rbody = reply.kids[1];
  // None of the refused message's commands are handled and the phase stays, so the phone has to
  // send them again with its new login.
  if (hdrCode == 401) {
    rbody.add(el("Final"));
    // A second refusal, or a basic one, ends the session on the phone.
    r.expectAnswer = opt_.auth == Auth::Md5 && hdr.textAt("Cred/Meta/Type") != "syncml:auth-md5";
    r.message = codec_->encode(reply);
    sent_.push_back(std::move(reply));
    return r;
  }
  authenticated_ = true;
  // Comes before the phase step, which relies on the anchors, received items and refused chunks
  // this records.
  answerCommands(body, msgRef, rbody);

  switch (phase_) {
    case Phase::Init: {
      size_t alerted = 0;
      for (ServerDatabase &db : dbs_) {
        if (db.phoneNext.empty()) continue;
        ++alerted;
        // A database without a completed session gives an all-zero Last anchor.
        Node meta = el(
            "Meta", {el("Anchor", {metinf("Last", db.last.empty() ? "00000000T000000Z" : db.last),
                                   metinf("Next", nowAnchor(sessions_))})});
        meta.kids[0].ns = "syncml:metinf";
        rbody.add(el("Alert", {el("CmdID", cmdId()), el("Data", std::to_string(db.sessionCode)),
                               el("Item", {locUri("Target", db.phoneUri),
                                           locUri("Source", db.serverUri), meta})}));
      }
      if (opt_.getDevInf) {
        rbody.add(el("Get", {el("CmdID", cmdId()),
                             el("Meta", {metinf("Type", "application/vnd.syncml-devinf+wbxml")}),
                             el("Item", {locUri("Target", "./devinf12")})}));
      }
      // Adds two unusual commands: a Get whose Item has Data instead of a Target, and a Status
      // without a Data code.
      if (longFields) {
        rbody.add(el("Get", {el("CmdID", cmdId()),
                             el("Meta", {metinf("Type", "application/vnd.syncml-devinf+wbxml")}),
                             el("Item", {el("Data", "x")})}));
        rbody.add(el("Status", {el("CmdID", cmdId()), el("MsgRef", msgRef), el("CmdRef", "1"),
                                el("Cmd", "Put")}));
      }
      rbody.add(el("Final"));
      phase_ = Phase::PhoneSync;
      // A phone that alerted no database has nothing more to say, unless
      // asked for something.
      r.expectAnswer = alerted > 0 || opt_.getDevInf || longFields;
      break;
    }
    case Phase::PhoneSync:
      // The phone's changes may span several messages; until its Final arrives they are just
      // stored and answered.
      if (final) {
        queueServerChanges();
        bool all = fillServerSync(reply, limit);
        phase_ = all ? Phase::Mapping : Phase::ServerSync;
        if (all) rbody.add(el("Final"));
      } else {
        rbody.add(el("Final"));
      }
      r.expectAnswer = true;
      break;
    // The phone's answer to a full message calls for the next part, and Final goes out with the
    // last one.
    case Phase::ServerSync: {
      bool all = fillServerSync(reply, limit);
      if (all) {
        phase_ = Phase::Mapping;
        rbody.add(el("Final"));
      }
      r.expectAnswer = true;
      break;
    }
    case Phase::Mapping:
    case Phase::Done:
      rbody.add(el("Final"));
      r.expectAnswer = false;
      break;
    case Phase::Idle:
      error_ = "a phone message outside a session";
      return r;
  }
  // Counts the messages in phone_, which zeroPacket does not clear, so the number runs on across
  // sessions.
  if (opt_.headerOnlyAnswerTo > 0 &&
      phone_.size() == static_cast<size_t>(opt_.headerOnlyAnswerTo)) {
    rbody.kids.clear();
    rbody.add(el("Final"));
    r.expectAnswer = false;
  }
  // Only Statuses and Final: the phone answers nothing more.
  bool onlyStatuses = true;
  for (const Node &k : rbody.kids)
    onlyStatuses = onlyStatuses && (k.name == "Status" || k.name == "Final");
  // Waiting for the phone's changes is the exception: a reply of plain Statuses still leaves the
  // phone its own package to send.
  if (onlyStatuses && phase_ != Phase::PhoneSync) r.expectAnswer = false;
  if (!r.expectAnswer) {
    phase_ = Phase::Done;
    // Saved at the end so that a broken session does not move the anchor. The session number is
    // added as seconds, so sessions ending in the same second get different anchors.
    for (ServerDatabase &db : dbs_)
      if (!db.phoneNext.empty()) db.last = nowAnchor(sessions_);
  }
  // Encoded before the tree is moved into sent_.
  r.message = codec_->encode(reply);
  sent_.push_back(std::move(reply));
  // A server never sends more than the phone said it takes.
  if (r.message.size() > limit) {
    // This checks the encoded bytes, whereas the Syncs were cut by estimate. The message is
    // withheld, but the phase and queues have already moved on.
    error_ = "a server message of " + std::to_string(r.message.size()) +
             " bytes, over the limit of " + std::to_string(limit);
    r.message.clear();
  }
  return r;
}

}  // namespace syncml_server
