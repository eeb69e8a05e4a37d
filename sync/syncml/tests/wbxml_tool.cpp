// The independent WBXML decoder wbxml2xml as a test oracle.
#include "wbxml_tool.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

bool haveWbxmlTool() {
  return system("command -v wbxml2xml >/dev/null 2>&1") == 0;
}

// Runs wbxml2xml on the bytes; returns the XML text ("" on failure).
std::string wbxml2xml(const Bytes &bytes, const char *language) {
  char in[] = "/tmp/syncml_oracle_XXXXXX";
  int fd = mkstemp(in);
  if (fd < 0) return "";
  ssize_t written = write(fd, bytes.data(), bytes.size());
  close(fd);
  std::string out = std::string(in) + ".xml";
  std::string cmd = "wbxml2xml -m 1 ";
  if (language != nullptr) cmd += std::string("-l ") + language + " ";
  cmd += "-o " + out + " " + in + " >/dev/null 2>&1";
  std::string xml;
  if (written == static_cast<ssize_t>(bytes.size()) && system(cmd.c_str()) == 0) {
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    xml = s.str();
  }
  unlink(in);
  unlink(out.c_str());
  return xml;
}
