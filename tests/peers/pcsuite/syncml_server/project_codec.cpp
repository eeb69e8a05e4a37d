// The project back end: the server's messages go through the project's own
// WBXML encoder (the element tree handed out as records, command kind by
// command kind, each Sync's commands while that Sync is written) and the
// phone's through its decoder (each record the handlers see becomes an
// element, commands between StartSync and EndSync inside their Sync). It
// runs in process, with no file or program in between.
#include <deque>
#include <map>
#include <string>

#include "node_records.h"
#include "server_codec.h"
#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_encoder.h"

namespace syncml_server {

namespace {

// The commands of one container, queued per name in their order.
struct Commands {
  std::map<std::string, std::deque<const Node *>> byName;
  explicit Commands(const Node *container) {
    for (const Node &k : container->kids) byName[k.name].push_back(&k);
  }
  // A body element the encoder has no builder for would be left out.
  bool onlyKnown() const {
    static const char *const kKnown[] = {"Status", "Results", "Map",    "Put", "Get",
                                         "Alert",  "Sync",    "Delete", "Add", "Replace",
                                         "Copy",   "Move",    "Final"};
    for (const auto &[name, q] : byName) {
      bool known = false;
      for (const char *k : kKnown) known = known || name == k;
      if (!known) return false;
    }
    return true;
  }
};

struct EncodeState {
  const Node *header = nullptr;
  int32_t final = 0;
  Commands body;
  std::deque<Commands> syncs;  // the body's Syncs, each with its commands
  size_t syncsWritten = 0;
  Commands *current = &body;  // the container being written
  bool ok = true;
  explicit EncodeState(const Node *b) : body(b) {
    for (const Node *s : body.byName["Sync"]) syncs.emplace_back(s);
    ok = body.onlyKnown();
  }
};

EncodeState &state(void *u) {
  return *static_cast<EncodeState *>(u);
}

// The next element of the name in the container being written, as a record.
template <typename T, T *(*Make)(const Node &)>
uint8_t next(void *u, T **out, const char *name) {
  std::deque<const Node *> &q = state(u).current->byName[name];
  *out = nullptr;
  if (q.empty()) return 0;
  *out = Make(*q.front());
  q.pop_front();
  return 0;
}

template <const char *Name, typename T, T *(*Make)(const Node &)>
uint8_t build(void *u, T **out, uint32_t) {
  return next<T, Make>(u, out, Name);
}

// A Sync's commands are pulled right after the Sync is handed out; the
// body's own come once the last Sync is done.
uint8_t buildSync(void *u, TncWbxmlSync **out, uint32_t) {
  EncodeState &s = state(u);
  s.current = &s.body;
  next<TncWbxmlSync, syncRecord>(u, out, "Sync");
  if (*out) s.current = &s.syncs[s.syncsWritten++];
  return 0;
}

constexpr char kStatus[] = "Status", kResults[] = "Results", kMap[] = "Map", kPut[] = "Put",
               kGet[] = "Get", kAlert[] = "Alert", kDelete[] = "Delete", kAdd[] = "Add",
               kReplace[] = "Replace", kCopy[] = "Copy", kMove[] = "Move";

// Decoding: each record handed over becomes an element of the container
// being read.
struct DecodeState {
  Node message = el("SyncML");
  std::vector<Node *> open;  // the body, then any Sync being read
  bool header = false;
  DecodeState() { message.kids.reserve(2); }
  Node &body() {
    if (message.kids.size() < 2) message.add(el("SyncBody"));
    return message.kids.back();
  }
  void add(Node n) {
    if (open.empty()) open.push_back(&body());
    open.back()->add(std::move(n));
  }
};

DecodeState &dstate(void *u) {
  return *static_cast<DecodeState *>(u);
}

template <typename T, Node (*Make)(const T &)>
int take(void *u, T *r) {
  dstate(u).add(Make(*r));
  return 0;
}

template <const char *Name, typename T, Node (*Make)(const char *, const T &)>
int takeNamed(void *u, T *r) {
  dstate(u).add(Make(Name, *r));
  return 0;
}

void setEncoderCallbacks(TncWbxmlEncoderCallbacks &cb) {
  cb.SyncHeader = [](void *u, TncWbxmlSyncHdr **h) {
    *h = syncHdrRecord(*state(u).header);
    return 0;
  };
  cb.EndBody = [](void *u, int32_t *final) {
    *final = state(u).final;
    return 0;
  };
  cb.Status = build<kStatus, TncWbxmlStatus, statusRecord>;
  cb.Results = build<kResults, TncWbxmlResults, resultsRecord>;
  cb.Map = build<kMap, TncWbxmlMap, mapRecord>;
  cb.Put = build<kPut, TncWbxmlPut, getRecord>;
  cb.Get = build<kGet, TncWbxmlGet, getRecord>;
  cb.Alert = build<kAlert, TncWbxmlAlert, alertRecord>;
  cb.Sync = buildSync;
  cb.Delete = build<kDelete, TncWbxmlDelete, deleteRecord>;
  cb.Add = build<kAdd, TncWbxmlAdd, addRecord>;
  cb.Replace = build<kReplace, TncWbxmlReplace, addRecord>;
  cb.Copy = build<kCopy, TncWbxmlCopy, addRecord>;
  cb.Move = build<kMove, TncWbxmlMove, addRecord>;
}

void setDecoderHandlers(TncWbxmlDecoderHandlers &h) {
  h.SyncHeader = [](void *u, TncWbxmlSyncHdr *r) {
    DecodeState &st = dstate(u);
    st.message.kids.insert(st.message.kids.begin(), syncHdrNode(*r));
    st.header = true;
    return 0;
  };
  h.EndSyncml = [](void *u, int32_t final) {
    if (final) dstate(u).body().add(el("Final"));
    return 0;
  };
  h.StartSync = [](void *u, TncWbxmlSync *r) {
    DecodeState &st = dstate(u);
    st.add(syncNode(*r));
    st.open.push_back(&st.open.back()->kids.back());
    return 0;
  };
  h.EndSync = [](void *u) {
    DecodeState &st = dstate(u);
    if (st.open.size() > 1) st.open.pop_back();
    return 0;
  };
  h.Alert = take<TncWbxmlAlert, alertNode>;
  h.Status = take<TncWbxmlStatus, statusNode>;
  h.Add = takeNamed<kAdd, TncWbxmlAdd, addNode>;
  h.Replace = takeNamed<kReplace, TncWbxmlReplace, addNode>;
  h.Copy = takeNamed<kCopy, TncWbxmlCopy, addNode>;
  h.Move = takeNamed<kMove, TncWbxmlMove, addNode>;
  h.Delete = take<TncWbxmlDelete, deleteNode>;
  h.Get = takeNamed<kGet, TncWbxmlGet, getNode>;
  h.Put = takeNamed<kPut, TncWbxmlPut, getNode>;
  h.Map = take<TncWbxmlMap, mapNode>;
  h.Results = take<TncWbxmlResults, resultsNode>;
}

// One encoder, one decoder per SyncML version and one input buffer for the
// codec's life, as the agent keeps them for a session.
class ProjectCodec : public ServerCodec {
 public:
  ~ProjectCodec() override {
    tncWbxmlEncoderStructDelete(encoder_);
    for (TncWbxmlDecoder *d : decoders_) tncWbxmlDecoderStructDelete(d);
    if (input_ != nullptr) tncBufferDelete(input_);
  }

  Bytes encode(const Node &message) override {
    const Node *hdr = message.child("SyncHdr"), *body = message.child("SyncBody");
    if (!hdr || !body) return {};
    EncodeState s(body);
    if (!s.ok) return {};
    s.header = hdr;
    s.final = body->child("Final") != nullptr;
    if (encoder_ == nullptr) {
      if (tncWbxmlEncoderStructCreate(&encoder_, nullptr, TNC_SYNCML_12) != 0) return {};
      setEncoderCallbacks(encoder_->callbacks);
    }
    TncWbxmlEncoder *e = encoder_;
    e->user = &s;
    Bytes out;
    if (tncWbxmlEncoderStructInit(e) == 0 && tncWbxmlEncoder(e) == 0) {
      const uint8_t *bytes = tncBufferGetData(tncWbxmlEncoderGetBuffer(e), 0);
      out.assign(bytes, bytes + tncWbxmlEncoderGetSize(e));
    }
    e->user = nullptr;
    return out;
  }

  bool decode(const Bytes &message, Node *out) override {
    if (input_ == nullptr && tncBufferCreate(&input_, 1024) != 0) return false;
    tncBufferReset(input_);
    if (tncBufferAppend(input_, message.data(), static_cast<uint32_t>(message.size())) != 0)
      return false;
    // The phone names its SyncML version in the document type; each
    // version is tried until one is taken.
    for (uint8_t version : {TNC_SYNCML_12, TNC_SYNCML_11, TNC_SYNCML_10}) {
      TncErrorCode code = decodeAs(version, out);
      if (code != TNC_ERROR_WBXML_VERSION) return code == 0;
    }
    return false;
  }

 private:
  TncErrorCode decodeAs(uint8_t version, Node *out) {
    TncWbxmlDecoder *&d = decoders_[version - 1];
    if (d == nullptr) {
      TncErrorCode code = tncWbxmlDecoderStructCreate(&d, nullptr, version);
      if (code != 0) return code;
      setDecoderHandlers(d->handlers);
    }
    DecodeState s;
    d->user = &s;
    TncErrorCode code = tncWbxmlDecoderStructInit(d, input_);
    if (code == 0) code = tncWbxmlDecoder(d);
    d->user = nullptr;
    if (code == 0 && !s.header) code = TNC_ERROR_WBXML_NOT_EXIST_TAG;
    if (code == 0) {
      s.body();
      *out = std::move(s.message);
    }
    return code;
  }

  TncWbxmlEncoder *encoder_ = nullptr;
  TncWbxmlDecoder *decoders_[3] = {};
  TncDataBuffer *input_ = nullptr;
};

}  // namespace

std::unique_ptr<ServerCodec> projectCodec() {
  return std::make_unique<ProjectCodec>();
}

}  // namespace syncml_server
