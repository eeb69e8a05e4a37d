// The failure forms of the families: what an operation answers when its
// request body was too large to keep, and the stores opened beside the PIM
// stores.
#include "smlds_file_adapter.h"
#include "smlds_mms_adapter.h"
#include "smlds_mobex_internal.h"
#include "smlds_sms_adapter.h"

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

void smldsMObexOtherStoresStart() {
  smldsPhoneFileAdapterFileDBStart();
  smldsSmsAdapterSmsDBStart();
  smldsMmsAdapterMmsDBStart();
}

void smldsMObexOtherStoresEnd() {
  smldsPhoneFileAdapterFileDBEnd();
  smldsSmsAdapterSmsDBEnd();
  smldsMmsAdapterMmsDBEnd();
}
