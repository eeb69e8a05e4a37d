// A received message kept as records, to be encoded again.
#include "message_replay.h"

#include <vector>

#include "sample_records.h"
#include "tnc_buffer.h"

namespace {

// Decodes a message into a tree of copied records and feeds that tree back to the encoder. While
// decoding, Reading tracks the list that receives the next entry, and a container opens a nested
// list until its END. While encoding, give looks in the innermost open container, or in the body,
// for the next entry of the requested kind and hands its record over. Whatever is not handed over
// is released with the MessageReplay, here level by level. Order is kept within a kind, but across
// kinds the encoder's requests decide it.
void releaseAll(std::list<ReplayEntry> &entries) {
  for (ReplayEntry &e : entries) {
    releaseRecord(e.kind, e.record);
    releaseAll(e.nested);
  }
}

// The new record belongs to the caller. It ends up in a ReplayEntry or as the replay's header, and
// from there it goes to the encoder or is released with the replay.
template <typename T>
T *copyOf(const T *src, void (*duplicate)(T *, const T *)) {
  T *dst = alloc<T>();
  duplicate(dst, src);
  return dst;
}

struct Reading {
  MessageReplay *replay;
  // Starts with the body and is one longer than open at all times, since each container start
  // pushes to both and each END pops both.
  std::vector<std::list<ReplayEntry> *> lists;  // innermost open container last
  // Pairs each unfinished entry with the decoder's own record, which is read again at the END.
  std::vector<std::pair<ReplayEntry *, const void *>> open;
};

Reading &reading(void *u) {
  return *static_cast<Reading *>(u);
}

template <Kind K, typename T, void (*Duplicate)(T *, const T *)>
int keep(void *u, T *record) {
  reading(u).lists.back()->push_back({K, copyOf(record, Duplicate), {}, false});
  return 0;
}

template <Kind K, typename T>
int startContainer(void *u, T *record) {
  Reading &r = reading(u);
  r.lists.back()->push_back({K, nullptr, {}, false});
  // This pointer stays valid while more entries are appended, because a std::list does not move
  // its elements. A vector would break it here.
  ReplayEntry *entry = &r.lists.back()->back();
  r.lists.push_back(&entry->nested);
  r.open.push_back({entry, record});
  return 0;
}

// The container record is complete only at its END.
template <typename T, void (*Duplicate)(T *, const T *)>
int endContainer(void *u) {
  Reading &r = reading(u);
  // The END handler receives no record, so it takes the one noted at the start; containers close
  // innermost first, so that is the last pair.
  auto [entry, record] = r.open.back();
  entry->record = copyOf(static_cast<const T *>(record), Duplicate);
  r.open.pop_back();
  r.lists.pop_back();
  return 0;
}

struct Writing {
  MessageReplay *replay;
  std::vector<ReplayEntry *> open;  // containers being written
};

bool isContainer(Kind k) {
  return k == K_SYNC || k == K_ATOMIC || k == K_SEQUENCE;
}

template <typename T, Kind K>
uint8_t give(void *u, T **out, uint32_t) {
  Writing &w = *static_cast<Writing *>(u);
  // Asked again for its kind, a container that was handed out is written.
  if (isContainer(K) && !w.open.empty() && w.open.back()->kind == K) w.open.pop_back();
  std::list<ReplayEntry> &list = w.open.empty() ? w.replay->body : w.open.back()->nested;
  *out = nullptr;
  for (ReplayEntry &e : list) {
    // Entries of other kinds are passed over and stay for a later request.
    if (e.taken || e.kind != K) continue;
    e.taken = true;
    *out = static_cast<T *>(e.record);
    // The record now belongs to the encoder. The entry itself stays in the list, since its nested
    // entries are still to be written.
    e.record = nullptr;
    // From here on, requests are served from this container's nested list.
    if (isContainer(K)) w.open.push_back(&e);
    break;
  }
  // Full is never reported; a null record tells the encoder that this list has no more of the
  // kind.
  return 0;
}

}  // namespace

MessageReplay::~MessageReplay() {
  tncWbxmlDeleteSyncHdr(header);
  releaseAll(body);
}

TncErrorCode decodeForReplay(const Bytes &message, uint8_t version, MessageReplay *replay) {
  // Top-level commands go straight into the replay's body, the first list on the stack.
  Reading r{replay, {&replay->body}, {}};
  TncWbxmlDecoder *d = nullptr;
  TncErrorCode code = tncWbxmlDecoderStructCreate(&d, &r, version);
  if (code != 0) return code;
  TncWbxmlDecoderHandlers &h = d->handlers;
  h.SyncHeader = [](void *u, TncWbxmlSyncHdr *hdr) {
    MessageReplay *m = reading(u).replay;
    // A header kept earlier is released before it is replaced.
    tncWbxmlDeleteSyncHdr(m->header);
    m->header = copyOf(hdr, tncWbxmlDuplicateSyncHdr);
    return 0;
  };
  h.EndSyncml = [](void *u, int32_t final) {
    reading(u).replay->final = final;
    return 0;
  };
  h.StartSync = startContainer<K_SYNC, TncWbxmlSync>;
  h.EndSync = endContainer<TncWbxmlSync, tncWbxmlDuplicateSync>;
  h.StartAtomic = startContainer<K_ATOMIC, TncWbxmlAtomic>;
  h.EndAtomic = endContainer<TncWbxmlAtomic, tncWbxmlDuplicateAtomic>;
  h.StartSequence = startContainer<K_SEQUENCE, TncWbxmlSequence>;
  h.EndSequence = endContainer<TncWbxmlSequence, tncWbxmlDuplicateSequence>;
  // The kind must fit the record type. The compiler checks the type against the duplicate
  // function, but a wrong kind would compile, and the void pointer would later be cast to the
  // wrong record.
  h.Alert = keep<K_ALERT, TncWbxmlAlert, tncWbxmlDuplicateAlert>;
  h.Status = keep<K_STATUS, TncWbxmlStatus, tncWbxmlDuplicateStatus>;
  h.Add = keep<K_ADD, TncWbxmlAdd, tncWbxmlDuplicateAdd>;
  h.Delete = keep<K_DELETE, TncWbxmlDelete, tncWbxmlDuplicateDelete>;
  h.Replace = keep<K_REPLACE, TncWbxmlReplace, tncWbxmlDuplicateReplace>;
  h.Get = keep<K_GET, TncWbxmlGet, tncWbxmlDuplicateGet>;
  h.Put = keep<K_PUT, TncWbxmlPut, tncWbxmlDuplicatePut>;
  h.Map = keep<K_MAP, TncWbxmlMap, tncWbxmlDuplicateMap>;
  h.Results = keep<K_RESULTS, TncWbxmlResults, tncWbxmlDuplicateResults>;
  h.Copy = keep<K_COPY, TncWbxmlCopy, tncWbxmlDuplicateCopy>;
  h.Exec = keep<K_EXEC, TncWbxmlExec, tncWbxmlDuplicateExec>;
  h.Move = keep<K_MOVE, TncWbxmlMove, tncWbxmlDuplicateMove>;
  h.Search = keep<K_SEARCH, TncWbxmlSearch, tncWbxmlDuplicateSearch>;
  TncDataBuffer *in = nullptr;
  // One byte more than the message, so an empty message still asks for a non-zero size.
  code = tncBufferCreate(&in, static_cast<uint32_t>(message.size()) + 1);
  // Each step runs only if the one before it succeeded, and the first error code is returned.
  // Entries read before an error stay in the replay, and a container that never reached its END
  // keeps a null record.
  if (code == 0) code = tncBufferAppend(in, message.data(), static_cast<uint32_t>(message.size()));
  if (code == 0) code = tncWbxmlDecoderStructInit(d, in);
  if (code == 0) code = tncWbxmlDecoder(d);
  tncBufferDelete(in);
  tncWbxmlDecoderStructDelete(d);
  return code;
}

// This uses the replay up: the header and records move to the encoder and the taken marks are not
// reset, so a message can be encoded only once.
TncErrorCode encodeReplay(MessageReplay &replay, uint8_t version, Bytes *out) {
  Writing w{&replay, {}};
  TncWbxmlEncoder *e = nullptr;
  TncErrorCode code = tncWbxmlEncoderStructCreate(&e, &w, version);
  if (code != 0) return code;
  TncWbxmlEncoderCallbacks &cb = e->callbacks;
  cb.SyncHeader = [](void *u, TncWbxmlSyncHdr **h) {
    MessageReplay *m = static_cast<Writing *>(u)->replay;
    *h = m->header;
    // Cleared because the encoder owns the header now and the replay's destructor would otherwise
    // release it too.
    m->header = nullptr;
    return 0;
  };
  cb.EndBody = [](void *u, int32_t *final) {
    *final = static_cast<Writing *>(u)->replay->final;
    return 0;
  };
  cb.Sync = give<TncWbxmlSync, K_SYNC>;
  cb.Atomic = give<TncWbxmlAtomic, K_ATOMIC>;
  cb.Sequence = give<TncWbxmlSequence, K_SEQUENCE>;
  cb.Alert = give<TncWbxmlAlert, K_ALERT>;
  cb.Status = give<TncWbxmlStatus, K_STATUS>;
  cb.Add = give<TncWbxmlAdd, K_ADD>;
  cb.Delete = give<TncWbxmlDelete, K_DELETE>;
  cb.Replace = give<TncWbxmlReplace, K_REPLACE>;
  cb.Put = give<TncWbxmlPut, K_PUT>;
  cb.Get = give<TncWbxmlGet, K_GET>;
  cb.Map = give<TncWbxmlMap, K_MAP>;
  cb.Results = give<TncWbxmlResults, K_RESULTS>;
  cb.Copy = give<TncWbxmlCopy, K_COPY>;
  cb.Exec = give<TncWbxmlExec, K_EXEC>;
  cb.Move = give<TncWbxmlMove, K_MOVE>;
  cb.Search = give<TncWbxmlSearch, K_SEARCH>;
  code = tncWbxmlEncoderStructInit(e);
  if (code == 0) code = tncWbxmlEncoder(e);
  const uint8_t *bytes = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
  // Copied before the encoder and its buffer are deleted, also after an error, so the returned
  // code decides whether the bytes are a complete message.
  out->assign(bytes, bytes + tncWbxmlEncoderGetSize(e));
  tncWbxmlEncoderStructDelete(e);
  return code;
}
