// A small element tree for the SyncML messages of the PC suite's server
// side: the phone's messages as the independent decoder writes them, read
// into elements, and the server's messages written as readable XML.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace syncml_server {

struct Node {
  std::string name;
  std::string ns;    // the namespace the element names ("" = SyncML's own)
  std::string text;  // character data (leaf elements)
  std::vector<Node> kids;

  // The first child of that name, or null.
  const Node *child(std::string_view n) const;
  // The node at a path of child names ("SyncHdr/MsgID"), or null.
  const Node *at(std::string_view path) const;
  // The text at a path, "" when absent.
  std::string textAt(std::string_view path) const;
  std::vector<const Node *> all(std::string_view n) const;
  Node &add(Node n) {
    kids.push_back(std::move(n));
    return kids.back();
  }
};

Node el(const std::string &name, const std::string &text);
Node el(const std::string &name, std::initializer_list<Node> kids = {});
// An element with room for `kids` children, so adding them moves nothing.
Node sized(const std::string &name, size_t kids);
// An element of the MetInf namespace ("syncml:metinf").
Node metinf(const std::string &name, const std::string &text);

// Parses an XML document; false when it is not well formed.
bool parseXml(const std::string &xml, Node *root);
// The document with its SyncML 1.2 declaration and document type.
std::string writeSyncml(const Node &root);

}  // namespace syncml_server
