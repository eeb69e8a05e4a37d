// The content models of the SyncML Representation, MetInf and DevInf DTDs,
// and a check of an XML text's element order against them.
#pragma once

#include <string>
#include <vector>

enum class Dtd { kSyncml11, kSyncml12, kDevinf11, kDevinf12 };

// One line per element whose children do not follow its content model (or
// that has no model in the table): "path: children -- model". Empty when
// every element of the document follows its model.
std::vector<std::string> contentModelViolations(const std::string &xml, Dtd dtd);
