// The XML event parser against python's expat: a corpus of well-formed
// documents gives expat's events through xml_events, and malformed ones stop
// on the line expat reports.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs two external event dumpers, the XML_EVENTS program and expat_events.py, on the same file
// and matches their output line by line. A command's output is captured whole and split into
// lines, and ours is normalised before whole event lists are compared. The malformed test instead
// writes one document at a time to a temporary file and compares our last line with one built
// around expat's line number. Both tests skip when python3 or xmllint is missing.
std::string run(const std::string &command) {
  std::string out;
  FILE *f = popen(command.c_str(), "r");
  if (f == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  pclose(f);
  return out;
}

std::vector<std::string> split(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

void replaceAll(std::string &s, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
}

// Our events as expat reports them: line ends of text read as LF, and
// consecutive character data of one element merged.
std::vector<std::string> normalised(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    // CRLF must go first: replacing a lone \x0d before it would turn one line end into two line
    // feeds.
    replaceAll(line, "\\x0d\\x0a", "\\x0a");
    replaceAll(line, "\\x0d", "\\x0a");
    if (line.rfind("3 ", 0) == 0 && !out.empty() && out.back().rfind("3 ", 0) == 0) {
      // The prefix includes the space after the element name, so "3 a x" followed by "3 a y"
      // shares "3 a " and merges into "3 a xy".
      std::string element = line.substr(0, line.find(' ', 2) + 1);
      if (out.back().rfind(element, 0) == 0) {
        out.back() += line.substr(element.size());
        continue;
      }
    }
    out.push_back(line);
  }
  return out;
}

bool haveTools() {
  return system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") == 0;
}

std::string events(const std::string &file) {
  return run(XML_EVENTS " " + file + " 2>&1");
}
std::string expat(const std::string &file) {
  return run("python3 " SERVICES_TOOL_DIR "/expat_events.py " + file + " 2>&1");
}

TEST(XmlParserOracle, CorpusGivesExpatEvents) {
  if (!haveTools()) GTEST_SKIP() << "python3 or xmllint missing";
  std::vector<std::string> files;
  DIR *dir = opendir(XML_CORPUS_DIR);
  ASSERT_NE(dir, nullptr);
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".xml")
      files.push_back(std::string(XML_CORPUS_DIR) + "/" + name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  // Without a minimum count, an empty corpus directory would let the loop below pass without
  // comparing anything.
  ASSERT_GE(files.size(), 8u);
  for (const std::string &f : files) {
    EXPECT_EQ(system(("xmllint --noout " + f).c_str()), 0) << f;
    std::vector<std::string> ours = normalised(split(events(f)));
    std::vector<std::string> theirs = split(expat(f));
    ASSERT_FALSE(theirs.empty()) << f;
    // An error line from expat means the corpus file itself is at fault, so it is told apart from
    // a difference in events.
    EXPECT_NE(theirs[0].rfind("error", 0), 0u) << f;
    EXPECT_EQ(ours, theirs) << f;
  }
}

TEST(XmlParserOracle, MalformedDocumentsStopOnExpatsLine) {
  if (!haveTools()) GTEST_SKIP() << "python3 or xmllint missing";
  struct Case {
    const char *doc;
    int state;
    const char *text;
  } cases[] = {
      {"<a>\r\n  <b>\r\n  </c>\r\n</a>\r\n", 11, "mismatched end tag"},
      {"<?xml version='1.0'?>\n<a>\n\n x & y</a>", 4, "illegal use of ampersand (&)"},
      {"<a>\n<b>\n", 3, "unexpected end of xml data"},
      {"<a>\n<b x=1/>", 7, "quote (either ' or \") expected"},
      {"\n\n<a\n x\n  y='2'/>", 13, "equal sign (=) expected"},
      {"<a>\n<b/ ></a>", 6, "greater than sign (>) expected"},
      {"<!-- c -->\nstray<a/>", 10, "no document tag found"},
  };
  // mkdtemp replaces the six X in place, so this has to be a writable array.
  char dir[] = "/tmp/xml_oracle_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/doc.xml";
  for (const Case &c : cases) {
    // The temporary stream closes at the end of this statement, so the document is on disk before
    // the tools read it; binary mode keeps the \r\n of the cases.
    std::ofstream(file, std::ios::binary) << c.doc;
    std::string theirs = expat(file);
    ASSERT_EQ(theirs.rfind("error ", 0), 0u) << c.doc << theirs;
    // Skips the six characters of "error " to reach the line number.
    int line = atoi(theirs.c_str() + 6);
    std::vector<std::string> ours = split(events(file));
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.back(),
              "error " + std::to_string(c.state) + " " + std::to_string(line) + " " + c.text)
        << c.doc;
  }
  // rmdir removes only an empty directory, so the file goes first.
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace
