// Writers of the elements inside commands.
#include "tnc_wbxml_encoder_elements.h"

#include <string.h>

namespace wbxml {

namespace {

// Writes the elements nested inside commands, from Meta, Cred, Target and Source up to items and
// lists, by calls that follow the element tree. The usual pattern is to check the mandatory parts,
// open the element, write the children that are present in a set order, and close it. An absent
// optional part writes nothing and returns 0, while a missing mandatory one returns an error
// before that element's own start tag. Its parents may be open by then, so an error leaves the
// output unfinished. Anchor and Mem tokens belong to the Metinf code page, which the caller must
// have switched on.
TncErrorCode writeAnchor(TncWbxmlEncoder *e, const TncWbxmlAnchor *anchor) {
  if (anchor->Next == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, MI_ANCHOR));
  TNC_TRY(writeOptional(e, MI_LAST, anchor->Last));
  TNC_TRY(tncWbxmlEncoderStringElement(e, MI_NEXT, anchor->Next));
  return writeEnd(e);
}

TncErrorCode writeMem(TncWbxmlEncoder *e, const TncWbxmlMem *mem) {
  if (mem->FreeMem == nullptr || mem->FreeID == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, MI_MEM));
  TNC_TRY(writeOptional(e, MI_SHAREDMEM, mem->SharedMem));
  TNC_TRY(tncWbxmlEncoderStringElement(e, MI_FREEMEM, mem->FreeMem));
  TNC_TRY(tncWbxmlEncoderStringElement(e, MI_FREEID, mem->FreeID));
  return writeEnd(e);
}

// Makes two levels out of one string: the element named by token, and a LocURI inside it.
TncErrorCode writeParent(TncWbxmlEncoder *e, uint8_t token, const char *locUri) {
  if (locUri == nullptr) return 0;
  TNC_TRY(writeOpen(e, token));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_LOCURI, locUri));
  return writeEnd(e);
}

TncErrorCode writeItemHolder(TncWbxmlEncoder *e, uint8_t token, const TncWbxmlItem *item) {
  if (item == nullptr) return 0;
  TNC_TRY(writeOpen(e, token));
  // Field and Record each hold a complete Item element, not the item's children directly.
  TNC_TRY(writeItem(e, item));
  return writeEnd(e);
}

TncErrorCode writeFilter(TncWbxmlEncoder *e, const TncWbxmlFilter *filter) {
  // Has to be tested here, as writeMeta passes over a null Meta without an error.
  if (filter->Meta == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, SML_FILTER));
  TNC_TRY(writeMeta(e, filter->Meta));
  TNC_TRY(writeItemHolder(e, SML_FIELD, filter->Field));
  TNC_TRY(writeItemHolder(e, SML_RECORD, filter->Record));
  TNC_TRY(writeOptional(e, SML_FILTERTYPE, filter->FilterType));
  return writeEnd(e);
}

}  // namespace

bool hasElements(const TncList *list) {
  return list != nullptr && list->head != nullptr;
}

TncErrorCode writeOpen(TncWbxmlEncoder *e, uint8_t token) {
  return tncWbxmlEncoderStartTag(e, token, 1);
}

TncErrorCode writeEnd(TncWbxmlEncoder *e) {
  return tncWbxmlEncoderEndTag(e);
}

TncErrorCode writeOptional(TncWbxmlEncoder *e, uint8_t token, const char *text) {
  // Null alone means absent: an empty string still produces an element, with empty text.
  return text != nullptr ? tncWbxmlEncoderStringElement(e, token, text) : 0;
}

TncErrorCode writeFlag(TncWbxmlEncoder *e, uint8_t token, int32_t flag) {
  // The tag alone means true. It is written without content, so no end tag may follow it.
  return flag != 0 ? tncWbxmlEncoderStartTag(e, token, 0) : 0;
}

TncErrorCode writeMeta(TncWbxmlEncoder *e, const TncWbxmlMeta *m) {
  if (m == nullptr) return 0;
  TNC_TRY(writeOpen(e, SML_META));
  // The Meta tag itself is on the SyncML page and its children are on the Metinf page, so the
  // switch comes after the open tag. Without it a reader would take the children for SyncML
  // elements.
  TNC_TRY(tncWbxmlEncoderSwitchPage(e, kPageMetinf));
  TNC_TRY(writeOptional(e, MI_FORMAT, m->Format));
  TNC_TRY(writeOptional(e, MI_TYPE, m->Type));
  TNC_TRY(writeOptional(e, MI_MARK, m->Mark));
  TNC_TRY(writeOptional(e, MI_SIZE, m->Size));
  if (m->Anchor != nullptr) TNC_TRY(writeAnchor(e, m->Anchor));
  TNC_TRY(writeOptional(e, MI_VERSION, m->Version));
  TNC_TRY(writeOptional(e, MI_NEXTNONCE, m->NextNonce));
  TNC_TRY(writeOptional(e, MI_MAXMSGSIZE, m->MaxMsgSize));
  TNC_TRY(writeOptional(e, MI_MAXOBJSIZE, m->MaxObjSize));
  TNC_TRY(writeOptional(e, MI_EMI, m->EMI));
  if (m->Mem != nullptr) TNC_TRY(writeMem(e, m->Mem));
  // The callers go on with SyncML tokens and do not switch themselves, so the page is restored
  // here. The end tag that follows has the same code on every page.
  TNC_TRY(tncWbxmlEncoderSwitchPage(e, kPageSyncml));
  return writeEnd(e);
}

TncErrorCode writeCred(TncWbxmlEncoder *e, const TncWbxmlCred *cred) {
  if (cred == nullptr) return 0;
  TNC_TRY(writeOpen(e, SML_CRED));
  TNC_TRY(writeMeta(e, cred->Meta));
  TNC_TRY(writeOptional(e, SML_DATA, cred->Data));
  return writeEnd(e);
}

TncErrorCode writeTarget(TncWbxmlEncoder *e, const TncWbxmlTarget *target) {
  if (target == nullptr) return 0;
  if (target->LocURI == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, SML_TARGET));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_LOCURI, target->LocURI));
  TNC_TRY(writeOptional(e, SML_LOCNAME, target->LocName));
  if (target->Filter != nullptr) TNC_TRY(writeFilter(e, target->Filter));
  return writeEnd(e);
}

TncErrorCode writeSource(TncWbxmlEncoder *e, const TncWbxmlSource *source) {
  if (source == nullptr) return 0;
  if (source->LocURI == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, SML_SOURCE));
  TNC_TRY(tncWbxmlEncoderStringElement(e, SML_LOCURI, source->LocURI));
  TNC_TRY(writeOptional(e, SML_LOCNAME, source->LocName));
  return writeEnd(e);
}

TncErrorCode writePcdata(TncWbxmlEncoder *e, const TncWbxmlPcdata *data) {
  if (data == nullptr) return 0;
  switch (data->kind) {
    case TNC_PCDATA_STRING: {
      TNC_TRY(writeOpen(e, SML_DATA));
      // Written piece by piece because content is a counted buffer that need not be terminated,
      // while tncWbxmlEncoderStringElement measures its text with strlen.
      TNC_TRY(tncWbxmlEncoderWriteByte(e, kStrI));
      if (data->content != nullptr) {
        // An inline string ends at its first NUL.
        const void *nul = memchr(data->content, 0, data->length);
        // For the 5 bytes a, b, NUL, c, d the count becomes 2. Without the cut a reader would end
        // the string at the NUL and take c for a token.
        uint32_t n = nul != nullptr
                         ? static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - data->content)
                         : data->length;
        TNC_TRY(writeBytes(e, data->content, n));
      }
      // Also written when content is null, which gives Data with an empty string.
      TNC_TRY(tncWbxmlEncoderWriteByte(e, 0));
      return writeEnd(e);
    }
    case TNC_PCDATA_OPAQUE:
      TNC_TRY(writeOpen(e, SML_DATA));
      // Opaque data keeps its zero bytes, as the length is sent ahead. Null content forces the
      // length to 0, so no bytes are announced that cannot follow.
      TNC_TRY(tncWbxmlEncoderOpaque(e, data->content, data->content != nullptr ? data->length : 0));
      return writeEnd(e);
    case TNC_PCDATA_EXTENSION:
      if (data->extension == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
      TNC_TRY(writeOpen(e, SML_DATA));
      TNC_TRY(tncWbxmlEncoderSwitchPage(e, kPageMetinf));
      // The Anchor stands directly in Data with no Meta around it, so this branch makes both page
      // switches itself.
      TNC_TRY(writeAnchor(e, data->extension));
      TNC_TRY(tncWbxmlEncoderSwitchPage(e, kPageSyncml));
      return writeEnd(e);
    // An unknown kind is passed over without a Data element and without an error.
    default:
      return 0;
  }
}

TncErrorCode writeItem(TncWbxmlEncoder *e, const TncWbxmlItem *item) {
  // item is used without a null check, so writeRecord and writeItemHolder test it first. An item
  // with nothing set still yields an Item element.
  TNC_TRY(writeOpen(e, SML_ITEM));
  TNC_TRY(writeTarget(e, item->Target));
  TNC_TRY(writeSource(e, item->Source));
  TNC_TRY(writeParent(e, SML_SOURCEPARENT, item->SourceParent));
  TNC_TRY(writeParent(e, SML_TARGETPARENT, item->TargetParent));
  TNC_TRY(writeMeta(e, item->Meta));
  TNC_TRY(writePcdata(e, item->Data));
  TNC_TRY(writeFlag(e, SML_MOREDATA, item->MoreData));
  return writeEnd(e);
}

TncErrorCode writeItems(TncWbxmlEncoder *e, const TncList *items) {
  return forEachElement(items,
                        [&](void *x) { return writeItem(e, static_cast<TncWbxmlItem *>(x)); });
}

TncErrorCode writeSources(TncWbxmlEncoder *e, const TncList *sources) {
  return forEachElement(sources,
                        [&](void *x) { return writeSource(e, static_cast<TncWbxmlSource *>(x)); });
}

TncErrorCode writeMapItems(TncWbxmlEncoder *e, const TncList *mapItems) {
  return forEachElement(mapItems, [&](void *x) -> TncErrorCode {
    const TncWbxmlMapItem *m = static_cast<TncWbxmlMapItem *>(x);
    TNC_TRY(writeOpen(e, SML_MAPITEM));
    // An absent Target or Source is left out without an error, but one that is present must have a
    // LocURI.
    TNC_TRY(writeTarget(e, m->Target));
    TNC_TRY(writeSource(e, m->Source));
    return writeEnd(e);
  });
}

TncErrorCode writeStrings(TncWbxmlEncoder *e, uint8_t token, const TncList *strings) {
  return forEachElement(strings, [&](void *x) {
    // The list holds the texts themselves, not records; each becomes an element of its own under
    // the same token.
    return tncWbxmlEncoderStringElement(e, token, static_cast<const char *>(x));
  });
}

}  // namespace wbxml
