// m-obex transfers of whole files: file_write parts into the adapter's
// upload, and the window reads of file_read and profile/read with their
// offset (g_nFileOffset) and the profile file's name.
#include "smlds_file_adapter.h"
#include "smlds_mobex_internal.h"
#include "tnc_log.h"
#include "tnc_mem.h"

uint32_t g_nFileOffset = 0;
char *g_szProfileReadFileName = nullptr;

namespace {

constexpr uint32_t kWindow = 10240;
constexpr uint32_t kProfileNameBlock = 100;

// A part of the upload in progress failed: its temporary file is gone and
// its later parts are dropped until the final one answers the failure.
bool g_uploadFailed = false;

void dropProfileName() {
  tncMemFree(g_szProfileReadFileName);
  g_szProfileReadFileName = nullptr;
}

typedef tPimResult (*tWindowRead)(const char *path, uint32_t offset, uint32_t window,
                                  uint32_t *length, uint8_t *buffer, uint32_t *total);

// Reads the next window at g_nFileOffset into the reply; false on failure
// (the offset is then 0; *code 0 when no window could be had, else 3). The offset goes back to 0 at
// the object's end, and an empty window is the end: a file that became shorter ends the GET.
bool nextWindow(const tMobexRequest &r, const char *path, tWindowRead read, int32_t *code) {
  uint8_t *window = static_cast<uint8_t *>(tncMemAllocRaw2(kWindow));
  uint32_t length = 0, size = 0;
  tPimResult res =
      window ? read(path, g_nFileOffset, kWindow, &length, window, &size) : SMLDS_PIM_FAIL;
  if (res != SMLDS_PIM_OK) {
    *code = window ? 3 : 0;
    tncMemFree(window);
    g_nFileOffset = 0;
    if (r.total) *r.total = 0;
    return false;
  }
  g_nFileOffset += length;
  if (length == 0 || g_nFileOffset >= size) g_nFileOffset = 0;
  if (r.total) *r.total = size;
  tncBufferAppend(r.replyBody, window, length);
  tncMemFree(window);
  return true;
}

}  // namespace

void smldsMObexHandlerFileWrite(const tMobexRequest &r) {
  bool final = r.state != 2;
  uint32_t n = tncBufferGetLength(r.body);
  static const uint8_t kNone[1] = {0};
  const uint8_t *data = n ? tncBufferGetData(r.body, 0) : kNone;
  bool failed = g_uploadFailed;
  if (!failed && smldsMultimediaFileAdapterFileWrite(r.name, final, n, data) != SMLDS_PIM_OK) {
    smldsMultimediaFileAdapterLocalFileDelete(r.name);
    failed = true;
  }
  tncBufferReset(r.body);  // the next part starts with new bytes
  g_uploadFailed = failed && !final;
  if (failed && final) smldsMObexPutErrorText(r.replyAppParams, false, 3);
}

void smldsMObexUploadAbandon(const char *szHeadName) {
  smldsMultimediaFileAdapterLocalFileDelete(szHeadName);
  g_uploadFailed = false;
}

void smldsMObexHandlerFileRead(const tMobexRequest &r) {
  if (r.state != MOBEX_GET_MORE) g_nFileOffset = 0;
  int32_t code = 3;
  if (!nextWindow(r, r.name, smldsMultimediaFileAdapterFileRead, &code))
    smldsMObexPutErrorText(r.replyAppParams, false, code);
}

void smldsMObexHandlerProfileRead(const tMobexRequest &r) {
  if (r.state != MOBEX_GET_MORE) g_nFileOffset = 0;
  if (g_nFileOffset == 0) {
    dropProfileName();
    g_szProfileReadFileName = static_cast<char *>(tncMemAlloc(kProfileNameBlock));
    uint32_t n = tncBufferGetLength(r.appParams);
    if (n > kProfileNameBlock - 1) n = kProfileNameBlock - 1;
    if (g_szProfileReadFileName && n) tncBufferRead(r.appParams, g_szProfileReadFileName, n);
  }
  int32_t code = 3;
  if (!g_szProfileReadFileName ||
      !nextWindow(r, g_szProfileReadFileName, smldsMultimediaFileAdapterMobexProfileRead, &code)) {
    dropProfileName();
    smldsMObexPutStatus(r.replyAppParams, MOBEX_NOT_FOUND);
    return;
  }
  if (g_nFileOffset == 0) dropProfileName();
  smldsMObexPutStatus(r.replyAppParams, MOBEX_OK);
}

void smldsMObexFileReadEnd(bool profile) {
  g_nFileOffset = 0;
  if (profile) dropProfileName();
}
