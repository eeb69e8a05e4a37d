// The PC suite's SyncML DS server side: it alerts the phone with the zero
// packet, answers each of the phone's messages as a server session per
// database would (anchors, credentials, the items both ways with server
// LUIDs and the phone's LUIDs from its Maps, large objects in chunks), and
// can be told to misbehave in the ways tests need.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server_codec.h"
#include "xml_tree.h"

namespace syncml_server {

// Alert codes of the zero packet and the server's Alerts.
enum SyncCode {
  kTwoWay = 200,
  kSlow = 201,
  kOneWayFromClient = 202,
  kRefreshFromClient = 203,
  kOneWayFromServer = 204,
  kRefreshFromServer = 205,
};

enum class Auth { None, Basic, Md5 };

// One database as the server keeps it across sessions.
struct ServerDatabase {
  std::string serverUri = "./Contacts";  // the profile's remote URI
  std::string phoneUri = "./Phonebook";  // the phone's local URI
  std::string type = "text/x-vcard";
  int code = kSlow;                              // what the zero packet asks for
  std::map<std::string, std::string> items;      // server LUID -> item text
  std::map<std::string, std::string> phoneLuid;  // server LUID -> the phone's LUID
  std::set<std::string> changed;                 // added or replaced since the last session
  std::set<std::string> deleted;                 // phone LUIDs deleted since the last session
  std::string last;                              // the server's anchor of the last session
  // What the session did.
  int sessionCode = 0;
  std::string phoneLast, phoneNext;   // the phone's anchors from its Alert
  std::vector<std::string> received;  // server LUIDs the phone sent this session
};

// What the phone answered to one of the server's commands.
struct PhoneStatus {
  std::string cmd, cmdRef, msgRef, targetRef, sourceRef;
  int code = 0;
};

struct ServerOptions {
  std::string user, password;  // the credential expected
  Auth auth = Auth::None;
  std::string nonce = "bm9uY2Ux";  // the md5 nonce as sent (base64)
  int refuseLogins = 0;            // md5 credentials refused with 401 even when right
  bool getDevInf = false;          // a Get of the phone's DevInf in the first answer
  size_t maxMessage = 0;           // 0: the phone's MaxMsgSize
  // Large objects sent: at most this many bytes of data per chunk (0: what
  // the message holds), Size left out or declared this much larger, the
  // last chunk under another Source.
  size_t chunkBytes = 0;
  bool chunkWithoutSize = false;
  long chunkSizeDelta = 0;
  bool lastChunkOtherSource = false;
  // A two-way Sync lists the Replaces before the Deletes.
  bool replacesBeforeDeletes = false;
  // The answer to the phone's nth message (from 1) holds only the SyncHdr
  // and Final, and ends the session on the server's side (0: never).
  int headerOnlyAnswerTo = 0;
  // Over-long fields: the first answer's MsgID, RespURI and NextNonce, the
  // CmdID and Meta Type of the first command of the server's Sync; and a
  // Status without Data and a Get without Target in the first answer.
  bool longFields = false;
};

class SyncmlServer {
 public:
  SyncmlServer(ServerOptions options, std::unique_ptr<ServerCodec> codec);
  ServerDatabase &database(const std::string &serverUri);
  std::vector<ServerDatabase> &databases() { return dbs_; }

  // Changes on the server between sessions; addItem gives the server LUID.
  std::string addItem(const std::string &serverUri, const std::string &text);
  void replaceItem(const std::string &serverUri, const std::string &luid, const std::string &text);
  void deleteItem(const std::string &serverUri, const std::string &luid);

  // The server-alerted message naming every database with its code; it
  // starts a new session.
  Bytes zeroPacket();
  // The server's message answering the phone's, and whether the phone will
  // answer it again. An empty message: the server has nothing to say (the
  // phone's message could not be read).
  struct Reply {
    Bytes message;
    Node xml;
    bool expectAnswer = false;
  };
  Reply answer(const Bytes &phoneMessage);
  bool done() const { return phase_ == Phase::Done; }

  // The session as seen: the phone's messages and the server's answers to
  // them, the header codes sent, the phone's statuses for the server's
  // commands.
  const std::vector<Node> &phoneMessages() const { return phone_; }
  const std::vector<Node> &serverMessages() const { return sent_; }
  const std::vector<int> &headerCodes() const { return headerCodes_; }
  const std::vector<PhoneStatus> &phoneStatuses() const { return statuses_; }
  std::string error() const { return error_; }

 private:
  enum class Phase { Idle, Init, PhoneSync, ServerSync, Mapping, Done };
  struct Outgoing {
    std::string cmd;   // Add, Replace, Delete
    std::string luid;  // server LUID (Add) or the phone's (Replace, Delete)
    std::string data;
    size_t sent = 0;  // bytes of data already sent in chunks
  };
  struct Inbound {
    std::string data;
    long size = -1;
  };
  Node header(bool longFields);
  Node status(const std::string &msgRef, const std::string &cmdRef, const std::string &cmd,
              const std::string &target, const std::string &source, int code);
  std::string cmdId() { return std::to_string(++cmdId_); }
  int checkCredential(const Node &hdr, Node *chal);
  void answerCommands(const Node &body, const std::string &msgRef, Node &out);
  void answerSync(const Node &sync, const std::string &msgRef, Node &out);
  void takeStatus(const Node &s);
  void takeMap(const Node &map, const std::string &msgRef, Node &out);
  void queueServerChanges();
  bool fillServerSync(Node &reply, size_t limit);
  ServerDatabase *byServerUri(const std::string &uri);
  ServerDatabase *byPhoneUri(const std::string &uri);
  std::string newServerLuid() { return std::to_string(nextLuid_++); }

  ServerOptions opt_;
  std::unique_ptr<ServerCodec> codec_;
  std::vector<ServerDatabase> dbs_;
  std::map<std::string, std::vector<Outgoing>> out_;  // per server URI, in order
  std::map<std::string, Inbound> inbound_;            // phone items arriving in chunks
  Phase phase_ = Phase::Idle;
  int msgId_ = 0, cmdId_ = 0, sessions_ = 0, refused_ = 0;
  unsigned nextLuid_ = 1001;
  std::string deviceId_ = "IMEI:000000000000000";
  size_t phoneMax_ = 7168;
  bool authenticated_ = false;
  bool longFieldsSent_ = false;
  std::vector<Node> phone_, sent_;
  std::vector<int> headerCodes_;
  std::vector<PhoneStatus> statuses_;
  std::string error_;
};

// The WBXML size of an element inside a parent of namespace `parentNs`, and
// of a whole message: never less than either back end writes (no string
// table), and at most a few bytes more per namespace change, so that a
// message filled up to the phone's MaxMsgSize stays within it.
size_t estimateSize(const Node &n, const std::string &parentNs = "");
size_t estimateMessageSize(const Node &message);

}  // namespace syncml_server
