// Reading and writing the element tree: elements, attributes (only xmlns is
// kept), character data with the five entities and character references,
// CDATA sections; declarations, comments and the document type are skipped.
#include "xml_tree.h"

#include <stdint.h>
#include <string.h>

namespace syncml_server {

// The pointer leads into `kids`, so it holds only until that vector is changed or the node goes
// away.
const Node *Node::child(std::string_view n) const {
  for (const Node &k : kids)
    if (k.name == n) return &k;
  return nullptr;
}

// Steps down one name per slash. "SyncHdr/MsgID" is 13 characters: the first pass takes 0 to 7 and
// moves to 8, the second takes 8 to 13 and moves to 14, which ends the loop. A missing step makes
// `n` null and ends it early.
const Node *Node::at(std::string_view path) const {
  const Node *n = this;
  for (size_t from = 0; n && from <= path.size();) {
    size_t to = path.find('/', from);
    if (to == std::string_view::npos) to = path.size();
    n = n->child(path.substr(from, to - from));
    from = to + 1;
  }
  return n;
}

// An absent element and an empty one both give ""; callers that must tell them apart need at().
std::string Node::textAt(std::string_view path) const {
  const Node *n = at(path);
  return n ? n->text : std::string();
}

std::vector<const Node *> Node::all(std::string_view n) const {
  std::vector<const Node *> out;
  for (const Node &k : kids)
    if (k.name == n) out.push_back(&k);
  return out;
}

Node el(const std::string &name, const std::string &text) {
  Node n;
  n.name = name;
  n.text = text;
  return n;
}

Node el(const std::string &name, std::initializer_list<Node> kids) {
  Node n;
  n.name = name;
  n.kids = kids;
  return n;
}

Node sized(const std::string &name, size_t kids) {
  Node n;
  n.name = name;
  n.kids.reserve(kids);
  return n;
}

Node metinf(const std::string &name, const std::string &text) {
  Node n = el(name, text);
  n.ns = "syncml:metinf";
  return n;
}

namespace {

// Picks the shortest form for the code point. 0x20AC falls in the three-byte range: 0xE0|2, 0x80|2
// and 0x80|0x2C give E2 82 AC.
void appendUtf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A cursor over the document: a method that succeeds leaves `i` just behind what it took. `s` is a
// reference, so the string must outlive the reader. A false return gives up the whole parse, as
// nothing rewinds `i`.
struct Reader {
  const std::string &s;
  size_t i = 0;
  // At the end of the input this compares an empty piece and gives false, so it can be called with
  // `i` equal to the size.
  bool starts(const char *t) const { return s.compare(i, strlen(t), t) == 0; }
  bool skipPast(const char *t) {
    size_t at = s.find(t, i);
    if (at == std::string::npos) return false;
    i = at + strlen(t);
    return true;
  }
  // Character data up to the next markup, entities resolved.
  bool text(std::string &out) {
    while (i < s.size() && s[i] != '<') {
      if (s[i] != '&') {
        out += s[i++];
        continue;
      }
      size_t end = s.find(';', i);
      // The semicolon must be at most 12 characters behind the ampersand, so a bare ampersand in
      // the data fails instead of swallowing text up to some distant semicolon.
      if (end == std::string::npos || end - i > 12) return false;
      std::string ent = s.substr(i + 1, end - i - 1);
      i = end + 1;
      if (ent == "amp")
        out += '&';
      else if (ent == "lt")
        out += '<';
      else if (ent == "gt")
        out += '>';
      else if (ent == "quot")
        out += '"';
      else if (ent == "apos")
        out += '\'';
      else if (ent.size() > 1 && ent[0] == '#') {
        // "#x41" is read from its third character in base 16 and "#13" from its second in base 10.
        // Only a lower-case x marks hexadecimal.
        bool hex = ent[1] == 'x';
        uint32_t c =
            static_cast<uint32_t>(strtoul(ent.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
        appendUtf8(out, c);
      } else {
        return false;
      }
    }
    return true;
  }
  bool name(std::string &out) {
    size_t start = i;
    while (i < s.size() && !strchr(" \t\r\n/>=", s[i])) ++i;
    out = s.substr(start, i - start);
    return !out.empty();
  }
  void space() {
    while (i < s.size() && strchr(" \t\r\n", s[i])) ++i;
  }
  // The element whose '<' is at i.
  bool element(Node &n, int depth) {
    // Bounds the recursion, so deeply nested input fails instead of exhausting the stack. The root
    // has depth 0, so 65 levels are accepted.
    if (depth > 64) return false;
    ++i;
    if (!name(n.name)) return false;
    // The start tag: "/>" returns at once with no content, while ">" leaves the loop for the
    // content below. Attributes other than xmlns must be well formed too, although their values
    // are dropped.
    for (;;) {
      space();
      if (i >= s.size()) return false;
      if (starts("/>")) {
        i += 2;
        return true;
      }
      if (s[i] == '>') break;
      std::string attr, value;
      if (!name(attr)) return false;
      space();
      if (i >= s.size() || s[i] != '=') return false;
      ++i;
      space();
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
      char q = s[i++];
      size_t end = s.find(q, i);
      if (end == std::string::npos) return false;
      value = s.substr(i, end - i);
      i = end + 1;
      // Both SyncML versions become "", so later code sees one name for SyncML's own namespace.
      // `ns` holds just what this element declares; a child without xmlns does not inherit its
      // parent's.
      if (attr == "xmlns")
        n.ns = value == "SYNCML:SYNCML1.2" || value == "SYNCML:SYNCML1.1" ? "" : value;
    }
    ++i;
    // Content up to the matching end tag. The longer openings are tested before the plain '<',
    // which would otherwise take them for a child element.
    for (;;) {
      if (i >= s.size()) return false;
      if (starts("</")) {
        i += 2;
        std::string end;
        if (!name(end) || end != n.name) return false;
        space();
        if (i >= s.size() || s[i] != '>') return false;
        ++i;
        break;
      }
      if (starts("<![CDATA[")) {
        i += 9;
        size_t end = s.find("]]>", i);
        if (end == std::string::npos) return false;
        // Appended raw, with no entities resolved. Neighbouring sections and text run together,
        // which rejoins data that cdata() had to split.
        n.text += s.substr(i, end - i);
        i = end + 3;
      } else if (starts("<!--")) {
        if (!skipPast("-->")) return false;
      } else if (starts("<?")) {
        if (!skipPast("?>")) return false;
      } else if (s[i] == '<') {
        Node k;
        if (!element(k, depth + 1)) return false;
        n.kids.push_back(std::move(k));
      } else if (!text(n.text)) {
        return false;
      }
    }
    // White space between child elements is layout, not data.
    if (!n.kids.empty() && n.text.find_first_not_of(" \t\r\n") == std::string::npos) n.text.clear();
    return true;
  }
};

// A carriage return goes out as a character reference because XML readers turn a literal one into
// a line feed.
void escape(std::string &out, const std::string &text) {
  for (unsigned char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += static_cast<char>(c);
    }
  }
}

// Item data as a CDATA section: the codec then keeps its bytes as they are
// (line ends and white space at either end included).
void cdata(std::string &out, const std::string &text) {
  out += "<![CDATA[";
  // A section cannot contain its own terminator, so each "]]>" in the data is split after the
  // brackets. "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which reads back as the same five
  // characters.
  for (size_t at = 0;;) {
    size_t end = text.find("]]>", at);
    if (end == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, end + 2 - at) + "]]><![CDATA[";
    at = end + 2;
  }
  out += "]]>";
}

// Declares a namespace only where it differs from the parent's, and passes its own down to the
// children. A SyncML element under a MetInf one therefore names "SYNCML:SYNCML1.2" again. Text
// goes before the children.
void write(std::string &out, const Node &n, const std::string &parentNs) {
  out += '<';
  out += n.name;
  if (n.ns != parentNs)
    out += " xmlns=\"" + (n.ns.empty() ? std::string("SYNCML:SYNCML1.2") : n.ns) + "\"";
  if (n.kids.empty() && n.text.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  // A Data holding just "200" stays plain text; one with a space, line end or markup character
  // becomes a section. Other elements are escaped whatever they hold.
  if (n.name == "Data" && n.text.find_first_of("\r\n<&> \t") != std::string::npos)
    cdata(out, n.text);
  else
    escape(out, n.text);
  for (const Node &k : n.kids) write(out, k, n.ns);
  out += "</" + n.name + ">";
}

}  // namespace

bool parseXml(const std::string &xml, Node *root) {
  Reader r{xml};
  // Skips what may precede the root. "<!--" has to be tested before "<!", or a comment containing
  // '>' would be cut short there.
  for (;;) {
    r.space();
    if (r.starts("<?")) {
      if (!r.skipPast("?>")) return false;
    } else if (r.starts("<!--")) {
      if (!r.skipPast("-->")) return false;
    } else if (r.starts("<!")) {
      if (!r.skipPast(">")) return false;
    } else {
      break;
    }
  }
  if (r.i >= xml.size() || xml[r.i] != '<') return false;
  *root = Node();
  // Whatever follows the root element is not looked at. On failure `*root` may hold the part read
  // so far.
  return r.element(*root, 0);
}

// Only the children of `root` are used; its own name, namespace and text are ignored. They start
// with parent namespace "", which matches the default declared on the SyncML tag written here.
std::string writeSyncml(const Node &root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE SyncML PUBLIC \"-//SYNCML//DTD SyncML 1.2//EN\" "
      "\"http://www.openmobilealliance.org/tech/DTD/OMA-TS-SyncML_RepPro_DTD-V1_2.dtd\">\n";
  out += "<SyncML xmlns=\"SYNCML:SYNCML1.2\">";
  for (const Node &k : root.kids) write(out, k, "");
  out += "</SyncML>\n";
  return out;
}

}  // namespace syncml_server
