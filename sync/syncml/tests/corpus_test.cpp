// Standard SyncML 1.1 and 1.2 messages (fixtures/corpus: written from the
// representation protocol's examples and DTDs, encoded by the independent
// xml2wbxml) decode, and what the decoder kept, written again by the
// encoder, reads back through wbxml2xml as the same document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "content_models.h"
#include "message_replay.h"
#include "wbxml_tool.h"
#include "xml_tokens.h"

namespace {

// Turns each binary message into XML twice, once directly and once after it went through the
// decoder and encoder, and expects the same document. To compare them, each XML is parsed into a
// tree of nodes, brought into a canonical form and flattened to tokens again. The canonical form
// evens out just two things: the order of commands within their container and empty elements that
// are not flags. The file name decides which protocol version and DTD a message is handled with.
struct Node {
  std::string name;  // empty for text
  std::string text;
  std::vector<Node> children;
};

Node parseTree(const std::vector<std::string> &tokens) {
  // Starts with one nameless node that collects the top-level elements. The tags have to balance,
  // as each end tag takes one node off the stack.
  std::vector<Node> stack(1);
  for (const std::string &t : tokens) {
    // End tags and empty elements also begin with '<', so both are tested before the start tag.
    if (t.size() > 2 && t[0] == '<' && t[1] == '/') {
      // Moved out first, because pop_back destroys the node before its parent can take it.
      Node done = std::move(stack.back());
      stack.pop_back();
      stack.back().children.push_back(std::move(done));
    } else if (t.size() > 2 && t[0] == '<' && t[t.size() - 2] == '/') {
      stack.back().children.push_back({t.substr(1, t.size() - 3), "", {}});
    } else if (t.size() > 1 && t[0] == '<') {
      stack.push_back({t.substr(1, t.size() - 2), "", {}});
    } else {
      stack.back().children.push_back({"", t, {}});
    }
  }
  return stack.front();
}

// The encoder writes the commands of a body or container kind by kind, in
// this order (its own, fixed): the only order that may differ.
const std::vector<std::string> kBodyOrder = {
    "Status", "Results", "Map", "Put",     "Get",  "Alert", "Sync", "Atomic", "Sequence",
    "Search", "Delete",  "Add", "Replace", "Copy", "Exec",  "Move", "Final"};
const std::vector<std::string> kSyncOrder = {"Atomic",  "Sequence", "Delete", "Add",
                                             "Replace", "Copy",     "Move"};
// Serves Sequence as well as Atomic.
const std::vector<std::string> kAtomicOrder = {"Map",      "Alert",  "Get",    "Sync",
                                               "Sequence", "Atomic", "Delete", "Add",
                                               "Replace",  "Copy",   "Exec",   "Move"};

// Empty elements other than flags are absent in the records.
const std::set<std::string> kFlags = {"Final",
                                      "NoResp",
                                      "NoResults",
                                      "Archive",
                                      "SftDel",
                                      "MoreData",
                                      "UTC",
                                      "SupportLargeObjs",
                                      "SupportNumberOfChanges",
                                      "SupportHierarchicalSync",
                                      "NoTruncate",
                                      "SharedMem",
                                      "FieldLevel"};

void canonical(Node &n) {
  // Children go first, so that an element left empty by their removal is removed too: a Meta
  // holding nothing but an empty Type disappears with it.
  for (Node &c : n.children) canonical(c);
  std::erase_if(n.children, [](const Node &c) {
    // Text nodes have no name and stay. Flags stay because their mere presence carries the
    // meaning.
    return !c.name.empty() && c.children.empty() && kFlags.count(c.name) == 0;
  });
  const std::vector<std::string> *order = n.name == "SyncBody" ? &kBodyOrder
                                          : n.name == "Sync"   ? &kSyncOrder
                                          : (n.name == "Atomic" || n.name == "Sequence")
                                              ? &kAtomicOrder
                                              : nullptr;
  // In other elements the order is left alone, so a change there fails the comparison.
  if (order == nullptr) return;
  auto rank = [&](const Node &c) {
    auto at = std::find(order->begin(), order->end(), c.name);
    // Names not listed, such as CmdID, get rank 0 and stay in front of the commands; in a body
    // Status gets 1 and Sync 7.
    return at == order->end() ? 0 : 1 + static_cast<int>(at - order->begin());
  };
  // A stable sort keeps commands of one kind in their given order, so two swapped Add commands
  // still count as a difference.
  std::stable_sort(n.children.begin(), n.children.end(),
                   [&](const Node &a, const Node &b) { return rank(a) < rank(b); });
}

void flatten(const Node &n, std::vector<std::string> *out) {
  if (n.name.empty()) {
    out->push_back(n.text);
    return;
  }
  // An element without children is written as a start and an end tag, which makes both spellings
  // of an empty flag compare equal.
  out->push_back("<" + n.name + ">");
  for (const Node &c : n.children) flatten(c, out);
  out->push_back("</" + n.name + ">");
}

std::vector<std::string> canonicalTokens(const std::string &xml) {
  Node root = parseTree(xmlTokens(xml));
  canonical(root);
  std::vector<std::string> out;
  // The nameless top node would be taken for text, so its children are flattened instead.
  for (const Node &c : root.children) flatten(c, &out);
  return out;
}

std::vector<std::string> corpusFiles() {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(SYNCML_FIXTURE_DIR "/corpus"))
    if (e.path().extension() == ".wbxml") names.push_back(e.path().stem().string());
  // Directory iteration has no defined order; sorting makes each run go through the messages in
  // the same one.
  std::sort(names.begin(), names.end());
  return names;
}

bool isSyncml11(const std::string &name) {
  // A name without "11_" counts as version 1.2.
  return name.find("11_") != std::string::npos;
}

// Guards the round-trip test, whose loop would pass without checking anything if the corpus were
// empty. The first letter of a name, 's' or 'c', separates the two groups counted for each
// version.
TEST(Corpus, HoldsServerAndClientMessagesOfBothVersions) {
  std::vector<std::string> names = corpusFiles();
  EXPECT_GE(names.size(), 15u);
  auto count = [&](auto pred) { return std::count_if(names.begin(), names.end(), pred); };
  EXPECT_GE(count([](const std::string &n) { return n[0] == 's' && isSyncml11(n); }), 3);
  EXPECT_GE(count([](const std::string &n) { return n[0] == 'c' && isSyncml11(n); }), 3);
  EXPECT_GE(count([](const std::string &n) { return n[0] == 's' && !isSyncml11(n); }), 3);
  EXPECT_GE(count([](const std::string &n) { return n[0] == 'c' && !isSyncml11(n); }), 3);
}

// One corpus message through the decoder and back out through the encoder.
void roundTrip(const std::string &name) {
  uint8_t version = isSyncml11(name) ? TNC_SYNCML_11 : TNC_SYNCML_12;
  Dtd dtd = isSyncml11(name) ? Dtd::kSyncml11 : Dtd::kSyncml12;
  // The sources follow the DTD they were written from.
  EXPECT_THAT(contentModelViolations(readFixtureText("corpus/" + name + ".xml"), dtd),
              ::testing::IsEmpty());
  Bytes original = readFixture("corpus/" + name + ".wbxml");
  std::string originalXml = wbxml2xml(original);
  // Rules out comparing two empty or broken conversions with each other. A failed ASSERT leaves
  // only this function, so the remaining messages are still tried.
  ASSERT_NE(originalXml.find("<SyncBody>"), std::string::npos) << originalXml;

  MessageReplay replay;
  ASSERT_EQ(decodeForReplay(original, version, &replay), 0);
  Bytes again;
  // Has to use the version the message was decoded with, as the result is compared with the
  // original and its DTD.
  ASSERT_EQ(encodeReplay(replay, version, &again), 0);
  std::string againXml = wbxml2xml(again);
  ASSERT_FALSE(againXml.empty());
  EXPECT_EQ(canonicalTokens(againXml), canonicalTokens(originalXml)) << againXml;
  // Needed besides the comparison, because the canonical sort would hide a CmdID written behind
  // the commands, and the removal would hide a misplaced empty element.
  EXPECT_THAT(contentModelViolations(againXml, dtd), ::testing::IsEmpty()) << againXml;
}

TEST(Corpus, EveryMessageDecodesAndRoundTrips) {
  REQUIRE_WBXML_TOOL();
  for (const std::string &name : corpusFiles()) {
    // Adds the message's name to failures reported from inside roundTrip.
    SCOPED_TRACE(name);
    roundTrip(name);
  }
}

}  // namespace
