// The structure of an XML text as a list of tokens.
#include "xml_tokens.h"

namespace {

// Splits XML into tokens in one forward pass. Character data, with CDATA unwrapped, gathers in one
// buffer, and a start or end tag first flushes that buffer, trimmed, before adding its own token.
// Tags that begin with '?' or '!' are skipped without a flush, so text on both sides of one joins
// into a single token. Input that ends inside a tag or CDATA section stops the scan and keeps what
// was gathered so far.
std::string trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::string> xmlTokens(const std::string &xml) {
  std::vector<std::string> out;
  std::string text;
  auto flush = [&] {
    std::string t = trim(text);
    if (!t.empty()) out.push_back(t);
    text.clear();
  };
  size_t i = 0;
  while (i < xml.size()) {
    // Tested before the plain '<' case, because a CDATA section may hold '>' and would be cut
    // there.
    if (xml.compare(i, 9, "<![CDATA[") == 0) {
      size_t end = xml.find("]]>", i);
      if (end == std::string::npos) break;
      text += xml.substr(i + 9, end - i - 9);
      i = end + 3;
      continue;
    }
    if (xml[i] != '<') {
      text += xml[i++];
      continue;
    }
    size_t end = xml.find('>', i);
    if (end == std::string::npos) break;
    std::string tag = xml.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    flush();
    bool closing = tag[0] == '/';
    bool empty = tag.back() == '/';
    std::string name = tag.substr(closing ? 1 : 0);
    if (empty) name.pop_back();
    // `Item a="1"/` has lost its slash by now and is cut at the space to `Item`; without white
    // space the whole name stays.
    name = name.substr(0, name.find_first_of(" \t\r\n"));
    out.push_back(closing ? "</" + name + ">" : empty ? "<" + name + "/>" : "<" + name + ">");
  }
  flush();
  return out;
}
