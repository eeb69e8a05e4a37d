// Result codes of the sync agent: 0 is success, the common layer uses
// 0x1000-0x1FFF and the SyncML DS agent 0x2000-0x2FFF.
#pragma once

#include <stdint.h>

typedef uint16_t TncErrorCode;

constexpr TncErrorCode TNC_SUCCESS = 0;

// WBXML codec.
constexpr TncErrorCode TNC_ERROR_WBXML_UNEXPECTED_TAG = 0x1005;
constexpr TncErrorCode TNC_ERROR_WBXML_NO_MEMORY = 0x1006;
constexpr TncErrorCode TNC_ERROR_WBXML_END_OF_INPUT = 0x1007;
constexpr TncErrorCode TNC_ERROR_WBXML_NOT_EXIST_TAG = 0x1009;
constexpr TncErrorCode TNC_ERROR_WBXML_NO_BUFFER = 0x100A;
constexpr TncErrorCode TNC_ERROR_WBXML_VERSION = 0x100B;

// Lists.
constexpr TncErrorCode TNC_ERROR_LIST_NULL = 0x100C;
constexpr TncErrorCode TNC_ERROR_LIST_NO_MEMORY = 0x100D;
constexpr TncErrorCode TNC_ERROR_LIST_NOT_FOUND = 0x100E;

// Byte buffers.
constexpr TncErrorCode TNC_ERROR_BUFFER_NO_MEMORY = 0x100F;
constexpr TncErrorCode TNC_ERROR_BUFFER_BORROWED = 0x1010;
constexpr TncErrorCode TNC_ERROR_BUFFER_NULL = 0x1011;
constexpr TncErrorCode TNC_ERROR_BUFFER_SHORT = 0x1012;

// Files.
constexpr TncErrorCode TNC_ERROR_FILE_CLOSE = 0x1022;  // also seek and append
constexpr TncErrorCode TNC_ERROR_FILE_OPEN = 0x1023;
constexpr TncErrorCode TNC_ERROR_FILE_READ = 0x1024;
constexpr TncErrorCode TNC_ERROR_FILE_WRITE = 0x1025;
constexpr TncErrorCode TNC_ERROR_FILE_NOT_EXIST = 0x1026;
constexpr TncErrorCode TNC_ERROR_FILE_NO_SPACE = 0x1027;
constexpr TncErrorCode TNC_ERROR_FILE_SPACE_QUERY = 0x1029;

// vObject codec (vCard, vCalendar, vNote items).
constexpr TncErrorCode SML_VITEM_NO_VALUE = 0x1013;   // no usable value, or a needed member missing
constexpr TncErrorCode SML_VITEM_NULL_DATA = 0x1014;  // the record handed in is NULL
constexpr TncErrorCode SML_VITEM_INVALID_FORMAT = 0x1015;   // not the form the property requires
constexpr TncErrorCode SML_VITEM_DECODING_FAILED = 0x1016;  // empty value, or its decoding fails
