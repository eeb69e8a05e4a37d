// The independent WBXML decoder wbxml2xml (libwbxml2-utils) as a test oracle.
#pragma once

#include <string>

#include "decode_trace.h"

bool haveWbxmlTool();
// The XML text of the bytes ("" on failure); `language` names the document
// type when its public identifier would mislead the tool (NULL: from the
// document).
std::string wbxml2xml(const Bytes &bytes, const char *language = nullptr);

#define REQUIRE_WBXML_TOOL() \
  if (!haveWbxmlTool()) GTEST_SKIP() << "wbxml2xml is not installed (libwbxml2-utils)"
