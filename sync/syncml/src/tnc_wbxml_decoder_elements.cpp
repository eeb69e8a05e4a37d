#include "tnc_wbxml_decoder_elements.h"

namespace wbxml {

namespace {

TncErrorCode readAnchor(Reader &r, TncWbxmlAnchor **slot) {
  return readSlot<TncWbxmlAnchor>(r, MI_ANCHOR, tncWbxmlDeleteMetaAnchor, false, slot,
                                  [&](TncWbxmlAnchor *a, uint8_t t) -> TncErrorCode {
                                    if (t == MI_LAST) return r.readString(t, &a->Last);
                                    if (t == MI_NEXT) return r.readString(t, &a->Next);
                                    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                  });
}

TncErrorCode readMem(Reader &r, TncWbxmlMem **slot) {
  return readSlot<TncWbxmlMem>(r, MI_MEM, tncWbxmlDeleteMetaMem, false, slot,
                               [&](TncWbxmlMem *m, uint8_t t) -> TncErrorCode {
                                 if (t == MI_SHAREDMEM) return r.readString(t, &m->SharedMem);
                                 if (t == MI_FREEMEM) return r.readString(t, &m->FreeMem);
                                 if (t == MI_FREEID) return r.readString(t, &m->FreeID);
                                 return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                               });
}

// The one-line string slot of each MetInf string element.
char **metinfString(TncWbxmlMeta *m, uint8_t t) {
  switch (t) {
    case MI_EMI:
      return &m->EMI;
    case MI_FORMAT:
      return &m->Format;
    case MI_MARK:
      return &m->Mark;
    case MI_MAXMSGSIZE:
      return &m->MaxMsgSize;
    case MI_NEXTNONCE:
      return &m->NextNonce;
    case MI_SIZE:
      return &m->Size;
    case MI_TYPE:
      return &m->Type;
    case MI_VERSION:
      return &m->Version;
    case MI_MAXOBJSIZE:
      return &m->MaxObjSize;
    default:
      return nullptr;
  }
}

TncErrorCode readMetaContent(Reader &r, TncWbxmlMeta *m) {
  // The MetInf page must be selected first.
  uint8_t b;
  TNC_TRY(r.readByte(&b));
  if (b != kSwitchPage) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  TNC_TRY(r.readByte(&b));
  if (b != kPageMetinf) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  return readChildren(r, true, [&](uint8_t t) -> TncErrorCode {
    if (t == MI_ANCHOR) return readAnchor(r, &m->Anchor);
    if (t == MI_MEM) return readMem(r, &m->Mem);
    char **slot = metinfString(m, t);
    if (slot == nullptr) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
    return r.readString(t, slot);
  });
}

void releaseItem(void *e) {
  tncWbxmlDeleteItem(static_cast<TncWbxmlItem *>(e));
}
void releaseSource(void *e) {
  tncWbxmlDeleteSource(static_cast<TncWbxmlSource *>(e));
}
void releaseMapItem(void *e) {
  tncWbxmlDeleteMapItem(static_cast<TncWbxmlMapItem *>(e));
}

// SourceParent and TargetParent: their LocURI goes straight into the Item.
TncErrorCode readParent(Reader &r, uint8_t token, char **slot) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(token, &hasContent));
  if (!hasContent) return 0;
  return readChildren(r, false, [&](uint8_t t) -> TncErrorCode {
    if (t == SML_LOCURI) return r.readString(t, slot);
    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  });
}

// Field and Record of a Filter, each holding one Item.
TncErrorCode readItemHolder(Reader &r, uint8_t token, TncWbxmlItem **slot) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(token, &hasContent));
  if (!hasContent) return 0;
  return readChildren(r, false, [&](uint8_t t) -> TncErrorCode {
    if (t == SML_ITEM) return readItem(r, t, slot);
    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  });
}

// An encoder that switches pages lazily goes back to page 0 inside the
// Filter, after its Meta and before the next child.
TncErrorCode readFilter(Reader &r, TncWbxmlFilter **slot) {
  return readSlot<TncWbxmlFilter>(r, SML_FILTER, tncWbxmlDeleteFilter, true, slot,
                                  [&](TncWbxmlFilter *f, uint8_t t) -> TncErrorCode {
                                    switch (t) {
                                      case SML_META:
                                        return readMeta(r, &f->Meta);
                                      case SML_FIELD:
                                        return readItemHolder(r, t, &f->Field);
                                      case SML_RECORD:
                                        return readItemHolder(r, t, &f->Record);
                                      case SML_FILTERTYPE:
                                        return r.readString(t, &f->FilterType);
                                      default:
                                        return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                    }
                                  });
}

TncErrorCode readMapItem(Reader &r, TncWbxmlMapItem **out) {
  return readRecord<TncWbxmlMapItem>(r, SML_MAPITEM, tncWbxmlDeleteMapItem, false, out,
                                     [&](TncWbxmlMapItem *m, uint8_t t) -> TncErrorCode {
                                       if (t == SML_TARGET) return readTarget(r, &m->Target);
                                       if (t == SML_SOURCE) return readSource(r, &m->Source);
                                       return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                     });
}

// MetInf carried in an Item's Data: Anchor, MaxObjSize and Mem, each optional,
// in that order. The Anchor is kept (an Item's Data can carry one); the others
// are read and dropped.
TncErrorCode readDataMetinf(Reader &r, TncWbxmlAnchor **anchor) {
  uint8_t b;
  TNC_TRY(r.peekByte(&b));
  if ((b & kTokenMask) == MI_ANCHOR) {
    TNC_TRY(readAnchor(r, anchor));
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
    TncWbxmlMem *mem = nullptr;
    TncErrorCode code = readMem(r, &mem);
    tncWbxmlDeleteMetaMem(mem);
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

}  // namespace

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
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(SML_META, &hasContent));
  if (!hasContent) return 0;
  TncWbxmlMeta *meta = static_cast<TncWbxmlMeta *>(tncMemAlloc(sizeof(TncWbxmlMeta)));
  if (meta == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  TncErrorCode code = readMetaContent(r, meta);
  if (code != 0) {
    tncWbxmlDeleteMeta(meta);
    return code;
  }
  replaceSlot(slot, meta, tncWbxmlDeleteMeta);
  return 0;
}

TncErrorCode readChal(Reader &r, TncWbxmlMeta **slot) {
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(SML_CHAL, &hasContent));
  if (!hasContent) return 0;
  TncWbxmlMeta *meta = nullptr;
  TNC_TRY(readMeta(r, &meta));
  TncErrorCode code = r.expectEnd();
  if (code != 0) {
    tncWbxmlDeleteMeta(meta);
    return code;
  }
  replaceSlot(slot, meta, tncWbxmlDeleteMeta);
  return 0;
}

TncErrorCode readCred(Reader &r, TncWbxmlCred **slot) {
  return readSlot<TncWbxmlCred>(r, SML_CRED, tncWbxmlDeleteCred, true, slot,
                                [&](TncWbxmlCred *c, uint8_t t) -> TncErrorCode {
                                  if (t == SML_DATA) return r.readString(t, &c->Data);
                                  if (t == SML_META) return readMeta(r, &c->Meta);
                                  return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                });
}

TncErrorCode readSource(Reader &r, TncWbxmlSource **slot) {
  return readSlot<TncWbxmlSource>(r, SML_SOURCE, tncWbxmlDeleteSource, false, slot,
                                  [&](TncWbxmlSource *s, uint8_t t) -> TncErrorCode {
                                    if (t == SML_LOCURI) return r.readString(t, &s->LocURI);
                                    if (t == SML_LOCNAME) return r.readString(t, &s->LocName);
                                    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                  });
}

TncErrorCode readTarget(Reader &r, TncWbxmlTarget **slot) {
  return readSlot<TncWbxmlTarget>(r, SML_TARGET, tncWbxmlDeleteTarget, false, slot,
                                  [&](TncWbxmlTarget *g, uint8_t t) -> TncErrorCode {
                                    if (t == SML_LOCURI) return r.readString(t, &g->LocURI);
                                    if (t == SML_LOCNAME) return r.readString(t, &g->LocName);
                                    if (t == SML_FILTER) return readFilter(r, &g->Filter);
                                    return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                  });
}

TncErrorCode readItem(Reader &r, uint8_t token, TncWbxmlItem **slot) {
  return readSlot<TncWbxmlItem>(r, token, tncWbxmlDeleteItem, true, slot,
                                [&](TncWbxmlItem *i, uint8_t t) -> TncErrorCode {
                                  switch (t) {
                                    case SML_TARGET:
                                      return readTarget(r, &i->Target);
                                    case SML_SOURCE:
                                      return readSource(r, &i->Source);
                                    case SML_TARGETPARENT:
                                      return readParent(r, t, &i->TargetParent);
                                    case SML_SOURCEPARENT:
                                      return readParent(r, t, &i->SourceParent);
                                    case SML_MOREDATA:
                                      return r.readFlag(t, &i->MoreData);
                                    case SML_META:
                                      return readMeta(r, &i->Meta);
                                    case SML_DATA:
                                      return readPcdata(r, &i->Data);
                                    default:
                                      return TNC_ERROR_WBXML_UNEXPECTED_TAG;
                                  }
                                });
}

TncErrorCode readItemInto(Reader &r, TncList **list) {
  TncWbxmlItem *item = nullptr;
  TNC_TRY(readItem(r, SML_ITEM, &item));
  return appendTo(list, item, releaseItem);
}

TncErrorCode readSourceInto(Reader &r, TncList **list) {
  TncWbxmlSource *source = nullptr;
  TNC_TRY(readSource(r, &source));
  return appendTo(list, source, releaseSource);
}

TncErrorCode readMapItemInto(Reader &r, TncList **list) {
  TncWbxmlMapItem *mapItem = nullptr;
  TNC_TRY(readMapItem(r, &mapItem));
  return appendTo(list, mapItem, releaseMapItem);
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
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(SML_DATA, &hasContent));
  if (!hasContent) return 0;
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
}

}  // namespace wbxml
