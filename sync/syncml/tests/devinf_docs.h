// The phone's DevInf documents as bytes, for the tests.
#pragma once

#include "decode_trace.h"
#include "tnc_wbxml_devinf_content.h"

// The device texts of the porting layer.
extern const TncDevinfDeviceTexts kTestDevice;

// Writes the document (which releases the record); checks that it succeeded
// and that the block ends in one 0 byte beyond its length.
Bytes devinf11(TncWbxmlDevInf11 *record);
Bytes devinf12(TncWbxmlDevInf12 *record);
