// Compact text of SyncML element records, so tests compare whole decoded
// trees in one line: Name{Field=value Child{...}}; absent fields are left out.
#pragma once

#include <string>

#include "tnc_wbxml_records.h"

std::string recordText(const TncWbxmlMeta *m);
std::string recordText(const TncWbxmlItem *i);
std::string recordText(const TncWbxmlSyncHdr *h);
std::string recordText(const TncWbxmlAlert *c);
std::string recordText(const TncWbxmlStatus *c);
std::string recordText(const char *name, const TncWbxmlAdd *c);  // Add, Replace, Copy, Move
std::string recordText(const TncWbxmlDelete *c);
std::string recordText(const char *name, const TncWbxmlGet *c);  // Get, Put
std::string recordText(const TncWbxmlResults *c);
std::string recordText(const TncWbxmlMap *c);
std::string recordText(const TncWbxmlExec *c);
std::string recordText(const TncWbxmlSearch *c);
std::string recordText(const TncWbxmlSync *c);
std::string recordText(const TncWbxmlAtomic *c);
std::string recordText(const TncWbxmlSequence *c);
