// The services whose handlers are not built yet (file system, SMS, MMS,
// security, profile, backup and restore): each answers through the dispatch
// in its family's failure form, and their stores and clean-up do nothing.
#include "smlds_mobex_internal.h"

void smldsMObexAnswerFailure(tMobexFailureForm form, TncDataBuffer *replyBody,
                             TncDataBuffer *replyAppParams) {
  switch (form) {
    case MOBEX_FAIL_STATUS:
      smldsMObexPutStatus(replyAppParams, MOBEX_BAD_REQUEST);
      break;
    case MOBEX_FAIL_ERROR_TEXT:
      smldsMObexPutErrorText(replyAppParams, true, 1);
      break;
    case MOBEX_FAIL_FILE_PUT:
      tncBufferAppendString(replyBody, "FAIL");
      break;
    case MOBEX_FAIL_FILE_GET:
      smldsMObexPutErrorText(replyAppParams, false, 1);
      break;
  }
}

void smldsMObexOtherStoresStart() {}
void smldsMObexOtherStoresEnd() {}
void smldsMObexUploadAbandon(const char *) {}
