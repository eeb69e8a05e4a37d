// Writers of the elements inside commands; a missing mandatory child gives
// 0x1009 (TNC_ERROR_WBXML_NOT_EXIST_TAG).
#pragma once

#include "tnc_wbxml_encoder.h"
#include "tnc_wbxml_tokens.h"
#include "tnc_wbxml_try.h"

namespace wbxml {

// Appends bytes to the output (its error code on failure).
TncErrorCode writeBytes(TncWbxmlEncoder *e, const void *bytes, uint32_t n);

// A string element only when the value is present.
TncErrorCode writeOptional(TncWbxmlEncoder *e, uint8_t token, const char *text);
TncErrorCode writeFlag(TncWbxmlEncoder *e, uint8_t token, int32_t flag);
TncErrorCode writeEnd(TncWbxmlEncoder *e);
TncErrorCode writeOpen(TncWbxmlEncoder *e, uint8_t token);

TncErrorCode writeMeta(TncWbxmlEncoder *e, const TncWbxmlMeta *meta);
TncErrorCode writeCred(TncWbxmlEncoder *e, const TncWbxmlCred *cred);
TncErrorCode writeTarget(TncWbxmlEncoder *e, const TncWbxmlTarget *target);
TncErrorCode writeSource(TncWbxmlEncoder *e, const TncWbxmlSource *source);
TncErrorCode writeItem(TncWbxmlEncoder *e, const TncWbxmlItem *item);
TncErrorCode writeItems(TncWbxmlEncoder *e, const TncList *items);
TncErrorCode writeSources(TncWbxmlEncoder *e, const TncList *sources);
TncErrorCode writeMapItems(TncWbxmlEncoder *e, const TncList *mapItems);
TncErrorCode writeStrings(TncWbxmlEncoder *e, uint8_t token, const TncList *strings);
TncErrorCode writePcdata(TncWbxmlEncoder *e, const TncWbxmlPcdata *data);

bool hasElements(const TncList *list);

}  // namespace wbxml
