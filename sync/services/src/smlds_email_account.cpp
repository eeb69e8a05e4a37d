// The e-mail adapter's account lookup: the account identifier of an account
// settings document, through the XML event parser.
#include <stdio.h>
#include <string.h>

#include "smlds_email_adapter.h"

// Finds an account identifier among the values the XML parser reports: once a key name has been
// seen, the next value that is not a key is kept in email_db_Name. uuidstatus carries that
// expectation from one event to the next. A name already present stops new lookups, so it must be
// emptied before another document is searched.
char email_db_Name[64];
int32_t uuidstatus;

namespace {

int32_t g_depth;

bool isKey(const char *value) {
  return strcmp(value, "defaultAccountUuid") == 0 || strcmp(value, "accountUuids") == 0;
}

}  // namespace

TnsXmlAnyHandler handler(TnsXmlParser *, int32_t event, const char *, const char *,
                         const char *value) {
  if (event == TNS_XML_EVENT_START) ++g_depth;
  if (event == TNS_XML_EVENT_END) --g_depth;
  if (value != nullptr) {
    if (uuidstatus && !isKey(value)) {
      strncpy(email_db_Name, value, sizeof email_db_Name - 1);
      email_db_Name[sizeof email_db_Name - 1] = '\0';
      uuidstatus = 0;
    } else if (email_db_Name[0] == '\0' && isKey(value)) {
      uuidstatus = 1;
    }
  }
  return reinterpret_cast<TnsXmlAnyHandler>(handler);
}

int32_t smldsEmailXmlparse(const char *text, int32_t length) {
  TnsXmlParser *parser = tnsXmlParserCreate(reinterpret_cast<const uint8_t *>(text), length);
  if (parser == nullptr) {
    fprintf(stderr, "couldn't create parser");
    return 0;
  }
  int32_t state = tnsXmlParse(parser, handler);
  if (state != TNS_XML_OK)
    fprintf(stderr, "smldsEmailXmlparse error on line %li:\n%s\n",
            static_cast<long>(tnsXmlGetLine(parser)), tnsXmlGetErrorText(parser));
  tnsXmlParserRelease(parser);
  // 1 tells that the document parsed, not that an identifier was found.
  return state == TNS_XML_OK ? 1 : 0;
}
