// Compact text of SyncML element records, written from each record's field
// table: Name{Field=value Child{...}}; absent fields are left out.
#include "record_text.h"

#include "tnc_wbxml_fields.h"

namespace {

// Renders any record as one line by recursing through its field table, so a single routine serves
// every kind and the overloads at the end only pick the table and the printed name. Character data
// leaves that walk for pcdataText, which escapes by length and returns to fieldsText for an anchor
// extension; the two call each other, hence this forward declaration. A null record becomes empty
// text at any depth.
std::string pcdataText(const TncWbxmlPcdata *p);

// Name{...} of a record, "" for NULL.
std::string fieldsText(const TncWbxmlRecordType *type, const char *name, const void *record) {
  if (record == nullptr) return "";
  if (type == &g_tWbxmlPcdataType) return pcdataText(static_cast<const TncWbxmlPcdata *>(record));
  std::string s = std::string(name) + "{";
  // Empty pieces are dropped before a separator is written, so an absent child leaves no double
  // space. The test on the last character keeps the first piece tight against the brace, as in
  // Alert{CmdID=1 Item{...}}.
  auto add = [&s](const std::string &t) {
    if (t.empty()) return;
    if (s.back() != '{') s += " ";
    s += t;
  };
  for (uint8_t i = 0; i < type->count; ++i) {
    const TncWbxmlField &f = type->fields[i];
    const void *slot = tncWbxmlFieldAt(record, f);
    switch (f.kind) {
      case TNC_FIELD_STRING: {
        // The slot is the address of the member, so one dereference yields the string pointer. An
        // empty string still prints as "Name=", which keeps it distinct from a null one.
        const char *v = *static_cast<char *const *>(slot);
        if (v != nullptr) add(std::string(f.name) + "=" + v);
        break;
      }
      case TNC_FIELD_FLAG:
        if (*static_cast<const int32_t *>(slot) != 0) add(f.name);
        break;
      case TNC_FIELD_RECORD: {
        std::string inner = fieldsText(f.type, f.type->name, *static_cast<void *const *>(slot));
        // A field named apart from its record (Chal, Field, Record) wraps it.
        bool wrap = f.type != &g_tWbxmlPcdataType && std::string(f.name) != f.type->name;
        // A filter's Field holding an Item prints as Field{Item{...}}; without the wrapper it
        // would look the same as its Record. An absent one adds nothing, not an empty Field{}.
        add(wrap && !inner.empty() ? std::string(f.name) + "{" + inner + "}" : inner);
        break;
      }
      case TNC_FIELD_LIST:
      case TNC_FIELD_STRINGS: {
        const TncList *l = *static_cast<TncList *const *>(slot);
        // A null list and an empty list give the same text, so comparing texts cannot tell them
        // apart.
        for (const TncListNode *n = l ? l->head : nullptr; n != nullptr; n = n->next) {
          if (f.kind == TNC_FIELD_LIST)
            add(fieldsText(f.type, f.type->name, n->element));
          else
            add(std::string(f.name) + "=" + static_cast<const char *>(n->element));
        }
        break;
      }
      case TNC_FIELD_BORROWED:
        break;  // the commands are written where they stand
    }
  }
  return s + "}";
}

std::string pcdataText(const TncWbxmlPcdata *p) {
  if (p == nullptr) return "";
  std::string content;
  if (p->content != nullptr) {
    for (uint32_t i = 0; i < p->length; ++i) {
      unsigned char c = p->content[i];
      // The backslash is escaped too, so a literal one cannot be mistaken for an escape. A
      // carriage return, 0x0D, has the halves 0 and 13 and prints as \x0D.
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
  // Kind and length come before the content, so equal bytes of different kinds still differ. An
  // anchor extension with no content gives Data2(0)=Anchor{Next=5}.
  return "Data" + std::to_string(p->kind) + "(" + std::to_string(p->length) + ")=" + content +
         fieldsText(&g_tWbxmlAnchorType, "Anchor", p->extension);
}

}  // namespace

std::string recordText(const TncWbxmlMeta *m) {
  return fieldsText(&g_tWbxmlMetaType, "Meta", m);
}
std::string recordText(const TncWbxmlItem *i) {
  return fieldsText(&g_tWbxmlItemType, "Item", i);
}
std::string recordText(const TncWbxmlSyncHdr *h) {
  return fieldsText(&g_tWbxmlSyncHdrType, "SyncHdr", h);
}
std::string recordText(const TncWbxmlAlert *c) {
  return fieldsText(&g_tWbxmlAlertType, "Alert", c);
}
std::string recordText(const TncWbxmlStatus *c) {
  return fieldsText(&g_tWbxmlStatusType, "Status", c);
}
std::string recordText(const char *name, const TncWbxmlAdd *c) {
  return fieldsText(&g_tWbxmlAddType, name, c);
}
std::string recordText(const TncWbxmlDelete *c) {
  return fieldsText(&g_tWbxmlDeleteType, "Delete", c);
}
std::string recordText(const char *name, const TncWbxmlGet *c) {
  return fieldsText(&g_tWbxmlGetType, name, c);
}
std::string recordText(const TncWbxmlResults *c) {
  return fieldsText(&g_tWbxmlResultsType, "Results", c);
}
std::string recordText(const TncWbxmlMap *c) {
  return fieldsText(&g_tWbxmlMapType, "Map", c);
}
std::string recordText(const TncWbxmlExec *c) {
  return fieldsText(&g_tWbxmlExecType, "Exec", c);
}
std::string recordText(const TncWbxmlSearch *c) {
  return fieldsText(&g_tWbxmlSearchType, "Search", c);
}
std::string recordText(const TncWbxmlSync *c) {
  return fieldsText(&g_tWbxmlSyncType, "Sync", c);
}
std::string recordText(const TncWbxmlAtomic *c) {
  return fieldsText(&g_tWbxmlAtomicType, "Atomic", c);
}
std::string recordText(const TncWbxmlSequence *c) {
  return fieldsText(&g_tWbxmlSequenceType, "Sequence", c);
}
