// Element trees to records and back, field by field: the Meta fields and
// the string fields of each command go through tables; items, credentials,
// targets and sources through one routine each.
#include "node_records.h"

#include "tnc_list.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace syncml_server {

namespace {

// Put on the children of a Meta and on an Anchor inside Data; the Meta element itself gets no
// namespace here.
const char kMetinf[] = "syncml:metinf";

// The records are built without constructors. fillStrings tests fields for NULL before anything is
// written to them, so the memory has to come back zeroed.
template <typename T>
T *alloc() {
  return static_cast<T *>(tncMemAlloc(sizeof(T)));
}

// A child's text as a record string, NULL when the child is absent.
char *dup(const Node &n, const char *path) {
  // The path may go down more than one level, as "TargetParent/LocURI" does. A child that is
  // present but has no text still goes through tncStrDup, which keeps it apart from an absent one.
  const Node *c = n.at(path);
  return c ? tncStrDup(c->text.c_str()) : nullptr;
}

// The reverse of dup: NULL adds no element, while an empty string adds an element without text.
void text(Node &n, const char *name, const char *value, const char *ns = "") {
  if (value == nullptr) return;
  Node &k = n.kids.emplace_back();
  k.name = name;
  k.ns = ns;
  k.text = value;
}

// Ties an element name to a member of the record R, so that one table drives both fillStrings and
// addStrings and the two directions cannot drift apart.
template <typename R>
struct StringField {
  const char *name;
  char *R::*field;
};

// In the order of the MetInf DTD; the Anchor goes after the Size.
const StringField<TncWbxmlMeta> kMetaFields[] = {
    {"Format", &TncWbxmlMeta::Format},
    {"Type", &TncWbxmlMeta::Type},
    {"Mark", &TncWbxmlMeta::Mark},
    {"Size", &TncWbxmlMeta::Size},
    {"Version", &TncWbxmlMeta::Version},
    {"NextNonce", &TncWbxmlMeta::NextNonce},
    {"MaxMsgSize", &TncWbxmlMeta::MaxMsgSize},
    {"MaxObjSize", &TncWbxmlMeta::MaxObjSize},
    {"EMI", &TncWbxmlMeta::EMI},
};
// Serves both places an Anchor can stand: inside a Meta and inside the Data of an item.
const StringField<TncWbxmlAnchor> kAnchorFields[] = {{"Last", &TncWbxmlAnchor::Last},
                                                     {"Next", &TncWbxmlAnchor::Next}};
const StringField<TncWbxmlMem> kMemFields[] = {{"SharedMem", &TncWbxmlMem::SharedMem},
                                               {"FreeMem", &TncWbxmlMem::FreeMem},
                                               {"FreeID", &TncWbxmlMem::FreeID}};
// Only the plain string children are listed; Target, Source, NoResp, Cred and Meta need their own
// routines and follow in syncHdrRecord and syncHdrNode.
const StringField<TncWbxmlSyncHdr> kSyncHdrFields[] = {
    {"VerDTD", &TncWbxmlSyncHdr::VerDTD},       {"VerProto", &TncWbxmlSyncHdr::VerProto},
    {"SessionID", &TncWbxmlSyncHdr::SessionID}, {"MsgID", &TncWbxmlSyncHdr::MsgID},
    {"RespURI", &TncWbxmlSyncHdr::RespURI},
};
// Data is a string as well but is left out, because statusNode writes it after the references,
// Cred and Chal, and a table is written in one run.
const StringField<TncWbxmlStatus> kStatusFields[] = {
    {"CmdID", &TncWbxmlStatus::CmdID},
    {"MsgRef", &TncWbxmlStatus::MsgRef},
    {"CmdRef", &TncWbxmlStatus::CmdRef},
    {"Cmd", &TncWbxmlStatus::Cmd},
};
const StringField<TncWbxmlResults> kResultsFields[] = {
    {"CmdID", &TncWbxmlResults::CmdID},         {"MsgRef", &TncWbxmlResults::MsgRef},
    {"CmdRef", &TncWbxmlResults::CmdRef},       {"TargetRef", &TncWbxmlResults::TargetRef},
    {"SourceRef", &TncWbxmlResults::SourceRef},
};

// One pass over the children; the first child of a name fills its field.
template <typename R, size_t N>
void fillStrings(R *r, const Node &n, const StringField<R> (&fields)[N]) {
  // Children may come in any order, and names that are not in the table are passed over, since the
  // caller picks those up itself.
  for (const Node &k : n.kids)
    for (const StringField<R> &f : fields)
      if (k.name == f.name) {
        // A filled field is kept, so no earlier string is lost: of two CmdID children "1" and "2"
        // the record holds "1". The break stands outside this test and ends the table search for
        // the repeated name too.
        if (r->*f.field == nullptr) r->*f.field = tncStrDup(k.text.c_str());
        break;
      }
}

// Elements come out in table order whatever order they were read in, so reordering a table changes
// the message. NULL fields are skipped by text.
template <typename R, size_t N>
void addStrings(Node &n, const R &r, const StringField<R> (&fields)[N], const char *ns = "") {
  for (const StringField<R> &f : fields) text(n, f.name, r.*f.field, ns);
}

// Takes a pointer so that the result of child() can be passed straight in: an absent element
// becomes a NULL record. Fields outside the table are left for the caller to set.
template <typename R, size_t N>
R *stringsRecord(const Node *n, const StringField<R> (&fields)[N]) {
  if (n == nullptr) return nullptr;
  R *r = alloc<R>();
  if (r) fillStrings(r, *n, fields);
  return r;
}

TncWbxmlMeta *metaRecord(const Node *n) {
  TncWbxmlMeta *m = stringsRecord(n, kMetaFields);
  if (m == nullptr) return nullptr;
  // Anchor and Mem are elements with children of their own, so each becomes a nested record, or
  // NULL when the Meta lacks it.
  m->Anchor = stringsRecord(n->child("Anchor"), kAnchorFields);
  m->Mem = stringsRecord(n->child("Mem"), kMemFields);
  return m;
}

// An element without LocURI and LocName still gives a record, with both fields NULL; addLoc then
// writes no element for it on the way back.
TncWbxmlTarget *targetRecord(const Node *n) {
  if (n == nullptr) return nullptr;
  auto *t = alloc<TncWbxmlTarget>();
  t->LocURI = dup(*n, "LocURI");
  t->LocName = dup(*n, "LocName");
  return t;
}

TncWbxmlSource *sourceRecord(const Node *n) {
  if (n == nullptr) return nullptr;
  auto *s = alloc<TncWbxmlSource>();
  s->LocURI = dup(*n, "LocURI");
  s->LocName = dup(*n, "LocName");
  return s;
}

TncWbxmlCred *credRecord(const Node *n) {
  if (n == nullptr) return nullptr;
  auto *c = alloc<TncWbxmlCred>();
  c->Data = dup(*n, "Data");
  // The Meta is read even when Data is missing; each part of the credential stands by itself.
  c->Meta = metaRecord(n->child("Meta"));
  return c;
}

// Data holding an Anchor is the extension kind; any other is a string.
TncWbxmlPcdata *dataRecord(const Node *n) {
  if (n == nullptr) return nullptr;
  if (const Node *anchor = n->child("Anchor")) {
    // The kind has to match the member that is set, because addData looks at kind first to choose
    // between extension and content.
    auto *p = alloc<TncWbxmlPcdata>();
    p->kind = TNC_PCDATA_EXTENSION;
    p->extension = stringsRecord(anchor, kAnchorFields);
    return p;
  }
  return tncWbxmlNewPcdata(n->text.c_str());
}

TncWbxmlItem *itemRecord(const Node &n) {
  auto *i = alloc<TncWbxmlItem>();
  i->Target = targetRecord(n.child("Target"));
  i->Source = sourceRecord(n.child("Source"));
  // In the tree the parent is an element around a LocURI, in the record just the string; addItems
  // puts the wrapper back through addLoc.
  i->TargetParent = dup(n, "TargetParent/LocURI");
  i->SourceParent = dup(n, "SourceParent/LocURI");
  // Flags are read by presence alone: the text of the element plays no part.
  i->MoreData = n.child("MoreData") != nullptr;
  i->Meta = metaRecord(n.child("Meta"));
  i->Data = dataRecord(n.child("Data"));
  return i;
}

// A list of one record per child of that name; NULL when there is none.
template <typename R>
TncList *listOf(const Node &n, const char *name, R *(*make)(const Node &)) {
  TncList *list = nullptr;
  for (const Node *k : n.all(name)) {
    R *r = make(*k);
    // tncListCreate takes the first element along with the list, so it can run only once a child
    // is found. Three Item children mean one create and two appends.
    if (list == nullptr)
      tncListCreate(&list, r);
    else
      tncListAppend(list, r);
  }
  return list;
}

// Gives the text of the element itself, where dup takes that of a child; this is the shape listOf
// needs for TargetRef and SourceRef.
char *textRecord(const Node &n) {
  return tncStrDup(n.text.c_str());
}

TncWbxmlMapItem *mapItemRecord(const Node &n) {
  auto *m = alloc<TncWbxmlMapItem>();
  m->Target = targetRecord(n.child("Target"));
  m->Source = sourceRecord(n.child("Source"));
  return m;
}

Node metaNode(const TncWbxmlMeta *m) {
  // 11 is the most children a Meta can get here: the nine table fields, Anchor and Mem.
  Node n = sized("Meta", 11);
  if (m == nullptr) return n;
  for (const StringField<TncWbxmlMeta> &f : kMetaFields) {
    text(n, f.name, m->*f.field, kMetinf);
    // The test is on which field the loop has reached, not on its value, so the Anchor is written
    // in this place even when Size is NULL and gave no element.
    if (f.field == &TncWbxmlMeta::Size && m->Anchor) {
      Node a = sized("Anchor", 2);
      a.ns = kMetinf;
      addStrings(a, *m->Anchor, kAnchorFields, kMetinf);
      n.add(std::move(a));
    }
  }
  if (m->Mem) {
    Node mem = sized("Mem", 3);
    mem.ns = kMetinf;
    addStrings(mem, *m->Mem, kMemFields, kMetinf);
    n.add(std::move(mem));
  }
  return n;
}

void addMeta(Node &n, const TncWbxmlMeta *m) {
  if (m) n.add(metaNode(m));
}

// Also used for TargetParent and SourceParent, which have no name and pass NULL for locName.
void addLoc(Node &n, const char *name, const char *uri, const char *locName) {
  if (uri == nullptr && locName == nullptr) return;
  Node l = sized(name, 2);
  text(l, "LocURI", uri);
  text(l, "LocName", locName);
  n.add(std::move(l));
}

void addTarget(Node &n, const TncWbxmlTarget *t) {
  if (t) addLoc(n, "Target", t->LocURI, t->LocName);
}

void addSource(Node &n, const TncWbxmlSource *s) {
  if (s) addLoc(n, "Source", s->LocURI, s->LocName);
}

// Meta goes ahead of Data, so the format and type of the credential come before the value they
// describe.
void addCred(Node &n, const TncWbxmlCred *c) {
  if (c == nullptr) return;
  Node cred = sized("Cred", 2);
  addMeta(cred, c->Meta);
  text(cred, "Data", c->Data);
  n.add(std::move(cred));
}

// Any record gives a Data element, even one with neither content nor extension, so that empty Data
// is kept apart from no Data.
void addData(Node &n, const TncWbxmlPcdata *p) {
  if (p == nullptr) return;
  Node d = sized("Data", 1);
  if (p->kind == TNC_PCDATA_EXTENSION) {
    if (p->extension) {
      Node a = sized("Anchor", 2);
      a.ns = kMetinf;
      addStrings(a, *p->extension, kAnchorFields, kMetinf);
      d.add(std::move(a));
    }
  } else if (p->content) {
    // The length comes from the record, not from a terminator, so content with zero bytes in it is
    // copied whole.
    d.text.assign(reinterpret_cast<const char *>(p->content), p->length);
  }
  n.add(std::move(d));
}

// The counterpart of the presence tests in the record routines: a set flag is an empty element, a
// clear one is nothing at all.
void addFlag(Node &n, const char *name, int32_t set) {
  if (set) n.add(el(name));
}

// A NULL list, which is what listOf gives for no children, is visited as an empty one. The
// elements are untyped, so each callback must cast to the type its list was built with.
template <typename F>
void forEach(const TncList *list, F f) {
  for (const TncListNode *k = list ? list->head : nullptr; k; k = k->next) f(k->element);
}

void addItems(Node &n, const TncList *items) {
  forEach(items, [&](void *x) {
    const auto &i = *static_cast<const TncWbxmlItem *>(x);
    // Seven covers Target, Source, the two parents, Meta, Data and MoreData.
    Node item = sized("Item", 7);
    addTarget(item, i.Target);
    addSource(item, i.Source);
    addLoc(item, "TargetParent", i.TargetParent, nullptr);
    addLoc(item, "SourceParent", i.SourceParent, nullptr);
    addMeta(item, i.Meta);
    addData(item, i.Data);
    addFlag(item, "MoreData", i.MoreData);
    n.add(std::move(item));
  });
}

void addStringList(Node &n, const char *name, const TncList *list) {
  forEach(list, [&](void *x) { text(n, name, static_cast<const char *>(x)); });
}

// Add, Replace, Delete, Get and Put: CmdID, NoResp, their own fields, Cred,
// Meta and the items.
template <typename T>
T *commandRecord(const Node &n) {
  auto *r = alloc<T>();
  r->CmdID = dup(n, "CmdID");
  r->NoResp = n.child("NoResp") != nullptr;
  r->Cred = credRecord(n.child("Cred"));
  r->Meta = metaRecord(n.child("Meta"));
  r->ItemList = listOf(n, "Item", itemRecord);
  return r;
}

// The own callback adds the fields of one command between NoResp and Cred, which fixes their place
// in the element.
template <typename T, typename Own>
Node commandNode(const char *name, const T &r, Own own) {
  // The size is an upper bound: a Delete with three items asks for 7 + 3 = 10 and adds at most
  // CmdID, NoResp, two flags, Cred, Meta and three items, which is 9.
  Node n = sized(name, 7 + static_cast<size_t>(tncListGetCount(r.ItemList)));
  text(n, "CmdID", r.CmdID);
  addFlag(n, "NoResp", r.NoResp);
  own(n);
  addCred(n, r.Cred);
  addMeta(n, r.Meta);
  addItems(n, r.ItemList);
  return n;
}

}  // namespace

TncWbxmlSyncHdr *syncHdrRecord(const Node &n) {
  TncWbxmlSyncHdr *h = stringsRecord(&n, kSyncHdrFields);
  h->Target = targetRecord(n.child("Target"));
  h->Source = sourceRecord(n.child("Source"));
  h->NoResp = n.child("NoResp") != nullptr;
  h->Cred = credRecord(n.child("Cred"));
  h->Meta = metaRecord(n.child("Meta"));
  return h;
}

TncWbxmlStatus *statusRecord(const Node &n) {
  TncWbxmlStatus *s = stringsRecord(&n, kStatusFields);
  s->Data = dup(n, "Data");
  s->TargetRefList = listOf<char>(n, "TargetRef", textRecord);
  s->SourceRefList = listOf<char>(n, "SourceRef", textRecord);
  s->Cred = credRecord(n.child("Cred"));
  // The tree wraps the challenge's Meta in a Chal, while the record points at the Meta directly; a
  // Chal without a Meta leaves NULL.
  s->Chal = metaRecord(n.at("Chal/Meta"));
  s->ItemList = listOf(n, "Item", itemRecord);
  return s;
}

// Built by hand and not with commandRecord, as an Alert has no Meta here but carries Data and a
// Correlator of its own.
TncWbxmlAlert *alertRecord(const Node &n) {
  auto *a = alloc<TncWbxmlAlert>();
  a->CmdID = dup(n, "CmdID");
  a->NoResp = n.child("NoResp") != nullptr;
  a->Data = dup(n, "Data");
  a->Cred = credRecord(n.child("Cred"));
  a->ItemList = listOf(n, "Item", itemRecord);
  a->Correlator = dup(n, "Correlator");
  return a;
}

// The element name is not kept in the record, so a Replace and an Add look alike afterwards and
// addNode has to be told the name.
TncWbxmlAdd *addRecord(const Node &n) {
  return commandRecord<TncWbxmlAdd>(n);
}

TncWbxmlDelete *deleteRecord(const Node &n) {
  auto *d = commandRecord<TncWbxmlDelete>(n);
  d->Archive = n.child("Archive") != nullptr;
  d->SftDel = n.child("SftDel") != nullptr;
  return d;
}

TncWbxmlGet *getRecord(const Node &n) {
  auto *g = commandRecord<TncWbxmlGet>(n);
  g->Lang = dup(n, "Lang");
  return g;
}

TncWbxmlResults *resultsRecord(const Node &n) {
  TncWbxmlResults *r = stringsRecord(&n, kResultsFields);
  r->Meta = metaRecord(n.child("Meta"));
  r->ItemList = listOf(n, "Item", itemRecord);
  return r;
}

TncWbxmlMap *mapRecord(const Node &n) {
  auto *m = alloc<TncWbxmlMap>();
  m->CmdID = dup(n, "CmdID");
  m->Target = targetRecord(n.child("Target"));
  m->Source = sourceRecord(n.child("Source"));
  m->Cred = credRecord(n.child("Cred"));
  m->Meta = metaRecord(n.child("Meta"));
  m->MapItemList = listOf(n, "MapItem", mapItemRecord);
  return m;
}

// Reads only the fields of the Sync itself; commands among its children are left to the caller.
TncWbxmlSync *syncRecord(const Node &n) {
  auto *s = alloc<TncWbxmlSync>();
  s->CmdID = dup(n, "CmdID");
  s->NoResp = n.child("NoResp") != nullptr;
  s->Target = targetRecord(n.child("Target"));
  s->Source = sourceRecord(n.child("Source"));
  s->NumberOfChanges = dup(n, "NumberOfChanges");
  s->Meta = metaRecord(n.child("Meta"));
  s->Cred = credRecord(n.child("Cred"));
  return s;
}

Node syncHdrNode(const TncWbxmlSyncHdr &r) {
  Node n = sized("SyncHdr", 10);
  addStrings(n, r, kSyncHdrFields);
  addTarget(n, r.Target);
  addSource(n, r.Source);
  addFlag(n, "NoResp", r.NoResp);
  addCred(n, r.Cred);
  addMeta(n, r.Meta);
  return n;
}

Node statusNode(const TncWbxmlStatus &r) {
  // Eight counts the four table strings, one TargetRef or SourceRef, Cred, Chal and Data; further
  // references go beyond it.
  Node n = sized("Status", 8 + static_cast<size_t>(tncListGetCount(r.ItemList)));
  addStrings(n, r, kStatusFields);
  addStringList(n, "TargetRef", r.TargetRefList);
  addStringList(n, "SourceRef", r.SourceRefList);
  addCred(n, r.Cred);
  if (r.Chal) n.add(el("Chal", {metaNode(r.Chal)}));
  text(n, "Data", r.Data);
  addItems(n, r.ItemList);
  return n;
}

Node alertNode(const TncWbxmlAlert &r) {
  Node n = sized("Alert", 6 + static_cast<size_t>(tncListGetCount(r.ItemList)));
  text(n, "CmdID", r.CmdID);
  addFlag(n, "NoResp", r.NoResp);
  addCred(n, r.Cred);
  text(n, "Data", r.Data);
  text(n, "Correlator", r.Correlator);
  addItems(n, r.ItemList);
  return n;
}

// An Add has no fields of its own, hence the empty callback.
Node addNode(const char *name, const TncWbxmlAdd &r) {
  return commandNode(name, r, [](Node &) {});
}

Node deleteNode(const TncWbxmlDelete &r) {
  return commandNode("Delete", r, [&](Node &n) {
    addFlag(n, "Archive", r.Archive);
    addFlag(n, "SftDel", r.SftDel);
  });
}

// The name is a parameter because Get and Put share this record.
Node getNode(const char *name, const TncWbxmlGet &r) {
  return commandNode(name, r, [&](Node &n) { text(n, "Lang", r.Lang); });
}

Node resultsNode(const TncWbxmlResults &r) {
  Node n = sized("Results", 6 + static_cast<size_t>(tncListGetCount(r.ItemList)));
  addStrings(n, r, kResultsFields);
  addMeta(n, r.Meta);
  addItems(n, r.ItemList);
  return n;
}

Node mapNode(const TncWbxmlMap &r) {
  Node n = sized("Map", 5 + static_cast<size_t>(tncListGetCount(r.MapItemList)));
  text(n, "CmdID", r.CmdID);
  addTarget(n, r.Target);
  addSource(n, r.Source);
  addCred(n, r.Cred);
  addMeta(n, r.Meta);
  // A Map holds MapItem elements and not Item, so addItems cannot be used; each pair becomes an
  // element with its own Target and Source.
  forEach(r.MapItemList, [&](void *x) {
    const auto &m = *static_cast<const TncWbxmlMapItem *>(x);
    Node item = sized("MapItem", 2);
    addTarget(item, m.Target);
    addSource(item, m.Source);
    n.add(std::move(item));
  });
  return n;
}

Node syncNode(const TncWbxmlSync &r) {
  // Seven matches the fields written below one for one; commands that the caller adds to the Sync
  // later are not counted.
  Node n = sized("Sync", 7);
  text(n, "CmdID", r.CmdID);
  addFlag(n, "NoResp", r.NoResp);
  addCred(n, r.Cred);
  addTarget(n, r.Target);
  addSource(n, r.Source);
  addMeta(n, r.Meta);
  text(n, "NumberOfChanges", r.NumberOfChanges);
  return n;
}

}  // namespace syncml_server
