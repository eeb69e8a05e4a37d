// The server's two back ends read each other: a server message written by
// the project's encoder reads back through wbxml2xml as the element tree it
// came from, one written by xml2wbxml reads back through the project's
// decoder the same, and the phone's messages of the corpus read the same
// through both decoders.
#include "server_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "syncml_server.h"

using syncml_server::Bytes;
using syncml_server::el;
using syncml_server::metinf;
using syncml_server::Node;

namespace {

// The tree as one line, namespaces left out; the data of a Put or Results
// item (the device information, in its own code page) is left out too, and
// the device information's type as wbxml2xml writes it (in its XML form).
std::string flat(const Node &n, bool inDevinf = false) {
  std::string out = n.name;
  bool devinf = inDevinf || n.name == "Put" || n.name == "Results";
  if (n.name == "Data" && devinf) return out + "{...}";
  if (n.text == "application/vnd.syncml-devinf+xml")
    return out + "=application/vnd.syncml-devinf+wbxml";
  if (!n.text.empty()) out += "=" + n.text;
  if (n.kids.empty()) return out;
  out += "{";
  for (const Node &k : n.kids) out += flat(k, devinf) + " ";
  return out + "}";
}

Node header(const std::string &msgId) {
  return el("SyncHdr", {el("VerDTD", "1.2"), el("VerProto", "SyncML/1.2"), el("SessionID", "4"),
                        el("MsgID", msgId), el("Target", {el("LocURI", "IMEI:000000000000000")}),
                        el("Source", {el("LocURI", "PC Suite")})});
}

Node anchor(std::initializer_list<Node> lastNext) {
  Node a = el("Anchor", lastNext);
  a.ns = "syncml:metinf";
  return a;
}

// Server messages of every shape the server writes, in the encoder's order
// of commands (Status, Get, Alert, Sync; Delete, Add, Replace in a Sync).
std::vector<Node> serverMessages() {
  Node alertItem =
      el("Item",
         {el("Target", {el("LocURI", "./Phonebook")}), el("Source", {el("LocURI", "./Contacts")}),
          el("Meta",
             {anchor({metinf("Last", "00000000T000000Z"), metinf("Next", "20270101T000000Z")})})});
  Node hdrStatus = el(
      "Status", {el("CmdID", "1"), el("MsgRef", "1"), el("CmdRef", "0"), el("Cmd", "SyncHdr"),
                 el("TargetRef", "PC Suite"), el("SourceRef", "IMEI:000000000000000"),
                 el("Chal", {el("Meta", {metinf("Format", "b64"), metinf("Type", "syncml:auth-md5"),
                                         metinf("NextNonce", "bm9uY2Ux")})}),
                 el("Data", "401")});
  Node alertStatus = el(
      "Status", {el("CmdID", "2"), el("MsgRef", "1"), el("CmdRef", "3"), el("Cmd", "Alert"),
                 el("TargetRef", "./Contacts"), el("SourceRef", "./Phonebook"), el("Data", "200"),
                 el("Item", {el("Data", {anchor({metinf("Next", "20270101T000001Z")})})})});
  Node get = el(
      "Get", {el("CmdID", "3"), el("Meta", {metinf("Type", "application/vnd.syncml-devinf+wbxml")}),
              el("Item", {el("Target", {el("LocURI", "./devinf12")})})});
  Node alert = el("Alert", {el("CmdID", "4"), el("Data", "201"), alertItem});
  Node zero = el("Alert", {el("CmdID", "1"), el("Data", "205"),
                           el("Item", {el("Target", {el("LocURI", "./Phonebook")}),
                                       el("Source", {el("LocURI", "./Contacts")})})});
  std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xC3\xBCller;J\r\nNOTE: <a&b> \r\n";
  Node sync = el("Sync", {el("CmdID", "5"), el("Target", {el("LocURI", "./Phonebook")}),
                          el("Source", {el("LocURI", "./Contacts")}), el("NumberOfChanges", "3")});
  sync.add(el("Delete", {el("CmdID", "6"), el("Item", {el("Target", {el("LocURI", "17")})})}));
  sync.add(
      el("Add",
         {el("CmdID", "7"), el("Meta", {metinf("Type", "text/x-vcard"), metinf("Size", "9000")}),
          el("Item", {el("Source", {el("LocURI", "1001")}), el("Data", card), el("MoreData")})}));
  sync.add(el("Replace", {el("CmdID", "8"), el("Meta", {metinf("Type", "text/x-vcard")}),
                          el("Item", {el("Target", {el("LocURI", "18")}), el("Data", card)})}));
  std::vector<Node> out;
  out.push_back(el("SyncML", {header("1"), el("SyncBody", {zero, el("Final")})}));
  out.push_back(el("SyncML", {header("2"), el("SyncBody", {hdrStatus, el("Final")})}));
  out.push_back(
      el("SyncML", {header("3"), el("SyncBody", {alertStatus, get, alert, el("Final")})}));
  out.push_back(el("SyncML", {header("4"), el("SyncBody", {alertStatus, sync})}));
  return out;
}

class ServerCodecs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!syncml_server::haveToolCodec())
      GTEST_SKIP() << "xml2wbxml and wbxml2xml (libwbxml2-utils) are not installed";
  }
  std::unique_ptr<syncml_server::ServerCodec> tool = syncml_server::toolCodec(),
                                              project = syncml_server::projectCodec();
};

TEST_F(ServerCodecs, EachReadsWhatTheOtherWrote) {
  for (const Node &m : serverMessages()) {
    SCOPED_TRACE(m.textAt("SyncHdr/MsgID"));
    struct {
      syncml_server::ServerCodec *writer, *reader;
    } ways[] = {{project.get(), tool.get()}, {tool.get(), project.get()}};
    for (auto &w : ways) {
      Bytes bytes = w.writer->encode(m);
      ASSERT_FALSE(bytes.empty());
      Node back;
      ASSERT_TRUE(w.reader->decode(bytes, &back));
      EXPECT_EQ(flat(back), flat(m));
    }
  }
}

TEST_F(ServerCodecs, PhoneMessagesReadTheSameThroughBoth) {
  for (const char *name :
       {"c12_init_put_devinf12", "c12_map_statuses", "c12_results_devinf12",
        "c11_sync_replace_add_delete", "c11_md5_slow_sync_alert", "c11_init_alerts_put_devinf"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(SYNCML_CORPUS) + "/" + name + ".wbxml", std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Node byTool, byProject;
    ASSERT_TRUE(tool->decode(bytes, &byTool));
    ASSERT_TRUE(project->decode(bytes, &byProject));
    EXPECT_EQ(flat(byProject), flat(byTool));
  }
}

// The size the server fills its messages by is never below what either
// back end writes, and above it by no more than the code page switches it
// counts on both sides of each namespace change.
TEST_F(ServerCodecs, MessageSizeEstimateBoundsBothBackEnds) {
  std::vector<Node> messages = serverMessages();
  Node sync = el("Sync", {el("CmdID", "2"), el("Target", {el("LocURI", "./Phonebook")}),
                          el("Source", {el("LocURI", "./Contacts")}), el("NumberOfChanges", "12")});
  for (int i = 0; i < 12; ++i) {
    std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card " + std::to_string(i) +
                       "\r\nNOTE:" + std::string(static_cast<size_t>(40 * i), 'n') +
                       (i % 3 == 0 ? "]]>" : "") + "\r\nEND:VCARD\r\n";
    sync.add(el(
        "Add",
        {el("CmdID", std::to_string(3 + i)), el("Meta", {metinf("Type", "text/x-vcard")}),
         el("Item", {el("Source", {el("LocURI", std::to_string(1001 + i))}), el("Data", card)})}));
  }
  messages.push_back(el("SyncML", {header("5"), el("SyncBody", {sync, el("Final")})}));
  for (const Node &m : messages) {
    SCOPED_TRACE(m.textAt("SyncHdr/MsgID"));
    size_t estimate = syncml_server::estimateMessageSize(m);
    size_t switches = 0;
    std::function<void(const Node &, const std::string &)> count = [&](const Node &n,
                                                                       const std::string &ns) {
      switches += n.ns != ns;
      for (const Node &k : n.kids) count(k, n.ns);
    };
    count(m, "");
    for (syncml_server::ServerCodec *codec : {project.get(), tool.get()}) {
      size_t written = codec->encode(m).size();
      ASSERT_GT(written, 0u);
      EXPECT_LE(written, estimate);
      EXPECT_LE(estimate, written + 4 * switches + 40) << written;
    }
  }
}

TEST_F(ServerCodecs, ProjectBackEndRefusesWhatItCannotWrite) {
  Node m = el("SyncML", {header("1"), el("SyncBody", {el("Atomic", {el("CmdID", "1")})})});
  EXPECT_TRUE(project->encode(m).empty());
  Node back;
  EXPECT_FALSE(project->decode(Bytes{0x02, 0x00, 0x00}, &back));
}

}  // namespace
