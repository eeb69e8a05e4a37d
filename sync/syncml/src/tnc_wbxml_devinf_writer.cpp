// The DevInf 1.1 and 1.2 documents, written as WBXML of their own.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_devinf.h"
#include "tnc_wbxml_encoder_elements.h"

namespace wbxml {

namespace {

// Selects between the two documents where they share a writer: which device texts are required,
// how sync types are numbered and whether hierarchical sync is stated.
enum class Version { k11, k12 };

// A fixed field as an inline string element; an empty field is absent.
template <size_t N>
TncErrorCode writeField(TncWbxmlEncoder *e, uint8_t token, const char (&field)[N]) {
  // N comes from the array's type, so the scan stays inside the field even if no NUL is found.
  // "2.1" is written as the open tag, kStrI, three characters, a NUL and the END.
  size_t n = strnlen(field, N);
  if (n == 0) return 0;
  TNC_TRY(writeOpen(e, token));
  TNC_TRY(tncWbxmlEncoderWriteByte(e, kStrI));
  TNC_TRY(writeBytes(e, field, static_cast<uint32_t>(n)));
  TNC_TRY(tncWbxmlEncoderWriteByte(e, 0));
  return writeEnd(e);
}

template <size_t N>
TncErrorCode writeRequired(TncWbxmlEncoder *e, uint8_t token, const char (&field)[N]) {
  // The error stops the whole document. What was already written sits in the temporary encoder of
  // writeDocument and is thrown away with it.
  if (field[0] == '\0') return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  return writeField(e, token, field);
}

TncErrorCode writeRequiredString(TncWbxmlEncoder *e, uint8_t token, const char *text) {
  // Only a null pointer counts as missing; an empty string is passed on to the encoder.
  if (text == nullptr) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  return tncWbxmlEncoderStringElement(e, token, text);
}

// Both texts must be empty to end a list. A half-filled entry is still written, and then fails in
// writeContentType for the missing half.
bool isEmpty(const TncWbxmlContentType &c) {
  return c.CTType[0] == '\0' && c.VerCT[0] == '\0';
}

// Has no test for an empty entry, which makes the preferred types of a datastore mandatory.
// Optional ones go through writeContentTypes.
TncErrorCode writeContentType(TncWbxmlEncoder *e, uint8_t token, const TncWbxmlContentType &c) {
  TNC_TRY(writeOpen(e, token));
  TNC_TRY(writeRequired(e, DI_CTTYPE, c.CTType));
  TNC_TRY(writeRequired(e, DI_VERCT, c.VerCT));
  return writeEnd(e);
}

TncErrorCode writeContentTypes(TncWbxmlEncoder *e, uint8_t token,
                               const TncWbxmlContentType (&list)[TNC_DEVINF_MAX_CONTENT_TYPES]) {
  for (const TncWbxmlContentType &c : list) {
    // The first empty entry ends the array, so an entry behind a gap would not be written.
    if (isEmpty(c)) break;
    TNC_TRY(writeContentType(e, token, c));
  }
  return 0;
}

TncErrorCode writeTexts(TncWbxmlEncoder *e, uint8_t token, const TncList *list) {
  return forEachElement(list, [&](void *s) {
    return tncWbxmlEncoderStringElement(e, token, static_cast<const char *>(s));
  });
}

// The order of the calls is the order of the elements in the document, here and in the writers
// below, so they can't be rearranged freely.
TncErrorCode writeDevice(TncWbxmlEncoder *e, const TncWbxmlDevInfDevice &d, Version v) {
  TNC_TRY(writeRequiredString(e, DI_VERDTD, d.VerDTD));
  // DevInf 1.2 requires every device text; DevInf 1.1 only VerDTD, DevID and DevTyp.
  auto text = [&](uint8_t token, const char *s) {
    // Missing texts are an error in one version and left out in the other, so the same record can
    // pass as 1.1 and fail as 1.2.
    return v == Version::k12 ? writeRequiredString(e, token, s) : writeOptional(e, token, s);
  };
  TNC_TRY(text(DI_MAN, d.Man));
  TNC_TRY(text(DI_MOD, d.Mod));
  TNC_TRY(text(DI_OEM, d.OEM));
  TNC_TRY(text(DI_FWV, d.FwV));
  TNC_TRY(text(DI_SWV, d.SwV));
  TNC_TRY(text(DI_HWV, d.HwV));
  TNC_TRY(writeRequiredString(e, DI_DEVID, d.DevID));
  TNC_TRY(writeRequiredString(e, DI_DEVTYP, d.DevTyp));
  TNC_TRY(writeFlag(e, DI_UTC, d.UTC));
  TNC_TRY(writeFlag(e, DI_SUPPORTLARGEOBJS, d.SupportLargeObjs));
  return writeFlag(e, DI_SUPPORTNUMBEROFCHANGES, d.SupportNumberOfChanges);
}

TncErrorCode writeSyncCap(TncWbxmlEncoder *e, const uint8_t (&syncCap)[TNC_DEVINF_SYNCCAP_SIZE],
                          Version v) {
  // At least one sync type is required, and a zero in the first place means there is none.
  if (syncCap[0] == 0) return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  TNC_TRY(writeOpen(e, DI_SYNCCAP));
  for (uint8_t type : syncCap) {
    if (type == 0) break;
    // DevInf 1.1 numbers the stored types from one lower.
    int digit = v == Version::k11 ? type - 1 : type;
    // One character holds the number, so it must stay between 0 and 9. The stored 2, 3, 4, 6, 5, 7
    // become 1, 2, 3, 5, 4, 6 in 1.1 and stay as they are in 1.2.
    char text[2] = {static_cast<char>('0' + digit), '\0'};
    TNC_TRY(tncWbxmlEncoderStringElement(e, DI_SYNCTYPE, text));
  }
  return writeEnd(e);
}

// The name is the sole required field; empty fields and unset options add nothing to the output.
TncErrorCode writeProperty(TncWbxmlEncoder *e, const TncWbxmlProperty12 &p) {
  TNC_TRY(tncWbxmlEncoderStartTag(e, DI_PROPERTY, 1));
  TNC_TRY(writeRequired(e, DI_PROPNAME, p.PropName));
  TNC_TRY(writeField(e, DI_DATATYPE, p.DataType));
  TNC_TRY(writeField(e, DI_MAXOCCUR, p.MaxOccur));
  TNC_TRY(writeField(e, DI_SIZE, p.MaxSize));
  TNC_TRY(writeFlag(e, DI_NOTRUNCATE, p.NoTruncate));
  TNC_TRY(writeTexts(e, DI_VALENUM, p.ValEnumList));
  TNC_TRY(writeField(e, DI_DISPLAYNAME, p.DisplayName));
  // Each parameter is a nested element with the same pattern as the property: a required name,
  // then optional type, values and display name.
  TNC_TRY(forEachElement(p.PropParamList, [&](void *x) -> TncErrorCode {
    const TncWbxmlPropParam12 *pp = static_cast<const TncWbxmlPropParam12 *>(x);
    TNC_TRY(tncWbxmlEncoderStartTag(e, DI_PROPPARAM, 1));
    TNC_TRY(writeRequired(e, DI_PARAMNAME, pp->ParamName));
    TNC_TRY(writeField(e, DI_DATATYPE, pp->DataType));
    TNC_TRY(writeTexts(e, DI_VALENUM, pp->ValEnumList));
    TNC_TRY(writeField(e, DI_DISPLAYNAME, pp->DisplayName));
    return writeEnd(e);
  }));
  return writeEnd(e);
}

TncErrorCode writeCtCap12(TncWbxmlEncoder *e, const TncWbxmlCtCap12 &c) {
  TNC_TRY(writeOpen(e, DI_CTCAP));
  TNC_TRY(writeRequired(e, DI_CTTYPE, c.CTType));
  TNC_TRY(writeRequired(e, DI_VERCT, c.VerCT));
  TNC_TRY(writeFlag(e, DI_FIELDLEVEL, c.FieldLevel));
  // A CTCap needs at least one property, and testing the first is enough because the array is
  // packed.
  if (c.Property[0].PropName[0] == '\0') return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  for (const TncWbxmlProperty12 &p : c.Property) {
    if (p.PropName[0] == '\0') break;
    TNC_TRY(writeProperty(e, p));
  }
  return writeEnd(e);
}

// In 1.2 the basic store is a member of the larger record, and the caller passes both. A null s12
// selects 1.1 and leaves out the parts that version lacks.
TncErrorCode writeDataStore(TncWbxmlEncoder *e, const TncWbxmlDataStore &s,
                            const TncWbxmlDataStore12 *s12) {
  Version v = s12 != nullptr ? Version::k12 : Version::k11;
  TNC_TRY(writeOpen(e, DI_DATASTORE));
  TNC_TRY(writeRequired(e, DI_SOURCEREF, s.SourceRef));
  TNC_TRY(writeField(e, DI_DISPLAYNAME, s.DisplayName));
  TNC_TRY(writeField(e, DI_MAXGUIDSIZE, s.MaxGUIDSize));
  TNC_TRY(writeContentType(e, DI_RX_PREF, s.RxPref));
  TNC_TRY(writeContentTypes(e, DI_RX, s.Rx));
  TNC_TRY(writeContentType(e, DI_TX_PREF, s.TxPref));
  TNC_TRY(writeContentTypes(e, DI_TX, s.Tx));
  // A store without a CTCap (the memo store) is written without one.
  if (s12 != nullptr && s12->CTCap.CTType[0] != '\0') TNC_TRY(writeCtCap12(e, s12->CTCap));
  // The element is written only if at least one of its three parts has a value, so no empty DSMem
  // appears.
  if (s.SharedMem != 0 || s.MaxMem[0] != '\0' || s.MaxID[0] != '\0') {
    TNC_TRY(writeOpen(e, DI_DSMEM));
    TNC_TRY(writeFlag(e, DI_SHAREDMEM, s.SharedMem));
    TNC_TRY(writeField(e, DI_MAXMEM, s.MaxMem));
    TNC_TRY(writeField(e, DI_MAXID, s.MaxID));
    TNC_TRY(writeEnd(e));
  }
  if (v == Version::k12)
    TNC_TRY(writeFlag(e, DI_SUPPORTHIERARCHICALSYNC, s.SupportHierarchicalSync));
  TNC_TRY(writeSyncCap(e, s.SyncCap, v));
  // The filter lists exist only in the 1.2 record, so this block is skipped for 1.1.
  if (s12 != nullptr) {
    TNC_TRY(forEachElement(s12->FilterRxList, [&](void *x) {
      return writeContentType(e, DI_FILTER_RX, *static_cast<const TncWbxmlContentType *>(x));
    }));
    TNC_TRY(forEachElement(s12->FilterCapList, [&](void *x) -> TncErrorCode {
      const TncWbxmlFilterCap12 *f = static_cast<const TncWbxmlFilterCap12 *>(x);
      TNC_TRY(writeOpen(e, DI_FILTERCAP));
      TNC_TRY(writeRequired(e, DI_CTTYPE, f->CTType));
      TNC_TRY(writeRequired(e, DI_VERCT, f->VerCT));
      TNC_TRY(writeTexts(e, DI_FILTERKEYWORD, f->FilterKeywordList));
      TNC_TRY(writeTexts(e, DI_PROPNAME, f->PropNameList));
      return writeEnd(e);
    }));
  }
  return writeEnd(e);
}

TncErrorCode writeCtCap11(TncWbxmlEncoder *e,
                          const TncWbxmlCtCapRow (&rows)[TNC_DEVINF_MAX_CTCAP_ROWS]) {
  // Indexed by row kind, so its order must follow the TNC_CTCAP_ constants. The leading 0 is a
  // filler for an index that the tests below keep from being used.
  static const uint8_t kRowToken[] = {0,           DI_CTTYPE, DI_PROPNAME, DI_VALENUM, DI_PARAMNAME,
                                      DI_DATATYPE, DI_SIZE};
  TNC_TRY(writeOpen(e, DI_CTCAP));
  for (const TncWbxmlCtCapRow &row : rows) {
    if (row.kind == TNC_CTCAP_END) break;
    // Guards the table index: a row of unknown kind is passed over and the rows after it are still
    // written.
    if (row.kind < TNC_CTCAP_CTTYPE || row.kind > TNC_CTCAP_SIZE) continue;
    TNC_TRY(writeField(e, kRowToken[row.kind], row.text));
  }
  return writeEnd(e);
}

// The name goes through writeField, so an extension without one is written with its values alone.
TncErrorCode writeExts(TncWbxmlEncoder *e, const TncList *exts) {
  return forEachElement(exts, [&](void *x) -> TncErrorCode {
    const TncWbxmlExt *ext = static_cast<const TncWbxmlExt *>(x);
    TNC_TRY(writeOpen(e, DI_EXT));
    TNC_TRY(writeField(e, DI_XNAM, ext->XNam));
    TNC_TRY(writeTexts(e, DI_XVAL, ext->XValList));
    return writeEnd(e);
  });
}

TncErrorCode writeDevinf11(TncWbxmlEncoder *e, const TncWbxmlDevInf11 &d) {
  TNC_TRY(tncWbxmlEncoderWbxmlHeader(e, 0x02, 0xFD4, 106, "-//SYNCML//DTD DevInf 1.1//EN"));
  TNC_TRY(writeOpen(e, DI_DEVINF));
  TNC_TRY(writeDevice(e, d.device, Version::k11));
  const TncWbxmlDataStore &first = d.DataStore[0];
  // A document without any datastore is refused, even if the device part is complete.
  if (first.SourceRef[0] == '\0') return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  for (const TncWbxmlDataStore &s : d.DataStore) {
    // The loop ends only when both texts are empty. A store with a display name but no SourceRef
    // is therefore passed on and fails as a missing required field.
    if (s.SourceRef[0] == '\0' && s.DisplayName[0] == '\0') break;
    TNC_TRY(writeDataStore(e, s, nullptr));
  }
  // Written once, after all the stores, since the 1.1 rows describe the document as a whole.
  TNC_TRY(writeCtCap11(e, d.CtCap));
  TNC_TRY(writeExts(e, d.ExtList));
  return writeEnd(e);
}

TncErrorCode writeDevinf12(TncWbxmlEncoder *e, const TncWbxmlDevInf12 &d) {
  // The PC suite expects 0x1201 here, not the published DevInf 1.2 identifier.
  TNC_TRY(tncWbxmlEncoderWbxmlHeader(e, 0x02, 0x1201, 106, "-//SYNCML//DTD DevInf 1.2//EN"));
  TNC_TRY(writeOpen(e, DI_DEVINF));
  TNC_TRY(writeDevice(e, d.device, Version::k12));
  if (d.DataStore[0].store.SourceRef[0] == '\0') return TNC_ERROR_WBXML_NOT_EXIST_TAG;
  for (const TncWbxmlDataStore12 &s : d.DataStore) {
    // Here an empty SourceRef alone ends the stores, which matches the loop in
    // tncWbxmlDeleteDevinf12.
    if (s.store.SourceRef[0] == '\0') break;
    // Passing the enclosing record as well is what switches writeDataStore to 1.2.
    TNC_TRY(writeDataStore(e, s.store, &s));
  }
  TNC_TRY(writeExts(e, d.ExtList));
  return writeEnd(e);
}

// Runs a writer on a temporary encoder and hands out its bytes.
template <typename T, typename W>
TncErrorCode writeDocument(T *record, void (*release)(T *), W write, uint8_t **out,
                           uint32_t *length) {
  // The steps are chained through code instead of returning early, so the encoder and the record
  // are released on each path. The record is used up even when encoding fails, and a null one is
  // reported as a missing tag.
  TncWbxmlEncoder *e = nullptr;
  TncErrorCode code = tncWbxmlEncoderStructCreate(&e, nullptr, 0);
  if (code == 0 && record == nullptr) code = TNC_ERROR_WBXML_NOT_EXIST_TAG;
  if (code == 0) code = write(e, *record);
  if (code == 0) {
    uint32_t n = tncWbxmlEncoderGetSize(e);
    // The block is one byte longer than the document. *length reports n without that byte.
    uint8_t *bytes = static_cast<uint8_t *>(tncMemAlloc(n + 1));
    if (bytes == nullptr) {
      code = TNC_ERROR_BUFFER_NO_MEMORY;
    } else {
      // The encoder's output is copied because its buffer goes away with the encoder below.
      memcpy(bytes, tncBufferGetData(e->output, 0), n);
      // With a null out the caller wants just the length or the result code, so the copy is freed
      // at once. On failure neither *out nor *length is written.
      if (out != nullptr)
        *out = bytes;
      else
        tncMemFree(bytes);
      if (length != nullptr) *length = n;
    }
  }
  tncWbxmlEncoderStructDelete(e);
  release(record);
  tncLogError(code);
  return code;
}

}  // namespace

}  // namespace wbxml

// Takes over the record, which must not be used or deleted after the call. The bytes in *out
// belong to the caller, to be freed with tncMemFree.
TncErrorCode tncWbxmlEncoderDevinf(TncWbxmlDevInf11 *record, uint8_t **out, uint32_t *length) {
  return wbxml::writeDocument(record, tncWbxmlDeleteDevinf11, wbxml::writeDevinf11, out, length);
}

// Follows the same ownership as the 1.1 call; the record type decides the release function and
// writer that are passed on.
TncErrorCode tncWbxmlEncoderDevinf12(TncWbxmlDevInf12 *record, uint8_t **out, uint32_t *length) {
  return wbxml::writeDocument(record, tncWbxmlDeleteDevinf12, wbxml::writeDevinf12, out, length);
}
