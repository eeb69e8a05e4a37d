// DevInf 1.1 and 1.2 records and their WBXML writers. The records keep their
// texts in fixed character arrays (an empty first character: absent).
#pragma once

#include <stdint.h>

#include "tnc_error.h"
#include "tnc_list.h"

constexpr int TNC_DEVINF_MAX_DATASTORES = 12;
constexpr int TNC_DEVINF_MAX_CONTENT_TYPES = 10;
constexpr int TNC_DEVINF_MAX_CTCAP_ROWS = 100;
constexpr int TNC_DEVINF_MAX_PROPERTIES = 20;
constexpr int TNC_DEVINF_SYNCCAP_SIZE = 20;

struct TncWbxmlContentType {
  char CTType[17];
  char VerCT[9];
};

struct TncWbxmlDataStore {
  char SourceRef[17];
  char DisplayName[17];
  char MaxGUIDSize[17];
  uint8_t SyncCap[TNC_DEVINF_SYNCCAP_SIZE];  // one byte per sync type, ended by 0
  uint8_t SupportHierarchicalSync;           // DevInf 1.2 only
  int32_t SharedMem;
  char MaxMem[33];
  char MaxID[19];
  TncWbxmlContentType TxPref;
  TncWbxmlContentType RxPref;
  TncWbxmlContentType Tx[TNC_DEVINF_MAX_CONTENT_TYPES];
  TncWbxmlContentType Rx[TNC_DEVINF_MAX_CONTENT_TYPES];
};

enum TncWbxmlCtCapKind : int32_t {
  TNC_CTCAP_END = 0,
  TNC_CTCAP_CTTYPE = 1,
  TNC_CTCAP_PROPNAME = 2,
  TNC_CTCAP_VALENUM = 3,
  TNC_CTCAP_PARAMNAME = 4,
  TNC_CTCAP_DATATYPE = 5,
  TNC_CTCAP_SIZE = 6,
};

struct TncWbxmlCtCapRow {
  int32_t kind;
  char text[20];
};

struct TncWbxmlExt {
  char XNam[20];
  TncList *XValList;  // strings
};

// The nine device strings and three flags shared by both versions.
struct TncWbxmlDevInfDevice {
  char *VerDTD;
  char *Man;
  char *Mod;
  char *OEM;
  char *FwV;
  char *SwV;
  char *HwV;
  char *DevID;
  char *DevTyp;
  int32_t UTC;
  int32_t SupportLargeObjs;
  int32_t SupportNumberOfChanges;
};

struct TncWbxmlDevInf11 {
  TncWbxmlDevInfDevice device;
  TncWbxmlDataStore DataStore[TNC_DEVINF_MAX_DATASTORES];
  TncWbxmlCtCapRow CtCap[TNC_DEVINF_MAX_CTCAP_ROWS];
  TncList *ExtList;  // TncWbxmlExt pointers
};

struct TncWbxmlPropParam12 {
  char ParamName[17];
  char DataType[17];
  char DisplayName[17];
  TncList *ValEnumList;  // strings
};

struct TncWbxmlProperty12 {
  char PropName[17];
  char DataType[17];
  char MaxOccur[17];
  char MaxSize[17];
  char DisplayName[17];
  uint8_t NoTruncate;
  TncList *ValEnumList;    // strings
  TncList *PropParamList;  // TncWbxmlPropParam12 pointers
};

struct TncWbxmlCtCap12 {
  char CTType[17];
  char VerCT[17];
  int32_t FieldLevel;
  TncWbxmlProperty12 Property[TNC_DEVINF_MAX_PROPERTIES];
};

struct TncWbxmlFilterCap12 {
  char CTType[17];
  char VerCT[17];
  TncList *FilterKeywordList;  // strings
  TncList *PropNameList;       // strings
};

struct TncWbxmlDataStore12 {
  TncWbxmlDataStore store;
  TncWbxmlCtCap12 CTCap;
  TncList *FilterRxList;   // TncWbxmlContentType pointers
  TncList *FilterCapList;  // TncWbxmlFilterCap12 pointers
};

struct TncWbxmlDevInf12 {
  TncWbxmlDevInfDevice device;
  TncWbxmlDataStore12 DataStore[TNC_DEVINF_MAX_DATASTORES];
  TncList *ExtList;
};

void tncWbxmlDeleteDevinf11(TncWbxmlDevInf11 *p);
void tncWbxmlDeleteDevinf12(TncWbxmlDevInf12 *p);
void tncWbxmlDeleteDevinfDataStore12(TncWbxmlDataStore12 *p);  // the slot itself stays
void tncWbxmlDeleteDevinfCtCap12(TncWbxmlCtCap12 *p);          // the CTCap itself stays
void tncWbxmlDeleteDevinfProperty12(TncWbxmlProperty12 *p);    // the property itself stays
void tncWbxmlDeleteDevinfPropParam12(TncWbxmlPropParam12 *p);
void tncWbxmlDeleteDevinffiltercap12(TncWbxmlFilterCap12 *p);
void tncWbxmlDeleteDevinfExt(TncWbxmlExt *p);

// Write the document and release the record. On success: 0, a new block of
// the document's bytes followed by one 0 byte, and the length without it.
// On failure the out arguments stay untouched.
TncErrorCode tncWbxmlEncoderDevinf(TncWbxmlDevInf11 *record, uint8_t **out, uint32_t *length);
TncErrorCode tncWbxmlEncoderDevinf12(TncWbxmlDevInf12 *record, uint8_t **out, uint32_t *length);

// Copies text into a fixed field, cut to the field and terminated.
void tncWbxmlDevinfSetText(char *field, uint32_t size, const char *text);
#define TNC_DEVINF_SET(field, text) tncWbxmlDevinfSetText((field), sizeof(field), (text))
