// libwbxml2's tree calls, declared here because its development package
// ships only the conversion header; the benchmark sets them beside ours.
#pragma once

#include <stdint.h>

extern "C" {
struct WBXMLTree_s;
typedef struct WBXMLTree_s WBXMLTree;
struct WBXMLGenWBXMLParams_s;
typedef struct WBXMLGenWBXMLParams_s WBXMLGenWBXMLParams;

// Errors are WBXMLError (0 is success); languages and charsets as in
// wbxml_conv.h.
int wbxml_tree_from_wbxml(unsigned char *wbxml, unsigned int wbxml_len, int lang, int charset,
                          WBXMLTree **tree);
int wbxml_tree_to_wbxml(WBXMLTree *tree, unsigned char **wbxml, unsigned int *wbxml_len,
                        WBXMLGenWBXMLParams *params);
void wbxml_tree_destroy(WBXMLTree *tree);
}

constexpr int kWbxmlLangSyncml11 = 2101;
constexpr int kWbxmlCharsetUnknown = 0;  // taken from the message
