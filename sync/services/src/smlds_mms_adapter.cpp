// The MMS adapter: box names, headers, the held message of a windowed read,
// the buffer of a write in parts, and the provider commands behind them.
#include "smlds_mms_adapter.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "handset/settings.h"
#include "javakvd_call.h"
#include "javakvd_text.h"
#include "tnc_buffer.h"
#include "tnc_log.h"
#include "tnc_mem.h"

// Holds the id of the latest send request; it is set before the command runs, so it changes even
// when sending fails.
int g_nMmsSendID = 0;

namespace {

// Indexed by location - 1, with values that index kBoxNames: location 2 gives 4, "outbox", and
// location 8 gives 2, "sent".
const int32_t kLocationBox[8] = {1, 4, 1, 3, 1, 1, 1, 2};
// Boxes count from 1; entry 0 is the name used for a box out of range.
const char *const kBoxNames[5] = {"inbox", "inbox", "sent", "drafts", "outbox"};

// The message of a read in progress.
char *g_pMmsReadData = nullptr;
// Meaningful only while g_pMmsReadData is set; dropRead clears the two together.
uint32_t g_nMmsReadLength = 0;
// The parts of a write in progress.
TncDataBuffer *g_pMmsWriteBuffer = nullptr;

void dropRead() {
  tncMemFree(g_pMmsReadData);
  g_pMmsReadData = nullptr;
  g_nMmsReadLength = 0;
}

// Clearing the pointer makes the next part start a new message in a fresh buffer.
void dropWrite() {
  if (g_pMmsWriteBuffer) tncBufferDelete(g_pMmsWriteBuffer);
  g_pMmsWriteBuffer = nullptr;
}

// Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF and turns back into -1 where the id array casts
// it to int32_t.
uint32_t number(const char *text) {
  bool ok = false;
  int64_t v = javakvdReadNumber(text, &ok);
  return static_cast<uint32_t>(v);
}

}  // namespace

// Frees only the six texts; the struct stays with the caller. The pointers are cleared so that a
// second call does not free them twice.
void smldsMmsHeaderFree(tMmsHeader *header) {
  if (!header) return;
  for (char *&t : header->texts) {
    tncMemFree(t);
    t = nullptr;
  }
}

// Locations outside 1 to 8 fall back to box 1, the inbox, so callers need no error path.
int32_t smldsMmsAdapterCheckLocation(uint32_t location) {
  if (location < 1 || location > 8) return 1;
  return kLocationBox[location - 1];
}

const char *smldsMmsAdapterBoxName(int32_t box) {
  return box >= 1 && box <= 4 ? kBoxNames[box] : kBoxNames[0];
}

tPimResult smldsMmsAdapterMmsDBStart() {
  tncLogText("smldsMmsAdapterMmsDBStart");
  return SMLDS_PIM_OK;
}

tPimResult smldsMmsAdapterMmsDBEnd() {
  tncLogText("smldsMmsAdapterMmsDBEnd");
  return SMLDS_PIM_OK;
}

tPimResult smldsMmsAdapterGetInfo(tMmsInfo *info) {
  if (!info) {
    tncLogText("ptMmsInfo = NULL");
    return SMLDS_PIM_FAIL;
  }
  info->number = 120;
  info->words[0] = 176;
  info->words[1] = 220;
  info->bytes[0] = 1;
  info->bytes[1] = 2;
  return SMLDS_PIM_OK;
}

// Item 0 of the answer is the count and the ids follow it. The caller owns the returned array;
// with a null `array` only the count is reported.
tPimResult smldsMmsAdapterGetMsgIdArray(uint32_t location, uint32_t *count, int32_t **array) {
  if (!count) {
    tncLogText("pnCount = NULL");
    return SMLDS_PIM_FAIL;
  }
  *count = 0;
  if (array) *array = nullptr;
  JavaCall call(32, smldsMmsAdapterBoxName(smldsMmsAdapterCheckLocation(location)));
  bool ok = false;
  int64_t n = javakvdReadNumber(call.failed() ? nullptr : call.item(0), &ok);
  if (!ok || n < 0) return SMLDS_PIM_FAIL;
  // Identifier lines beyond the count (and the record) are ignored.
  uint32_t lines = call.count() > 1 ? static_cast<uint32_t>(call.count() - 1) : 0;
  // Takes the smaller of the announced count and the lines present: a count of 5 with 3 id lines
  // stores 3.
  uint32_t stored = n < static_cast<int64_t>(lines) ? static_cast<uint32_t>(n) : lines;
  // The ten spare elements keep the request above zero bytes when there are no ids, so null can
  // only mean failure.
  int32_t *ids = static_cast<int32_t *>(tncMemAlloc((stored + 10) * sizeof(int32_t)));
  if (!ids) return SMLDS_PIM_FAIL;
  for (uint32_t i = 0; i < stored; ++i)
    ids[i] = static_cast<int32_t>(number(call.item(static_cast<int32_t>(i + 1))));
  *count = stored;
  if (array)
    *array = ids;
  else
    tncMemFree(ids);
  return SMLDS_PIM_OK;
}

// The texts are overwritten without being freed, so the header must not hold any from an earlier
// call; smldsMmsHeaderFree releases them.
tPimResult smldsMmsAdapterGetHeader(uint32_t location, uint32_t id, tMmsHeader *header) {
  if (!header) return SMLDS_PIM_FAIL;
  JavaCall call(38, std::to_string(id));
  // Items 1 to 18 are read below, so 19 are required. Checking before the first assignment leaves
  // the header unchanged on failure.
  if (!call.ok() || call.count() < 19) return SMLDS_PIM_FAIL;
  header->id = id;
  header->location = location;
  for (int i = 0; i < 6; ++i) header->texts[i] = call.take(i + 1);
  for (int i = 0; i < 3; ++i) header->numbers[i] = number(call.item(7 + i));
  for (int i = 0; i < 6; ++i) header->bytes[i] = static_cast<uint8_t>(number(call.item(10 + i)));
  header->word = static_cast<uint16_t>(number(call.item(16)));
  header->byte = static_cast<uint8_t>(number(call.item(17)));
  header->last = number(call.item(18));
  return SMLDS_PIM_OK;
}

// Offset 0 fetches the whole message, and later windows are cut from that held copy without
// looking at the id. Reads of two messages therefore cannot be interleaved.
tPimResult smldsMmsAdapterRead(uint32_t, uint32_t id, uint32_t offset, uint32_t window,
                               uint32_t *length, uint8_t *out, uint32_t *total) {
  *length = 0;
  if (offset == 0) {
    dropRead();
    JavaCall call(JAVAKVD_CMD_MMS_READ, std::to_string(id));
    int32_t n = call.length(1);
    // An empty message fails as well, so a held message has at least one byte.
    if (call.failed() || n <= 0) return SMLDS_PIM_FAIL;
    g_nMmsReadLength = static_cast<uint32_t>(n);
    g_pMmsReadData = call.take(1);
    if (!g_pMmsReadData) {
      g_nMmsReadLength = 0;
      return SMLDS_PIM_FAIL;
    }
  }
  // A later window needs a read begun at offset 0 and not yet finished.
  if (!g_pMmsReadData) return SMLDS_PIM_NOT_FOUND;
  *total = g_nMmsReadLength;
  if (offset >= g_nMmsReadLength) {
    dropRead();
    return SMLDS_PIM_NOT_FOUND;
  }
  uint32_t rest = g_nMmsReadLength - offset;
  // A rest slightly larger than the window goes out in one piece, sparing a tiny last window.
  // `out` must therefore have room for window + MMS_WINDOW_TAIL bytes.
  uint32_t count = rest <= window + MMS_WINDOW_TAIL ? rest : window;
  memcpy(out, g_pMmsReadData + offset, count);
  *length = count;
  // The last window ends the read, so asking for it again gives "not found".
  if (count == rest) dropRead();
  return SMLDS_PIM_OK;
}

// Collects the parts in one shared buffer and sends nothing before the final one; location and id
// matter only then. data must not be null, even for a part of length 0.
tPimResult smldsMmsAdapterWrite(uint32_t location, uint32_t *id, bool final, uint32_t length,
                                const uint8_t *data) {
  if (!data) {
    tncLogText("pData = NULL");
    return SMLDS_PIM_FAIL;
  }
  if (!g_pMmsWriteBuffer && tncBufferCreate(&g_pMmsWriteBuffer, 256) != TNC_SUCCESS) {
    g_pMmsWriteBuffer = nullptr;
    return SMLDS_PIM_FAIL;
  }
  if (length && tncBufferAppend(g_pMmsWriteBuffer, data, length) != TNC_SUCCESS) {
    // With one part lost the message would have a gap, so everything collected is dropped and the
    // sender must start over.
    dropWrite();
    return SMLDS_PIM_FAIL;
  }
  if (!final) return SMLDS_PIM_OK;
  uint32_t n = tncBufferGetLength(g_pMmsWriteBuffer);
  const uint8_t *bytes = n ? tncBufferGetData(g_pMmsWriteBuffer, 0) : nullptr;
  // The length follows the box name directly: 1234 bytes for the inbox give "inbox1234".
  std::string arguments =
      std::string(smldsMmsAdapterBoxName(smldsMmsAdapterCheckLocation(location))) +
      std::to_string(n);
  tPimResult rc = SMLDS_PIM_FAIL;
  {
    // The inner block ends the call before dropWrite deletes the buffer that `bytes` points into.
    JavaCall call(JAVAKVD_CMD_MMS_WRITE, arguments, bytes, n);
    bool ok = false;
    int64_t count = javakvdReadNumber(call.failed() ? nullptr : call.item(0), &ok);
    int64_t newId = javakvdReadNumber(call.item(1), nullptr);
    // The new id must fit a non-negative 32-bit int. `id` is written only on success.
    if (call.status() == '0' && count > 0 && newId >= 0 && newId <= INT32_MAX) {
      if (id) *id = static_cast<uint32_t>(newId);
      rc = SMLDS_PIM_OK;
    }
  }
  // The buffer goes on failure too, so a retry has to send every part again.
  dropWrite();
  return rc;
}

tPimResult smldsMmsAdapterSend(uint32_t, uint32_t id) {
  g_nMmsSendID = static_cast<int>(id);
  JavaCall call(37, std::to_string(id));
  return call.ok() ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsMmsAdapterTransCtrl(uint32_t, uint32_t, uint32_t *status) {
  JavaCall call(39, "");
  // The outcome is told only through the status, 0 when the call worked and returned at least two
  // items, else 2; the result itself is always OK.
  if (status) *status = call.ok() && call.count() >= 2 ? 0 : 2;
  return SMLDS_PIM_OK;
}

tPimResult smldsMmsAdapterChangeInfo() {
  return SMLDS_PIM_OK;
}

tPimResult smldsMmsAdapterDelete(uint32_t, uint32_t id) {
  JavaCall call(36, std::to_string(id));
  return call.ok() ? SMLDS_PIM_OK : SMLDS_PIM_FAIL;
}

tPimResult smldsMmsAdapterTempFileDelete() {
  // Never opened or followed: only its name is removed.
  std::string temp = handset::path("/tmp/syncml-mms.tmp");
  // A file that is not there also gives a failure, since unlink reports an error for it.
  if (unlink(temp.c_str()) == 0) return SMLDS_PIM_OK;
  return SMLDS_PIM_FAIL;
}

// Gives up a half-finished read and write together; g_nMmsSendID keeps its value.
void smldsMmsAdapterReset() {
  dropRead();
  dropWrite();
}
