// The python reader of tagged fields run over reply bodies written to a
// temporary folder.
#include "mobex_tlv_decode.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using pcsuite::Bytes;
using pcsuite::cat;
using pcsuite::u16;
using pcsuite::u32;
using pcsuite::u8;

namespace e2e_mobex {

namespace {
// Turns pairs of hex digits into bytes, "6869" into "hi"; a single digit left at the end is
// dropped.
std::string fromHex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

}  // namespace

// Each reply goes into a file named by its index, and one reader run takes them all. Its output
// lines hold the index, the tag in hex and the value, which is how fields find their way back to
// their reply.
std::vector<std::vector<Field>> decode(const std::vector<Bytes> &replies) {
  char dir[] = "/tmp/mobex_tlv.XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  std::string command = "python3 " MOBEX_TLV_READER;
  std::vector<std::string> files;
  for (size_t i = 0; i < replies.size(); ++i) {
    files.push_back(std::string(dir) + "/" + std::to_string(i));
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(files.back(), std::ios::binary)
        .write(reinterpret_cast<const char *>(replies[i].data()),
               static_cast<std::streamsize>(replies[i].size()));
    command += " " + files.back();
  }
  // Sized beforehand so that a reply without fields keeps its place as an empty entry.
  std::vector<std::vector<Field>> out(replies.size());
  FILE *p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string text;
  char chunk[4096];
  size_t n;
  while (p && (n = fread(chunk, 1, sizeof chunk, p)) > 0) text.append(chunk, n);
  // A reader that couldn't be started counts as -1 and fails the same check as a nonzero exit.
  EXPECT_EQ(p ? pclose(p) : -1, 0) << "the reader refused a reply";
  std::istringstream lines(text);
  size_t index;
  std::string tag, value;
  while (lines >> index >> tag >> value) {
    Field f;
    f.tag = static_cast<uint32_t>(strtoul(tag.c_str(), nullptr, 16));
    if (value.rfind("text:", 0) == 0) {
      f.isText = true;
      f.text = fromHex(value.substr(5));
    } else {
      f.value = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 10));
    }
    // at() throws if the reader names an index beyond the replies.
    out.at(index).push_back(f);
  }
  for (const std::string &f : files) unlink(f.c_str());
  rmdir(dir);
  return out;
}

std::vector<Field> decodeOne(const Bytes &reply) {
  return decode({reply})[0];
}

Bytes num(uint32_t tag, uint32_t v) {
  return cat({u32(tag), u32(v)});
}
// The length counts the two-byte 2 and the closing zero as well as the characters: "x" gives 4.
Bytes text(uint32_t tag, const std::string &t) {
  return cat({u32(tag), u32(static_cast<uint32_t>(t.size() + 3)), u16(2), Bytes(t.begin(), t.end()),
              u8(0)});
}
std::string str(const Bytes &b) {
  return std::string(b.begin(), b.end());
}

}  // namespace e2e_mobex
