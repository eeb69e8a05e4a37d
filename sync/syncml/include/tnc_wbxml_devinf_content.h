// The phone's own DevInf documents: the datastores, sync types and content
// capabilities the agent announces in DevInf 1.1 and 1.2.
#pragma once

#include "tnc_wbxml_devinf.h"

// Device texts of the porting layer (manufacturer, model, ... "IMEI:<digits>").
struct TncDevinfDeviceTexts {
  const char *Man;
  const char *Mod;
  const char *OEM;
  const char *FwV;
  const char *SwV;
  const char *HwV;
  const char *DevID;
};

// New records (released by their writers); NULL when out of memory. `utc`
// sets the UTC flag; `memo` adds the memo store.
TncWbxmlDevInf11 *tncWbxmlDevinfMake11(const TncDevinfDeviceTexts *device, int utc, int memo);
TncWbxmlDevInf12 *tncWbxmlDevinfMake12(const TncDevinfDeviceTexts *device, int utc, int memo);
