// The command builders: the encoder's callback table that gives the phone's
// SyncML messages piece by piece (header, Statuses, Alerts, DevInf Put and
// Results, Maps and one Sync per database with its item commands), the
// record makers they use, and the message budget and Final rule.
#pragma once

#include <stdint.h>

#include "smlds_global.h"
#include "tnc_wbxml_devinf.h"
#include "tnc_wbxml_encoder.h"

// Message budget.
constexpr uint32_t SMLDS_MESSAGE_MARGIN = 100;
constexpr uint8_t SMLDS_MAX_ITEM_COMMANDS = 50;
constexpr uint32_t SMLDS_MIN_CHUNK = 1024;
constexpr const char *SMLDS_MAX_OBJ_SIZE = "4096";
constexpr const char *SMLDS_EMPTY_ANCHOR = "00000000T000000Z";
constexpr const char *SMLDS_DEVINF_TYPE = "application/vnd.syncml-devinf+wbxml";

// The workspace's callbacks, in the encoder's table.
void smldsBuildSetCallbacks(TncWbxmlEncoderCallbacks *callbacks);

int smldsBuildCmdStartSyncml(void *ws);
int smldsBuildCmdEndSyncml(void *ws);
int smldsBuildCmdSyncHeader(void *ws, TncWbxmlSyncHdr **out);
int smldsBuildCmdStartBody(void *ws);
int smldsBuildCmdEndBody(void *ws, int32_t *final);
int smldsBuildCmdStartSync(void *ws, int32_t start);
int smldsBuildCmdStartAtomic(void *ws, int32_t start);
int smldsBuildCmdStartSequence(void *ws, int32_t start);
uint8_t smldsBuildCmdSync(void *ws, TncWbxmlSync **out, uint32_t size);
uint8_t smldsBuildCmdAtomic(void *ws, TncWbxmlAtomic **out, uint32_t size);
uint8_t smldsBuildCmdSequence(void *ws, TncWbxmlSequence **out, uint32_t size);
uint8_t smldsBuildCmdAlert(void *ws, TncWbxmlAlert **out, uint32_t size);
uint8_t smldsBuildCmdStatus(void *ws, TncWbxmlStatus **out, uint32_t size);
uint8_t smldsBuildCmdAdd(void *ws, TncWbxmlAdd **out, uint32_t size);
uint8_t smldsBuildCmdDelete(void *ws, TncWbxmlDelete **out, uint32_t size);
uint8_t smldsBuildCmdReplace(void *ws, TncWbxmlReplace **out, uint32_t size);
uint8_t smldsBuildCmdPut(void *ws, TncWbxmlPut **out, uint32_t size);
uint8_t smldsBuildCmdGet(void *ws, TncWbxmlGet **out, uint32_t size);
uint8_t smldsBuildCmdMap(void *ws, TncWbxmlMap **out, uint32_t size);
uint8_t smldsBuildCmdResults(void *ws, TncWbxmlResults **out, uint32_t size);
uint8_t smldsBuildCmdCopy(void *ws, TncWbxmlCopy **out, uint32_t size);
uint8_t smldsBuildCmdExec(void *ws, TncWbxmlExec **out, uint32_t size);
uint8_t smldsBuildCmdMove(void *ws, TncWbxmlMove **out, uint32_t size);
uint8_t smldsBuildCmdSearch(void *ws, TncWbxmlSearch **out, uint32_t size);

// Record makers.
char *smldsBuildMakeCmdId(SmldsGlobalWorkSpace *ws);
TncWbxmlStatus *smldsBuildMakeStatus(SmldsGlobalWorkSpace *ws, const char *cmdRef, const char *cmd,
                                     const char *code);
TncWbxmlAlert *smldsBuildMakeAlert(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, uint8_t syncType);
void smldsBuildMakeMapItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, const char *localLuid,
                           const char *serverLuid);
TncWbxmlPut *smldsBuildMakePut(SmldsGlobalWorkSpace *ws);
TncWbxmlResults *smldsBuildMakeResults(SmldsGlobalWorkSpace *ws, const char *getCmdId,
                                       const uint8_t *document, uint32_t length);
TncWbxmlDevInf11 *smldsBuildMakeDevInf11(SmldsGlobalWorkSpace *ws);
TncWbxmlDevInf12 *smldsBuildMakeDevInf12(SmldsGlobalWorkSpace *ws);
// The session's DevInf document by version (tncMemFree); NULL when it failed.
uint8_t *smldsBuildMakeDevInfDocument(SmldsGlobalWorkSpace *ws, uint32_t *length);
uint8_t smldsBuildCheckLargeObject(SmldsGlobalWorkSpace *ws, TncWbxmlItem *item, uint32_t size);
void smldsBuildMakeEmailCtCap(TncWbxmlCtCap12 *ctCap);
// A list of Status records: takes out the one with the lowest CmdRef below 999999999.
TncWbxmlStatus *smldsBuildPopLowestRef(TncList *list);
int smldsBuildMakeAddItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlAdd **out,
                          uint32_t size);
int smldsBuildMakeReplaceItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlReplace **out,
                              uint32_t size);
int smldsBuildMakeDeleteItem(SmldsGlobalWorkSpace *ws, SmldsSyncDbInfo *db, TncWbxmlDelete **out);

// A new decimal text of a value, read back as signed 32 bits (tncMemFree).
char *smldsBuildDecimal(uint32_t value);

// New records of the shapes every builder uses.
TncWbxmlItem *smldsBuildNewItem(const char *target, const char *source);
TncWbxmlMeta *smldsBuildNewMetaType(const char *type);
