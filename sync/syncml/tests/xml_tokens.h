// The structure of an XML text as a list of tokens: "<Name>", "</Name>",
// "<Name/>" and trimmed text (CDATA unwrapped). Attributes, the declaration,
// the document type and white space between elements are left out.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> xmlTokens(const std::string &xml);
