// The file adapter: the user file area "/data/_HalvornBnR_/" as the m-obex
// file services see it. Paths are client paths below the root (see
// smlds_file_path.h); results are tPimResult values: 0 success, 1 a step of
// a folder copy or delete failed, 2 failure (also a refused path), 4 the
// destination exists, 5 the source does not exist.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"

// A listing entry; the caller frees each name and the array (tncMemFree).
struct tFileListEntry {
  char *name;
  char size[11];      // decimal bytes
  char attr[10];      // always "111111000"
  char modified[20];  // "%4d:%02d:%02d %02d:%02d:%02d" in UTC
};

struct tFileInfo {
  uint32_t nTotalKb;
  uint32_t nNumber1;
  char szText1[30];
  uint8_t nByte1;
  uint8_t nByte2;
  uint8_t nByte3;
  uint32_t nNumber2;
  char szText2[30];
};

extern int g_bFileDBOpen;

// Store start: creates the root with the folder mode when it is missing and
// empties the upload folder (what a killed agent left); 2 when already open.
tPimResult smldsPhoneFileAdapterFileDBStart();
// 3 when the store was opened, else 5; the flag stays set.
tPimResult smldsPhoneFileAdapterFileDBEnd();

tPimResult smldsMultimediaFileAdapterGetInfo(tFileInfo *info);
// Free KB of "/sdcard" for storage 2, of the root otherwise; always 0.
tPimResult smldsMultimediaFileAdapterGetMemSize(int32_t storage, uint32_t *sizeKb);
tPimResult smldsMultimediaFileAdapterGetFolderList(const char *path, tFileListEntry **list,
                                                   uint32_t *count);
tPimResult smldsMultimediaFileAdapterGetFileList(const char *path, tFileListEntry **list,
                                                 uint32_t *count);
void smldsMultimediaFileAdapterFreeList(tFileListEntry *list, uint32_t count);

// One window of a regular file below 4 GiB: *length bytes at `offset` (0
// past the file's end), *total its size.
tPimResult smldsMultimediaFileAdapterFileRead(const char *path, uint32_t offset, uint32_t window,
                                              uint32_t *length, uint8_t *buffer, uint32_t *total);
tPimResult smldsMultimediaFileAdapterMobexProfileRead(const char *path, uint32_t offset,
                                                      uint32_t window, uint32_t *length,
                                                      uint8_t *buffer, uint32_t *total);

// One part of an upload. The first part creates a temporary file in the
// upload folder, later parts append to it, and the final part puts it in
// place of `path` in one step. A failure removes the temporary file.
tPimResult smldsMultimediaFileAdapterFileWrite(const char *path, int final, uint32_t length,
                                               const uint8_t *data);
// Throws away the upload in progress, if any; a file of that name stays.
tPimResult smldsMultimediaFileAdapterLocalFileDelete(const char *path);
bool smldsMultimediaFileAdapterUploadActive();

tPimResult smldsMultimediaFileAdapterFileDelete(const char *path);
tPimResult smldsMultimediaFileAdapterFolderCreate(const char *path);
tPimResult smldsMultimediaFileAdapterFileCopy(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFileRename(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFileMove(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFolderRename(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFolderCopy(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFolderMove(const char *destination, const char *source);
tPimResult smldsMultimediaFileAdapterFolderDelete(const char *path);

// Modes of what the adapter creates (SYNC_BACKUP_FOLDER_MODE, SYNC_BACKUP_FILE_MODE),
// and the upload bounds: SYNC_UPLOAD_MAX bytes (default 1 GiB) and
// SYNC_UPLOAD_RESERVE_KB left free (default 1024).
uint64_t smldsFileUploadMax();
uint64_t smldsFileUploadReserveKb();
