// m-obex e-mail folder listing over the e-mail adapter's folder list.
#include <stdio.h>
#include <string.h>

#include "smlds_email_adapter.h"
#include "tnc_xml_codec.h"

namespace {

// Pairs a flag bit with the text written when that bit is set, so a new flag needs just a table
// row.
struct Letter {
  uint32_t bit;
  const char *text;
};
// Row order is output order: 0x10 | 0x01 gives "RC" and 0x1F gives "RMHDC".
const Letter kAcl[] = {{0x10, "R"}, {0x08, "M"}, {0x04, "H"}, {0x02, "D"}, {0x01, "C"}};
const Letter kKinds[] = {{0x01, "<UnSent/>\r\n"}, {0x02, "<Sent/>\r\n"}, {0x04, "<Received/>\r\n"}};

// "<tag>" text "</tag>\r\n" with the text escaped; `text` may lack a terminator
// within `size` bytes.
void element(TncDataBuffer *b, const char *tag, const char *text, size_t size) {
  // A tag may have up to 13 characters: with "<", ">" and the terminator that fills open exactly.
  // snprintf would cut a longer one and leave broken XML.
  char open[16], close[20];
  snprintf(open, sizeof open, "<%s>", tag);
  snprintf(close, sizeof close, "</%s>\r\n", tag);
  tncBufferAppendString(b, open);
  tncXmlAppendEscaped(b, text, static_cast<uint32_t>(strnlen(text, size)));
  tncBufferAppendString(b, close);
}

}  // namespace

void smldsMObexHandlerEncodingEmailFolder(TncDataBuffer *buffer, const tEmailFolder *folder) {
  tncBufferAppendString(buffer, "<Folder>\r\n");
  if (folder->name[0] != '\0') element(buffer, "Name", folder->name, sizeof folder->name);
  if (folder->acl != 0) {
    // Room for seven letters and a terminator; kAcl can add five at most. A sixth and seventh row
    // would still fit.
    char letters[8] = {};
    for (const Letter &l : kAcl)
      if (folder->acl & l.bit) strcat(letters, l.text);
    element(buffer, "ACL", letters, sizeof letters);
  }
  // The bits are tested one by one, so kind 3 writes both UnSent and Sent.
  if (folder->kind != 0)
    for (const Letter &k : kKinds)
      if (folder->kind & k.bit) tncBufferAppendString(buffer, k.text);
  if (folder->modifiedSet != 0 && folder->modified[0] != '\0')
    element(buffer, "Modified", folder->modified, sizeof folder->modified);
  tncBufferAppendString(buffer, "</Folder>\r\n");
}

int32_t smldsMObexHandlerGetEmailSyncFolderList(TncDataBuffer *buffer) {
  tEmailFolderInfo *info = nullptr;
  // Returns before anything is appended, so a 0 result leaves the buffer as it was.
  if (!smldsEmailAdapterGetSyncFolderInfo(&info) || info == nullptr) return 0;
  // Opens a fixed root folder that stays open while the loop nests the adapter's folders inside
  // it; the append after the loop closes it.
  tncBufferAppendString(buffer, "<Folder>\r\n<Name>/</Name>\r\n<ACL>RH</ACL>\r\n");
  for (uint32_t i = 0; i < info->count; ++i)
    smldsMObexHandlerEncodingEmailFolder(buffer, &info->folders[i]);
  tncBufferAppendString(buffer, "</Folder>\r\n");
  // The loop reads straight from info, so the list is released only after the last folder is
  // written.
  smldsEmailAdapterFreeSyncFolderInfo(info);
  return 1;
}
