// Records of every kind, filled with every field the codec carries.
#pragma once

#include <initializer_list>

#include "tnc_mem.h"
#include "tnc_wbxml_records.h"

char *s(const char *text);  // a tncStrDup copy

// When false, the samples leave out the elements SyncML 1.1 does not have
// (TargetParent, SourceParent, Correlator, Filter).
extern bool gSampleSyncml12Elements;
template <typename T>
T *alloc() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

TncList *listOf(std::initializer_list<void *> elements);
TncWbxmlMeta *sampleMeta(const char *type);
TncWbxmlItem *sampleItem(const char *uri, const char *data);
TncWbxmlItem *opaqueItem(const char *uri, uint32_t length);
TncWbxmlCred *sampleCred();
TncWbxmlTarget *sampleTarget(const char *uri);
TncWbxmlSource *sampleSource(const char *uri);

TncWbxmlSyncHdr *sampleSyncHdr();
TncWbxmlAlert *sampleAlert(const char *cmdId);
TncWbxmlStatus *sampleStatus(const char *cmdId);
TncWbxmlAdd *sampleAdd(const char *cmdId, int items);
TncWbxmlDelete *sampleDelete(const char *cmdId);
TncWbxmlGet *sampleGet(const char *cmdId);
TncWbxmlResults *sampleResults(const char *cmdId);
TncWbxmlMap *sampleMap(const char *cmdId);
TncWbxmlExec *sampleExec(const char *cmdId);
TncWbxmlSearch *sampleSearch(const char *cmdId);
TncWbxmlSync *sampleSync(const char *cmdId);
TncWbxmlAtomic *sampleAtomic(const char *cmdId);
TncWbxmlSequence *sampleSequence(const char *cmdId);
