#include "record_text.h"

namespace {

class Text {
 public:
  explicit Text(const char *name) : s_(name) { s_ += "{"; }
  Text &str(const char *name, const char *v) {
    if (v != nullptr) add(std::string(name) + "=" + v);
    return *this;
  }
  Text &flag(const char *name, int32_t v) {
    if (v != 0) add(name);
    return *this;
  }
  Text &sub(const std::string &t) {
    if (!t.empty()) add(t);
    return *this;
  }
  template <typename F>
  Text &list(const TncList *l, F each) {
    if (l == nullptr) return *this;
    for (const TncListNode *n = l->head; n != nullptr; n = n->next) sub(each(n->element));
    return *this;
  }
  std::string done() { return s_ + "}"; }

 private:
  void add(const std::string &t) {
    if (s_.back() != '{') s_ += " ";
    s_ += t;
  }
  std::string s_;
};

std::string anchorText(const TncWbxmlAnchor *a) {
  if (a == nullptr) return "";
  return Text("Anchor").str("Last", a->Last).str("Next", a->Next).done();
}

std::string memText(const TncWbxmlMem *m) {
  if (m == nullptr) return "";
  return Text("Mem")
      .str("SharedMem", m->SharedMem)
      .str("FreeMem", m->FreeMem)
      .str("FreeID", m->FreeID)
      .done();
}

std::string sourceText(const TncWbxmlSource *s) {
  if (s == nullptr) return "";
  return Text("Source").str("LocURI", s->LocURI).str("LocName", s->LocName).done();
}

std::string credText(const TncWbxmlCred *c) {
  if (c == nullptr) return "";
  return Text("Cred").str("Data", c->Data).sub(recordText(c->Meta)).done();
}

std::string filterText(const TncWbxmlFilter *f);

std::string targetText(const TncWbxmlTarget *t) {
  if (t == nullptr) return "";
  return Text("Target")
      .str("LocURI", t->LocURI)
      .str("LocName", t->LocName)
      .sub(filterText(t->Filter))
      .done();
}

std::string wrap(const char *name, const std::string &inner) {
  return inner.empty() ? "" : std::string(name) + "{" + inner + "}";
}

std::string filterText(const TncWbxmlFilter *f) {
  if (f == nullptr) return "";
  return Text("Filter")
      .str("FilterType", f->FilterType)
      .sub(wrap("Field", recordText(f->Field)))
      .sub(wrap("Record", recordText(f->Record)))
      .sub(recordText(f->Meta))
      .done();
}

std::string pcdataText(const TncWbxmlPcdata *p) {
  if (p == nullptr) return "";
  std::string content;
  if (p->content != nullptr) {
    for (uint32_t i = 0; i < p->length; ++i) {
      unsigned char c = p->content[i];
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        content += static_cast<char>(c);
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        content += "\\x";
        content += kHex[c >> 4];
        content += kHex[c & 15];
      }
    }
  }
  return "Data" + std::to_string(p->kind) + "(" + std::to_string(p->length) + ")=" + content +
         anchorText(p->extension);
}

std::string itemsOf(Text &t, const TncList *items) {
  t.list(items, [](void *e) { return recordText(static_cast<TncWbxmlItem *>(e)); });
  return "";
}

std::string mapItemText(const TncWbxmlMapItem *m) {
  return Text("MapItem").sub(targetText(m->Target)).sub(sourceText(m->Source)).done();
}

std::string stringText(const char *name, void *e) {
  return std::string(name) + "=" + static_cast<const char *>(e);
}

}  // namespace

std::string recordText(const TncWbxmlMeta *m) {
  if (m == nullptr) return "";
  return Text("Meta")
      .str("Type", m->Type)
      .str("Format", m->Format)
      .str("Mark", m->Mark)
      .str("Size", m->Size)
      .str("NextNonce", m->NextNonce)
      .str("Version", m->Version)
      .str("MaxMsgSize", m->MaxMsgSize)
      .str("MaxObjSize", m->MaxObjSize)
      .str("EMI", m->EMI)
      .sub(memText(m->Mem))
      .sub(anchorText(m->Anchor))
      .done();
}

std::string recordText(const TncWbxmlItem *i) {
  if (i == nullptr) return "";
  return Text("Item")
      .sub(targetText(i->Target))
      .sub(sourceText(i->Source))
      .str("TargetParent", i->TargetParent)
      .str("SourceParent", i->SourceParent)
      .flag("MoreData", i->MoreData)
      .sub(recordText(i->Meta))
      .sub(pcdataText(i->Data))
      .done();
}

std::string recordText(const TncWbxmlSyncHdr *h) {
  return Text("SyncHdr")
      .str("VerDTD", h->VerDTD)
      .str("VerProto", h->VerProto)
      .str("SessionID", h->SessionID)
      .str("MsgID", h->MsgID)
      .sub(targetText(h->Target))
      .sub(sourceText(h->Source))
      .str("RespURI", h->RespURI)
      .flag("NoResp", h->NoResp)
      .sub(credText(h->Cred))
      .sub(recordText(h->Meta))
      .done();
}

std::string recordText(const TncWbxmlAlert *c) {
  Text t("Alert");
  t.str("CmdID", c->CmdID).flag("NoResp", c->NoResp).str("Data", c->Data).sub(credText(c->Cred));
  itemsOf(t, c->ItemList);
  return t.str("Correlator", c->Correlator).done();
}

std::string recordText(const TncWbxmlStatus *c) {
  Text t("Status");
  t.str("CmdID", c->CmdID)
      .str("MsgRef", c->MsgRef)
      .str("CmdRef", c->CmdRef)
      .str("Cmd", c->Cmd)
      .str("Data", c->Data)
      .list(c->TargetRefList, [](void *e) { return stringText("TargetRef", e); })
      .list(c->SourceRefList, [](void *e) { return stringText("SourceRef", e); })
      .sub(credText(c->Cred))
      .sub(wrap("Chal", recordText(c->Chal)));
  itemsOf(t, c->ItemList);
  return t.done();
}

std::string recordText(const char *name, const TncWbxmlAdd *c) {
  Text t(name);
  t.str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta));
  itemsOf(t, c->ItemList);
  return t.done();
}

std::string recordText(const TncWbxmlDelete *c) {
  Text t("Delete");
  t.str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .flag("Archive", c->Archive)
      .flag("SftDel", c->SftDel)
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta));
  itemsOf(t, c->ItemList);
  return t.done();
}

std::string recordText(const char *name, const TncWbxmlGet *c) {
  Text t(name);
  t.str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .str("Lang", c->Lang)
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta));
  itemsOf(t, c->ItemList);
  return t.done();
}

std::string recordText(const TncWbxmlResults *c) {
  Text t("Results");
  t.str("CmdID", c->CmdID)
      .str("MsgRef", c->MsgRef)
      .str("CmdRef", c->CmdRef)
      .str("TargetRef", c->TargetRef)
      .str("SourceRef", c->SourceRef)
      .sub(recordText(c->Meta));
  itemsOf(t, c->ItemList);
  return t.done();
}

std::string recordText(const TncWbxmlMap *c) {
  return Text("Map")
      .str("CmdID", c->CmdID)
      .sub(targetText(c->Target))
      .sub(sourceText(c->Source))
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta))
      .list(c->MapItemList, [](void *e) { return mapItemText(static_cast<TncWbxmlMapItem *>(e)); })
      .done();
}

std::string recordText(const TncWbxmlExec *c) {
  return Text("Exec")
      .str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta))
      .sub(recordText(c->Item))
      .str("Correlator", c->Correlator)
      .done();
}

std::string recordText(const TncWbxmlSearch *c) {
  return Text("Search")
      .str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .flag("NoResults", c->NoResults)
      .str("Lang", c->Lang)
      .sub(targetText(c->Target))
      .list(c->SourceList, [](void *e) { return sourceText(static_cast<TncWbxmlSource *>(e)); })
      .sub(credText(c->Cred))
      .sub(recordText(c->Meta))
      .sub(pcdataText(c->Data))
      .done();
}

std::string recordText(const TncWbxmlSync *c) {
  return Text("Sync")
      .str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .sub(targetText(c->Target))
      .sub(sourceText(c->Source))
      .str("NumberOfChanges", c->NumberOfChanges)
      .sub(recordText(c->Meta))
      .sub(credText(c->Cred))
      .done();
}

std::string recordText(const TncWbxmlAtomic *c) {
  return Text("Atomic")
      .str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .sub(recordText(c->Meta))
      .done();
}

std::string recordText(const TncWbxmlSequence *c) {
  return Text("Sequence")
      .str("CmdID", c->CmdID)
      .flag("NoResp", c->NoResp)
      .sub(recordText(c->Meta))
      .done();
}
