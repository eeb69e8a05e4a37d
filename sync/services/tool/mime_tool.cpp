// mime_tool parse FILE: the mail record and part tree the MIME reader makes
// of a message, as JSON (texts as hexadecimal bytes, "_hex" names).
// mime_tool compose FILE: the MIME text composed from a mail record given as
// a flat JSON object of texts (to, from, cc, bcc, replyTo, subject, date,
// body, attachments; \u00XX escapes are bytes); "seed" fixes the boundary.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "smlds_email_mime.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Converts between MIME messages and JSON in two directions chosen on the command line. Parsing
// reads a file, hands it to the MIME reader and prints the record, with its part tree written
// recursively and its texts as hexadecimal so that bytes of any charset survive. Composing reads a
// flat JSON object into a map, points a mail record at the map's strings and writes the composed
// text to standard output. The map therefore has to outlive the record.
std::string hex(const char *bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<uint8_t>(bytes[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + "\"";
}
// A null pointer gives JSON null and an empty text gives "", so the output keeps the two apart.
std::string hex(const char *text) {
  return text ? hex(text, strlen(text)) : "null";
}

// Siblings become elements of one array and children are written by recursion, so a part without
// children ends in "children":[].
std::string tree(const part_msg *node) {
  std::string out = "[";
  for (; node != nullptr; node = node->sibling) {
    // Anything longer than the opening bracket means an earlier sibling was written, so a comma is
    // due.
    if (out.size() > 1) out += ",";
    out +=
        "{\"content_type_hex\":" + hex(node->content_type) +
        ",\"content_transfer_encoding_hex\":" + hex(node->content_transfer_encoding) +
        ",\"content_disposition_hex\":" + hex(node->content_disposition) +
        ",\"boundary_hex\":" + hex(node->boundary) + ",\"filename_hex\":" + hex(node->filename) +
        ",\"charset_hex\":" + hex(node->charset) + ",\"offset\":" + std::to_string(node->offset) +
        ",\"length\":" + std::to_string(node->length) + ",\"children\":" + tree(node->child) + "}";
  }
  return out + "]";
}

std::string readFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int parse(const char *path) {
  std::string message = readFile(path);
  tMailData *mail = nullptr;
  int32_t rc = smldsEmailParseMime(message.c_str(), &mail);
  std::string out = "{\"result\":" + std::to_string(rc);
  // Without a record the output is just the result code, which still makes a complete JSON object.
  if (mail != nullptr) {
    out +=
        ",\"messageType\":" + std::to_string(mail->messageType) +
        ",\"priority\":" + std::to_string(mail->priority) + ",\"from_hex\":" + hex(mail->from) +
        ",\"to_hex\":" + hex(mail->to) + ",\"cc_hex\":" + hex(mail->cc) +
        ",\"bcc_hex\":" + hex(mail->bcc) + ",\"replyTo_hex\":" + hex(mail->replyTo) +
        ",\"subject_hex\":" + hex(mail->subject) + ",\"date_hex\":" + hex(mail->date) +
        ",\"bodyOffset\":" + std::to_string(mail->bodyOffset) +
        ",\"bodyLength\":" + std::to_string(mail->bodyLength) + ",\"decodedBody_hex\":" +
        (mail->decodedBody ? hex(mail->decodedBody, mail->decodedBodyLength) : "null") +
        ",\"secondPart_hex\":" +
        (mail->secondPart ? hex(reinterpret_cast<char *>(mail->secondPart), mail->secondPartLength)
                          : "null") +
        ",\"parts\":" + tree(mail->root);
  }
  out += "}";
  puts(out.c_str());
  // The record is freed after its texts have been copied into the output.
  smldsEmailFreeMailData(mail);
  // The JSON is printed for a failed parse too; the exit status alone tells the caller.
  return rc == SMLDS_EMAIL_PARSE_OK ? 0 : 1;
}

// A flat JSON object of strings (and numbers kept as their text).
bool readObject(const std::string &json, std::map<std::string, std::string> &out) {
  size_t i = 0;
  auto skip = [&] {
    while (i < json.size() && strchr(" \t\r\n", json[i]) != nullptr) ++i;
  };
  // Reads a string starting at its quote and appends the text to s; the caller makes sure that i
  // is inside the text. On success i is just past the closing quote.
  auto string = [&](std::string &s) {
    if (json[i] != '"') return false;
    for (++i; i < json.size() && json[i] != '"'; ++i) {
      char c = json[i];
      if (c != '\\') {
        s += c;
        continue;
      }
      if (++i >= json.size()) return false;
      switch (json[i]) {
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'u': {
          if (i + 4 >= json.size()) return false;
          s += static_cast<char>(strtoul(json.substr(i + 1, 4).c_str(), nullptr, 16) & 0xFF);
          // Stops on the last digit, because the loop's own increment steps past it.
          i += 4;
          break;
        }
        default:
          // Covers the escapes that stand for themselves, such as \" and \\.
          s += json[i];
          break;
      }
    }
    if (i >= json.size()) return false;
    ++i;
    return true;
  };
  skip();
  if (i >= json.size() || json[i++] != '{') return false;
  // Each round reads one member, and the closing brace ends the object before or after a comma.
  // Bytes after that brace are not looked at.
  for (;;) {
    skip();
    if (i < json.size() && json[i] == '}') return true;
    std::string key, value;
    if (i >= json.size() || !string(key)) return false;
    skip();
    if (i >= json.size() || json[i++] != ':') return false;
    skip();
    if (i < json.size() && json[i] == '"') {
      if (!string(value)) return false;
    } else {
      while (i < json.size() && strchr(",} \t\r\n", json[i]) == nullptr) value += json[i++];
    }
    // A repeated key keeps its last value.
    out[key] = value;
    skip();
    if (i < json.size() && json[i] == ',') ++i;
  }
}

int compose(const char *path) {
  std::map<std::string, std::string> fields;
  if (!readObject(readFile(path), fields)) {
    fprintf(stderr, "mime_tool: %s is not a flat JSON object\n", path);
    return 2;
  }
  // The seed has to be set before composing, which is where the boundary is needed.
  if (fields.count("seed"))
    smldsEmailSeedBoundary(static_cast<uint32_t>(atol(fields["seed"].c_str())));
  // Members without a field in the JSON stay null or zero.
  tMailData mail = {};
  auto text = [&](const char *key) {
    auto it = fields.find(key);
    // The pointer leads into the map's own string, so the map must not be changed until composing
    // is done.
    return it == fields.end() ? nullptr : const_cast<char *>(it->second.c_str());
  };
  mail.to = text("to");
  mail.from = text("from");
  mail.cc = text("cc");
  mail.bcc = text("bcc");
  mail.replyTo = text("replyTo");
  mail.subject = text("subject");
  mail.date = text("date");
  mail.bodyText = text("body");
  mail.attachments = text("attachments");
  char *out = nullptr;
  int32_t n = smldsEmailComposeBody(&mail, &out);
  if (n < 0) {
    fprintf(stderr, "mime_tool: compose failed (%d)\n", n);
    return 1;
  }
  // Written by its returned length, not up to a NUL.
  fwrite(out, 1, static_cast<size_t>(n), stdout);
  tncMemFree(out);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || (strcmp(argv[1], "parse") != 0 && strcmp(argv[1], "compose") != 0)) {
    fprintf(stderr, "usage: mime_tool parse FILE | mime_tool compose FILE\n");
    return 2;
  }
  tncLogSetConsole(-1);
  // Set only when absent, so a log path given by the caller is kept.
  if (getenv("HANDSET_LOG") == nullptr) setenv("HANDSET_LOG", "/dev/null", 1);
  return strcmp(argv[1], "parse") == 0 ? parse(argv[2]) : compose(argv[2]);
}
