// File layer: whole-file and offset reads and writes of small files, named
// by a path (the system's own path; HANDSET_ROOT is put in front) or, when
// the path is NULL, by a store file number 0-9 ("/data/Syncml/SyncML%d.dat").
#pragma once

#include <stdint.h>

#include "tnc_error.h"

constexpr const char *TNC_STORE_FOLDER = "/data/Syncml";
constexpr const char *TNC_BACKUP_FOLDER = "/data/_HalvornBnR_/";

bool tncFileExistPath(uint16_t id, const char *path);  // opens for writing, never creates
bool tncFolderExist(const char *path);
TncErrorCode tncFileExist(uint16_t id, const char *path);
TncErrorCode tncFileGetSize(uint16_t id, const char *path, uint32_t *size);
// Replaces the file with the n bytes.
TncErrorCode tncFileCreate(uint16_t id, const char *path, uint32_t n, const void *bytes);
TncErrorCode tncFileReadAll(uint16_t id, const char *path, uint32_t n, void *out);
TncErrorCode tncFileReadOffset(uint16_t id, const char *path, uint32_t offset, uint32_t n,
                               void *out);
// Writes into an existing file only; a longer file is not shortened.
TncErrorCode tncFileWriteAll(uint16_t id, const char *path, uint32_t n, const void *bytes);
TncErrorCode tncFileWriteOffset(uint16_t id, const char *path, uint32_t offset, uint32_t n,
                                const void *bytes);
TncErrorCode tncFileAppend(uint16_t id, const char *path, const void *bytes, uint32_t n);
TncErrorCode tncFileDelete(uint16_t id, const char *path);
// A store file (by number) written often stays open from its next read or
// write on (keep true): offset and whole-file reads and writes then go to
// that descriptor (pread, pwrite) with the same log lines, bytes and
// results. Replacing or deleting it through this layer closes it and the
// next use opens it again; keep false closes it and ends the keeping. A
// file deleted behind the layer's back is not seen while it is open.
void tncFileKeepOpen(uint16_t id, bool keep);
TncErrorCode tncFileCheckFreeSpace(uint32_t n);
void tncFileMakeBackupFolder();
// Creates the folder with the folder mode when it is missing; true when it exists after.
bool tncFolderMake(const char *path);

// Permissions of what the file layer creates (settings SYNC_FILE_MODE,
// SYNC_FOLDER_MODE; octal, defaults 0600 and 0700).
uint32_t tncFileCreateMode();
uint32_t tncFolderCreateMode();
