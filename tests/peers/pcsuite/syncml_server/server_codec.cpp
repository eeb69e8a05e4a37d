// The tool back end: each message goes through a file pair in a temporary
// folder that the codec owns; xml2wbxml writes without a string table, as
// the PC suite does (item data goes as CDATA, which keeps its bytes).
#include "server_codec.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace syncml_server {

namespace {

bool writeFile(const std::string &path, const void *data, size_t n) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char *>(data), static_cast<std::streamsize>(n));
  return static_cast<bool>(out);
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ToolCodec : public ServerCodec {
 public:
  ToolCodec() {
    char tmpl[] = "/tmp/syncml_server_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~ToolCodec() override {
    if (dir_.empty()) return;
    for (const char *f : {"/server.xml", "/server.wbxml", "/phone.wbxml", "/phone.xml"})
      unlink((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  Bytes encode(const Node &message) override {
    std::string xml = writeSyncml(message);
    std::string in = dir_ + "/server.xml", out = dir_ + "/server.wbxml";
    unlink(out.c_str());
    if (dir_.empty() || !writeFile(in, xml.data(), xml.size())) return {};
    std::string cmd = "xml2wbxml -n -o '" + out + "' '" + in + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return {};
    std::string bytes = readFile(out);
    return Bytes(bytes.begin(), bytes.end());
  }
  bool decode(const Bytes &message, Node *out) override {
    std::string in = dir_ + "/phone.wbxml", xml = dir_ + "/phone.xml";
    unlink(xml.c_str());
    if (dir_.empty() || !writeFile(in, message.data(), message.size())) return false;
    std::string cmd = "wbxml2xml -o '" + xml + "' '" + in + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return false;
    return parseXml(readFile(xml), out);
  }

 private:
  std::string dir_;
};

}  // namespace

std::unique_ptr<ServerCodec> toolCodec() {
  return std::make_unique<ToolCodec>();
}

bool haveToolCodec() {
  return system("command -v xml2wbxml >/dev/null 2>&1 && command -v wbxml2xml >/dev/null 2>&1") ==
         0;
}

}  // namespace syncml_server
