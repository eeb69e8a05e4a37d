// "AT+PROF=": the list of profile documents and their transfer to the PC in
// pieces of at most 128 bytes.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

// The state of a document transfer (exported by name). No file stays open
// between commands: the handle is set only while a piece is read.
struct QlDevFileInfo {
  FILE *file;
  char name[50];
  // The document's fixed path, "/system/etc/pell/<name>.xml".
  char path[100];
  uint32_t nameLen;
  uint32_t pathLen;
  int32_t size;
  int32_t offset;
};

extern QlDevFileInfo gDevFileInfo;

// Appends the answer to the "AT+PROF=" line `line` (a zero-terminated text).
void ql_at_prof(const char *line, std::string &out);
