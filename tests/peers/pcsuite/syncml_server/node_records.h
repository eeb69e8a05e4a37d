// The server's element trees as the project's SyncML records and back: the
// records the project's encoder writes and its decoder hands out.
#pragma once

#include "tnc_wbxml_records.h"
#include "xml_tree.h"

namespace syncml_server {

// A new record of the command (released by the caller with its delete);
// NULL when the element cannot be a record of that kind.
TncWbxmlSyncHdr *syncHdrRecord(const Node &n);
TncWbxmlStatus *statusRecord(const Node &n);
TncWbxmlAlert *alertRecord(const Node &n);
TncWbxmlAdd *addRecord(const Node &n);  // Add, Replace, Copy, Move
TncWbxmlDelete *deleteRecord(const Node &n);
TncWbxmlGet *getRecord(const Node &n);  // Get, Put
TncWbxmlResults *resultsRecord(const Node &n);
TncWbxmlMap *mapRecord(const Node &n);
TncWbxmlSync *syncRecord(const Node &n);

// The element of a decoded record (the children of a Sync come separately).
Node syncHdrNode(const TncWbxmlSyncHdr &r);
Node statusNode(const TncWbxmlStatus &r);
Node alertNode(const TncWbxmlAlert &r);
Node addNode(const char *name, const TncWbxmlAdd &r);
Node deleteNode(const TncWbxmlDelete &r);
Node getNode(const char *name, const TncWbxmlGet &r);
Node resultsNode(const TncWbxmlResults &r);
Node mapNode(const TncWbxmlMap &r);
Node syncNode(const TncWbxmlSync &r);

}  // namespace syncml_server
