// m-obex file-system handlers: the PUTs that answer "OK" or "FAIL" (one
// name, or a source and target in the body), the store information and free
// space, the folder and file listings, and fs/privacy_lock.
#include <stdio.h>
#include <string.h>

#include <string>

#include "smlds_file_adapter.h"
#include "smlds_file_path.h"
#include "smlds_mobex_internal.h"
#include "tnc_log.h"

namespace {

void answer(TncDataBuffer *replyBody, tPimResult r) {
  tncBufferAppendString(replyBody, r == SMLDS_PIM_OK ? "OK" : "FAIL");
}

void fsError(TncDataBuffer *replyAppParams, int32_t code) {
  smldsMObexPutErrorText(replyAppParams, false, code);
}

// Both parameters are strings, so the compiler cannot catch a swap. An operation passed to
// twoNames must take the target first.
typedef tPimResult (*tTwoNameOp)(const char *target, const char *source);

// source, comma, target in the body; the adapter takes the target first. A
// body without a comma gets no reply at all.
void twoNames(const tMobexRequest &r, tTwoNameOp op) {
  uint32_t n = tncBufferGetLength(r.body);
  std::string source, target;
  // An empty body is passed as NULL with length 0, which avoids asking the buffer for a first byte
  // it does not have.
  bool split = smldsFsSplitNames(n ? tncBufferGetData(r.body, 0) : nullptr, n, &source, &target);
  // source and target are strings of their own, so the body can be emptied before they are used.
  // It is emptied even when the split failed. For "a.txt,b.txt" the operation is called with
  // "b.txt" first and "a.txt" second.
  tncBufferReset(r.body);
  if (!split) return;
  tncLogPrint("szSourceFileName=%s", source.c_str());
  tncLogPrint("szTargetFileName=%s", target.c_str());
  answer(r.replyBody, op(target.c_str(), source.c_str()));
}

// Writes one row per entry as name,size,attr,modified. The text is copied into the reply, so the
// adapter's list can be released at the end.
void listing(const tMobexRequest &r, bool folders) {
  tFileListEntry *entries = nullptr;
  uint32_t count = 0;
  tPimResult res = folders ? smldsMultimediaFileAdapterGetFolderList(r.name, &entries, &count)
                           : smldsMultimediaFileAdapterGetFileList(r.name, &entries, &count);
  if (res != SMLDS_PIM_OK) {
    fsError(r.replyAppParams, 3);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const tFileListEntry &e = entries[i];
    tncBufferAppendString(r.replyBody, e.name);
    tncBufferAppendString(r.replyBody, ",");
    // size, attr and modified are measured within their arrays, so a field filled to its last byte
    // is not read past its end. The name is appended as an ordinary string and must be terminated.
    tncBufferAppend(r.replyBody, e.size, static_cast<uint32_t>(strnlen(e.size, sizeof e.size)));
    tncBufferAppendString(r.replyBody, ",");
    tncBufferAppend(r.replyBody, e.attr, static_cast<uint32_t>(strnlen(e.attr, sizeof e.attr)));
    tncBufferAppendString(r.replyBody, ",");
    tncBufferAppend(r.replyBody, e.modified,
                    static_cast<uint32_t>(strnlen(e.modified, sizeof e.modified)));
    // Backslash, r, backslash, n: the four characters, as the PC suite reads them.
    tncBufferAppend(r.replyBody, "\\r\\n", 4);
  }
  smldsMultimediaFileAdapterFreeList(entries, count);
}

}  // namespace

// r.name may be NULL, when no Name came or it could not be decoded, and it is passed to the
// adapter as it is.
void smldsMObexHandlerFileFolderCreate(const tMobexRequest &r) {
  answer(r.replyBody, smldsMultimediaFileAdapterFolderCreate(r.name));
}

void smldsMObexHandlerFileDelete(const tMobexRequest &r) {
  answer(r.replyBody, smldsMultimediaFileAdapterFileDelete(r.name));
}

void smldsMObexHandlerFileFolderDelete(const tMobexRequest &r) {
  answer(r.replyBody, smldsMultimediaFileAdapterFolderDelete(r.name));
}

// The Name header plays no part here or in the other copy, move and rename handlers; both names
// come from the body.
void smldsMObexHandlerFileCopy(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFileCopy);
}

void smldsMObexHandlerFileMove(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFileMove);
}

void smldsMObexHandlerFileRename(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFileRename);
}

void smldsMObexHandlerFileFolderCopy(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFolderCopy);
}

void smldsMObexHandlerFileFolderMove(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFolderMove);
}

void smldsMObexHandlerFileFolderRename(const tMobexRequest &r) {
  twoNames(r, smldsMultimediaFileAdapterFolderRename);
}

void smldsMObexHandlerFileInfo(const tMobexRequest &r) {
  tFileInfo info;
  if (smldsMultimediaFileAdapterGetInfo(&info) != SMLDS_PIM_OK) {
    fsError(r.replyAppParams, 3);
    return;
  }
  char size[24];
  // Widened before the multiplication, because 4194304 KB is 4294967296 bytes, one more than 32
  // bits can hold.
  snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(info.nTotalKb) * 1024u);
  tncLogPrint("smldsMObexHandlerFileInfo Size : %s", size);
  char rest[128];
  // The %.30s limits keep this within the buffer: five numbers of up to 11 characters, two texts
  // of 30 and seven commas make 122, plus the terminator.
  snprintf(rest, sizeof rest, ",%d,%.30s,%d,%d,%d,%d,%.30s", static_cast<int>(info.nNumber1),
           info.szText1, info.nByte1, info.nByte2, info.nByte3, static_cast<int>(info.nNumber2),
           info.szText2);
  tncBufferAppendString(r.replyBody, size);
  tncBufferAppendString(r.replyBody, rest);
}

void smldsMObexHandlerFileMemSize(const tMobexRequest &r) {
  int32_t storage;
  // The match is on the start of the name and is case-sensitive, so "PHONE/x" selects storage 1
  // and "phone" gets error 3.
  if (r.name && strncmp(r.name, "PHONE", 5) == 0)
    storage = 1;
  else if (r.name && strncmp(r.name, "MMC", 3) == 0)
    storage = 2;
  else {
    fsError(r.replyAppParams, 3);
    return;
  }
  // Starts at 0 because the adapter's result is not checked; if the call leaves kb alone, the
  // reply is "0".
  uint32_t kb = 0;
  smldsMultimediaFileAdapterGetMemSize(storage, &kb);
  char size[24];
  snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(kb) * 1024u);
  tncLogPrint("smldsMultimediaFileAdapterGetMemSize : %s", size);
  tncBufferAppendString(r.replyBody, size);
}

void smldsMObexHandlerFileFolderListing(const tMobexRequest &r) {
  listing(r, true);
}

void smldsMObexHandlerFileListing(const tMobexRequest &r) {
  listing(r, false);
}

void smldsMObexHandlerFsPrivacylock(const tMobexRequest &r) {
  // The explicit length sends the two zero bytes after "NO"; a plain string append would stop
  // before them.
  tncBufferAppend(r.replyBody, "NO\0\0", 4);
  smldsMObexPutStatus(r.replyAppParams, MOBEX_OK);
}
