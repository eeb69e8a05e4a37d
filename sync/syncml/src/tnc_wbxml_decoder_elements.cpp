// Readers of the structured elements inside commands: one reader for every
// record whose children its field table describes, and the hand-written
// ones where a rule is special (Meta and its page switch, Chal, the Data of
// an Item or a Search, the elements that only wrap a field).
#include "tnc_wbxml_decoder_elements.h"

namespace wbxml {

namespace {

TncErrorCode readSub(Reader &r, uint8_t token, const TncWbxmlField &f, void **slot);

// Reads the start of an element; `content` reads what follows when the
// element has content (an empty element yields nothing).
template <typename F>
TncErrorCode openElement(Reader &r, uint8_t token, F content) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(token, &hasContent));
  return hasContent ? content() : 0;
}

TncErrorCode readMetaContent(Reader &r, TncWbxmlMeta *m) {
  // The MetInf page must be selected first.
  uint8_t b;
  TNC_TRY(r.readByte(&b));
  if (b != kSwitchPage) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  TNC_TRY(r.readByte(&b));
  if (b != kPageMetinf) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  return readChildren(r, true, [&](uint8_t t) { return readField(r, &g_tWbxmlMetaType, m, t); });
}

// SourceParent and TargetParent: their LocURI goes straight into the Item.
TncErrorCode readParent(Reader &r, uint8_t token, char **slot) {
  return openElement(r, token, [&]() -> TncErrorCode {
    return readChildren(r, false, [&](uint8_t t) -> TncErrorCode {
      if (t == SML_LOCURI) return r.readString(t, slot);
      return TNC_ERROR_WBXML_UNEXPECTED_TAG;
    });
  });
}

// Field and Record of a Filter, each holding one Item.
TncErrorCode readItemHolder(Reader &r, uint8_t token, TncWbxmlItem **slot) {
  return openElement(r, token, [&]() -> TncErrorCode {
    return readChildren(r, false, [&](uint8_t t) -> TncErrorCode {
      if (t == SML_ITEM)
        return readSlotOf(r, t, &g_tWbxmlItemType, reinterpret_cast<void **>(slot));
      return TNC_ERROR_WBXML_UNEXPECTED_TAG;
    });
  });
}

// MetInf carried in an Item's Data: Anchor, MaxObjSize and Mem, each optional,
// in that order. The Anchor is kept (an Item's Data can carry one); the others
// are read and dropped.
TncErrorCode readDataMetinf(Reader &r, TncWbxmlAnchor **anchor) {
  uint8_t b;
  TNC_TRY(r.peekByte(&b));
  if ((b & kTokenMask) == MI_ANCHOR) {
    TNC_TRY(readSlotOf(r, MI_ANCHOR, &g_tWbxmlAnchorType, reinterpret_cast<void **>(anchor)));
    TNC_TRY(r.peekByte(&b));
  }
  if ((b & kTokenMask) == MI_MAXOBJSIZE) {
    char *size = nullptr;
    TncErrorCode code = r.readString(MI_MAXOBJSIZE, &size);
    tncMemFree(size);
    TNC_TRY(code);
    TNC_TRY(r.peekByte(&b));
  }
  if ((b & kTokenMask) == MI_MEM) {
    void *mem = nullptr;
    TncErrorCode code = readSlotOf(r, MI_MEM, &g_tWbxmlMemType, &mem);
    g_tWbxmlMemType.release(mem);
    TNC_TRY(code);
    TNC_TRY(r.peekByte(&b));
  }
  if (b == kSwitchPage) TNC_TRY(r.skipSwitchPage());
  return 0;
}

// What the content of a Data element held, read up to its END.
struct DataContent {
  Text text;
  TncWbxmlAnchor *anchor = nullptr;
  bool metinf = false;
  bool element = false;
  ~DataContent() { tncWbxmlDeleteMetaAnchor(anchor); }
};

TncErrorCode readDataContent(Reader &r, DataContent *c) {
  for (;;) {
    uint8_t b;
    TNC_TRY(r.readByte(&b));
    if (b == kEnd) return 0;
    if (isText(b)) {
      TNC_TRY(r.readText(b, &c->text));
    } else if (b == kSwitchPage) {
      TNC_TRY(r.readByte(&b));
      if (b == kPageMetinf) {
        c->metinf = true;
        TNC_TRY(readDataMetinf(r, &c->anchor));
      }
    } else {
      r.putBack();
      TNC_TRY(r.skipElement());
      c->element = true;
    }
  }
}

// One child into the field it fills: strings, flags, sub-records and lists.
TncErrorCode readFieldOf(Reader &r, const TncWbxmlField &f, void *record, uint8_t t) {
  void *slot = tncWbxmlFieldAt(record, f);
  switch (f.kind) {
    case TNC_FIELD_STRING:
      if (f.read == TNC_READ_WRAPPED) return readParent(r, t, static_cast<char **>(slot));
      return r.readString(t, static_cast<char **>(slot));
    case TNC_FIELD_FLAG:
      return r.readFlag(t, static_cast<int32_t *>(slot));
    case TNC_FIELD_RECORD:
      return readSub(r, t, f, static_cast<void **>(slot));
    case TNC_FIELD_LIST: {
      void *element = nullptr;
      TNC_TRY(readRecordOf(r, t, f.type, &element));
      return appendTo(static_cast<TncList **>(slot), element, f.type->release);
    }
    case TNC_FIELD_STRINGS:
      return readStringInto(r, t, static_cast<TncList **>(slot));
    case TNC_FIELD_BORROWED:
      break;
  }
  return TNC_ERROR_WBXML_UNEXPECTED_TAG;
}

TncErrorCode readSub(Reader &r, uint8_t token, const TncWbxmlField &f, void **slot) {
  if (f.type == &g_tWbxmlMetaType) {
    TncWbxmlMeta **meta = reinterpret_cast<TncWbxmlMeta **>(slot);
    return f.read == TNC_READ_WRAPPED ? readChal(r, meta) : readMeta(r, meta);
  }
  if (f.type == &g_tWbxmlPcdataType)
    return readPcdata(r, reinterpret_cast<TncWbxmlPcdata **>(slot));
  if (f.read == TNC_READ_WRAPPED)
    return readItemHolder(r, token, reinterpret_cast<TncWbxmlItem **>(slot));
  return readSlotOf(r, token, f.type, slot);
}

}  // namespace

TncErrorCode readField(Reader &r, const TncWbxmlRecordType *type, void *record, uint8_t t) {
  const TncWbxmlField *f = tncWbxmlFieldOf(type, t);
  if (f == nullptr) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  return readFieldOf(r, *f, record, t);
}

TncErrorCode readRecordOf(Reader &r, uint8_t token, const TncWbxmlRecordType *type, void **out) {
  *out = nullptr;
  return openElement(r, token, [&]() -> TncErrorCode {
    void *record = tncMemAlloc(type->size);
    if (record == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
    TncErrorCode code =
        readChildren(r, type->switchPage, [&](uint8_t t) { return readField(r, type, record, t); });
    if (code != 0) {
      type->release(record);
      return code;
    }
    *out = record;
    return 0;
  });
}

TncErrorCode readSlotOf(Reader &r, uint8_t token, const TncWbxmlRecordType *type, void **slot) {
  void *record;
  TNC_TRY(readRecordOf(r, token, type, &record));
  if (record == nullptr) return 0;
  type->release(*slot);
  *slot = record;
  return 0;
}

TncErrorCode appendTo(TncList **list, void *element, void (*release)(void *)) {
  if (element == nullptr) return 0;
  TncErrorCode code =
      *list == nullptr ? tncListCreate(list, element) : tncListAppend(*list, element);
  if (code != 0) {
    release(element);
    return TNC_ERROR_WBXML_NO_MEMORY;
  }
  return 0;
}

TncErrorCode readMeta(Reader &r, TncWbxmlMeta **slot) {
  return openElement(r, SML_META, [&]() -> TncErrorCode {
    TncWbxmlMeta *meta = static_cast<TncWbxmlMeta *>(tncMemAlloc(sizeof(TncWbxmlMeta)));
    if (meta == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
    TncErrorCode code = readMetaContent(r, meta);
    if (code != 0) {
      tncWbxmlDeleteMeta(meta);
      return code;
    }
    replaceSlot(slot, meta, tncWbxmlDeleteMeta);
    return 0;
  });
}

TncErrorCode readChal(Reader &r, TncWbxmlMeta **slot) {
  return openElement(r, SML_CHAL, [&]() -> TncErrorCode {
    TncWbxmlMeta *meta = nullptr;
    TNC_TRY(readMeta(r, &meta));
    TncErrorCode code = r.expectEnd();
    if (code != 0) {
      tncWbxmlDeleteMeta(meta);
      return code;
    }
    replaceSlot(slot, meta, tncWbxmlDeleteMeta);
    return 0;
  });
}

TncErrorCode readStringInto(Reader &r, uint8_t token, TncList **list) {
  char *value = nullptr;
  TncErrorCode code = r.readString(token, &value);
  if (code != 0) {
    tncMemFree(value);
    return code;
  }
  return appendTo(list, value, tncMemFree);
}

TncErrorCode readPcdata(Reader &r, TncWbxmlPcdata **slot) {
  return openElement(r, SML_DATA, [&]() -> TncErrorCode {
    DataContent c;
    TNC_TRY(readDataContent(r, &c));
    // Elements and MetInf outweigh text around them (white space, usually).
    if (!c.element && c.anchor == nullptr && (c.metinf || c.text.empty())) return 0;
    TncWbxmlPcdata *pcdata = static_cast<TncWbxmlPcdata *>(tncMemAlloc(sizeof(TncWbxmlPcdata)));
    if (pcdata == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
    if (c.element || c.anchor != nullptr) {
      pcdata->kind = TNC_PCDATA_EXTENSION;
      pcdata->extension = c.anchor;
      c.anchor = nullptr;
    } else {
      pcdata->kind = c.text.opaque() ? TNC_PCDATA_OPAQUE : TNC_PCDATA_STRING;
      pcdata->length = c.text.length();
      pcdata->content = c.text.release();
    }
    replaceSlot(slot, pcdata, tncWbxmlDeletePcdata);
    return 0;
  });
}

}  // namespace wbxml
