// Drives the encoder from queues of records, one queue per command kind.
#include "encode_script.h"

#include "sample_records.h"

namespace {

// Feeds the encoder from prepared queues and logs every request for a command or a container
// start. encodeScript installs the callbacks, runs the encoder and copies its output; each command
// callback is an instance of build, which reaches the script through the user pointer. A record
// belongs to the script until build hands it out, and the destructor releases whatever was never
// asked for. This table is indexed by Kind, so its order must follow the enum.
const char *const kNames[K_COUNT] = {"Sync",   "Atomic",  "Sequence", "Alert", "Status", "Add",
                                     "Delete", "Replace", "Put",      "Get",   "Map",    "Results",
                                     "Copy",   "Exec",    "Move",     "Search"};

}  // namespace

void releaseRecord(Kind kind, void *r) {
  switch (kind) {
    case K_SYNC:
      tncWbxmlDeleteSync(static_cast<TncWbxmlSync *>(r));
      break;
    case K_ATOMIC:
      tncWbxmlDeleteAtomic(static_cast<TncWbxmlAtomic *>(r));
      break;
    case K_SEQUENCE:
      tncWbxmlDeleteSequence(static_cast<TncWbxmlSequence *>(r));
      break;
    case K_ALERT:
      tncWbxmlDeleteAlert(static_cast<TncWbxmlAlert *>(r));
      break;
    case K_STATUS:
      tncWbxmlDeleteStatus(static_cast<TncWbxmlStatus *>(r));
      break;
    case K_DELETE:
      tncWbxmlDeleteDelete(static_cast<TncWbxmlDelete *>(r));
      break;
    case K_PUT:
    case K_GET:
      tncWbxmlDeleteGet(static_cast<TncWbxmlGet *>(r));
      break;
    case K_MAP:
      tncWbxmlDeleteMap(static_cast<TncWbxmlMap *>(r));
      break;
    case K_RESULTS:
      tncWbxmlDeleteResults(static_cast<TncWbxmlResults *>(r));
      break;
    case K_EXEC:
      tncWbxmlDeleteExec(static_cast<TncWbxmlExec *>(r));
      break;
    case K_SEARCH:
      tncWbxmlDeleteSearch(static_cast<TncWbxmlSearch *>(r));
      break;
    // Add, Replace, Copy and Move all end here and are released as TncWbxmlAdd. A new kind with
    // another record type needs its own case, or it would silently be released as the wrong type.
    default:
      tncWbxmlDeleteAdd(static_cast<TncWbxmlAdd *>(r));
      break;
  }
}

namespace {

EncodeScript &script(void *u) {
  return *static_cast<EncodeScript *>(u);
}

template <typename T, Kind K>
uint8_t build(void *u, T **out, uint32_t) {
  EncodeScript &sc = script(u);
  // Logged before any decision, so requests that yield nothing or report full show up in calls as
  // well.
  sc.calls.push_back(kNames[K]);
  *out = nullptr;
  // A return of 1 means full and wins over a queued record, which stays in the queue. With
  // fullAfter at 1 and two records queued, the first call hands one out and lowers the count to 0,
  // and the second returns 1.
  if (sc.fullAfter[K] == 0) return 1;
  // A null record with a return of 0 means that there is no more of this kind.
  if (sc.queues[K].empty()) return 0;
  if (sc.fullAfter[K] > 0) --sc.fullAfter[K];
  *out = static_cast<T *>(sc.queues[K].front());
  // Once popped, the record is no longer the script's, so the destructor cannot release it a
  // second time.
  sc.queues[K].pop_front();
  return 0;
}

}  // namespace

EncodeScript::EncodeScript() {
  // The array has no initialiser of its own; -1 lets every builder run until its queue is empty.
  for (int &f : fullAfter) f = -1;
}

EncodeScript::~EncodeScript() {
  tncWbxmlDeleteSyncHdr(header);
  for (int k = 0; k < K_COUNT; ++k) {
    for (void *r : queues[k]) releaseRecord(static_cast<Kind>(k), r);
  }
}

void EncodeScript::add(Kind kind, void *record) {
  queues[kind].push_back(record);
}

TncErrorCode encodeScript(EncodeScript &sc, uint8_t version, Bytes *out) {
  TncWbxmlEncoder *e = nullptr;
  TncErrorCode code = tncWbxmlEncoderStructCreate(&e, &sc, version);
  // This early return leaves *out untouched and the script still owning all its records.
  if (code != 0) return code;
  TncWbxmlEncoderCallbacks &cb = e->callbacks;
  cb.SyncHeader = [](void *u, TncWbxmlSyncHdr **h) {
    *h = script(u).header;
    // The header has been handed over, so the script must forget it or its destructor would
    // release it again.
    script(u).header = nullptr;
    return 0;
  };
  cb.EndBody = [](void *u, int32_t *final) {
    *final = script(u).final;
    return 0;
  };
  cb.StartSync = [](void *u, int32_t) {
    script(u).calls.push_back("StartSync");
    return 0;
  };
  cb.StartAtomic = [](void *u, int32_t) {
    script(u).calls.push_back("StartAtomic");
    return 0;
  };
  cb.StartSequence = [](void *u, int32_t) {
    script(u).calls.push_back("StartSequence");
    return 0;
  };
  cb.Sync = build<TncWbxmlSync, K_SYNC>;
  cb.Atomic = build<TncWbxmlAtomic, K_ATOMIC>;
  cb.Sequence = build<TncWbxmlSequence, K_SEQUENCE>;
  cb.Alert = build<TncWbxmlAlert, K_ALERT>;
  cb.Status = build<TncWbxmlStatus, K_STATUS>;
  cb.Add = build<TncWbxmlAdd, K_ADD>;
  cb.Delete = build<TncWbxmlDelete, K_DELETE>;
  cb.Replace = build<TncWbxmlReplace, K_REPLACE>;
  cb.Put = build<TncWbxmlPut, K_PUT>;
  cb.Get = build<TncWbxmlGet, K_GET>;
  cb.Map = build<TncWbxmlMap, K_MAP>;
  cb.Results = build<TncWbxmlResults, K_RESULTS>;
  cb.Copy = build<TncWbxmlCopy, K_COPY>;
  cb.Exec = build<TncWbxmlExec, K_EXEC>;
  cb.Move = build<TncWbxmlMove, K_MOVE>;
  cb.Search = build<TncWbxmlSearch, K_SEARCH>;
  // The callbacks are all in place before the encoder is initialised and run.
  code = tncWbxmlEncoderStructInit(e);
  if (code == 0) code = tncWbxmlEncoder(e);
  const uint8_t *bytes = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
  // The bytes are copied before the encoder that holds them is deleted. This also happens after a
  // failed run, so callers must look at the code before using the output.
  out->assign(bytes, bytes + tncWbxmlEncoderGetSize(e));
  tncWbxmlEncoderStructDelete(e);
  return code;
}
