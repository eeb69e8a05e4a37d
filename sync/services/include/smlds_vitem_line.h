// The property-line layer shared by the vCard, vCalendar and vNote codecs:
// splitting an item text into property entries, components and parameters,
// backslash escapes (with the Shift_JIS second-byte rule), decoding values
// into UCS-2 and encoding UCS-2 into values, and writing property lines.
#pragma once

#include <stdint.h>

#include <string>

#include "smlds_vitem_data.h"
#include "tnc_buffer.h"
#include "tnc_error.h"
#include "tnc_list.h"
#include "tnc_time.h"

// One property line: the identifier from the item's tag table and two texts
// inside the working copy of the item text, which the splitter rewrote.
struct tVItemEntry {
  uint32_t nId;
  char *pName;   // name and parameters
  char *pValue;  // the value as written (unfolded, soft breaks removed)
};

// Tag table row {name; identifier} and flag table row {name; value}; both
// tables end with a row whose name is NULL.
struct tVItemTag {
  const char *pName;
  uint32_t nId;
};
struct tVItemFlag {
  const char *pName;
  uint32_t nValue;
};

extern const tVItemTag SMLDS_VCARD_TAG[];
extern const tVItemFlag SMLDS_VCARD_TYPE[];
extern const tVItemTag SMLDS_VCAL_TAG[];
extern const tVItemTag SMLDS_VNOTE_TAG[];
extern const tVItemFlag SMLDS_VCAL_CAT_TYPE[];
extern const tVItemFlag SMLDS_VCAL_CLASS_TYPE[];
extern const tVItemFlag SMLDS_VCAL_STATUS_TYPE[];
extern const tVItemFlag SMLDS_VCAL_DAYOFWEEK_TYPE[];

// Charset codes.
constexpr uint8_t SMLDS_CHARSET_NONE = 0;
constexpr uint8_t SMLDS_CHARSET_ASCII = 1;
constexpr uint8_t SMLDS_CHARSET_LATIN1 = 2;
constexpr uint8_t SMLDS_CHARSET_UTF7 = 3;
constexpr uint8_t SMLDS_CHARSET_UTF8 = 4;
constexpr uint8_t SMLDS_CHARSET_UCS2 = 6;
constexpr uint8_t SMLDS_CHARSET_SHIFT_JIS = 7;
constexpr uint8_t SMLDS_CHARSET_OTHER = 9;

// Encoding codes.
constexpr uint8_t SMLDS_ENCODING_NONE = 0;
constexpr uint8_t SMLDS_ENCODING_BASE64 = 1;
constexpr uint8_t SMLDS_ENCODING_QP = 2;
constexpr uint8_t SMLDS_ENCODING_7BIT = 3;
constexpr uint8_t SMLDS_ENCODING_8BIT = 4;

// How smldsVItemSplit stops, and the codes its escape test uses.
struct tVItemSplitMode {
  uint8_t nStop;  // 0: runs of separators, leading ones skipped; 1: each separator
  uint8_t nCharset;
  uint8_t nEncoding;
};

// ---- Reading ----

// Splits a writable text in place into a list of tVItemEntry (NULL for a NULL
// text or one without entries). Release with smldsVItemFreeList.
TncList *smldsVItemGetList(char *text, const tVItemTag *table);
TncList *smldsVNoteGetList(char *text);
TncList *smldsVCalGetList(char *text);
TncList *smldsVCardGetList(char *text);
void smldsVItemFreeList(TncList *list);

// True when the n bytes at name, letter case ignored, are the whole of the
// upper-case table name. Called for every row of a table per word: inline.
inline bool smldsVItemSameName(const char *name, uint32_t n, const char *tableName) {
  for (uint32_t i = 0; i < n; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != tableName[i]) return false;  // also stops at the table name's end
  }
  return tableName[n] == '\0';
}

// Copies the next component of text into buffer (capacity bytes, always
// terminated); returns where to go on, or NULL when the text is used up.
const char *smldsVItemSplit(const char *text, const char *separators, char *buffer,
                            uint32_t capacity, const tVItemSplitMode *mode);
// 1 when the backslash at work (inside the text starting at base) is an
// escape, 0 when it is the second byte of a Shift_JIS character.
int smldsIsEscapeCharIsEscape(const char *base, const char *work, uint8_t charset,
                              uint8_t encoding);
uint8_t smldsVItemGetCharset(const char *nameAndParameters);
uint8_t smldsVItemGetEncoding(const char *nameAndParameters);
// ORs into *flags the value of every row named name (whole, case ignored).
void smldsVItemGetFlagValue(const char *name, uint32_t *flags, const tVItemFlag *table);
// Removes escapes in place; returns the new length.
uint32_t smldsDecodeEscape(char *buffer, uint32_t length, uint8_t charset, uint8_t encoding);
// Decodes length bytes of value (escapes removed in place) into output, which
// has room for capacity units and a terminator. 1 on success, 0 for an empty
// value.
int smldsDecodingValue(char *value, uint32_t length, uint16_t *output, uint32_t capacity,
                       uint8_t encoding, uint8_t charset, uint8_t defaultCharset);
// Decodes an entry's value into a new member (an earlier value is released).
// 0, or SML_VITEM_DECODING_FAILED with the member released and NULL.
TncErrorCode smldsVItemGetString(tVItemEntry *entry, uint16_t **member, uint8_t defaultCharset);
// The value decoded with no default charset, as an 8-bit string in a new
// block (tncMemFree); NULL when it cannot be decoded.
char *smldsVItemGetBytes(tVItemEntry *entry);
// A date value (bytes, "YYYYMMDDTHHMMSS[Z]") into a new member (an earlier
// one is released): SML_VITEM_NO_VALUE with the warning logged for an empty
// value, invalid for a value that is not a valid date.
TncErrorCode smldsVItemGetDate(tVItemEntry *entry, TncGlobalTime **member, const char *warning,
                               TncErrorCode invalid);
const char *smldsVItemSkipSpaces(const char *text);
int smldsVItemIsValidDateTime(const TncGlobalTime *t);

// ---- Writing ----

// The value in its written form in a new block (tncMemFree) in *output; NULL
// for an empty text; a NULL text leaves *output alone.
void smldsVItemEncodeValue(char **output, const uint16_t *text, uint8_t charset, uint8_t encoding,
                           int escapeSemicolons);
// Copy with escapes added; returns the output length.
uint32_t smldsEncodeEscape(const char *text, uint32_t length, char *output, uint32_t capacity,
                           const char *specials, uint8_t charset);
// Quoted-printable text of bytes without soft line breaks.
std::string smldsVItemQpUnbroken(const char *bytes, uint32_t length);
void smldsVItemAppendCharset(std::string &text, uint8_t charset);
void smldsVItemAppendEncoding(std::string &text, uint8_t encoding);
void smldsVItemAppendFlagNames(std::string &text, uint32_t flags, const tVItemFlag *table);
// ";" and the name of each type up to the first 0, at most SMLDS_VCARD_TYPE_MAX.
void smldsVItemAppendTypeNames(std::string &text, const uint32_t *types, const tVItemFlag *table);
void smldsVItemGetTagName(uint32_t id, std::string &text, const tVItemTag *table);
// Appends head, value (when not NULL) and CR LF.
TncErrorCode smldsVItemWriteLine(TncDataBuffer *buffer, const char *head, const char *value);
// As smldsVItemWriteLine for a value in a transfer encoding: quoted-printable
// lines are laid out at most 76 columns with "=" CR LF soft breaks, base64
// lines folded at 76 columns and ended by an empty line.
TncErrorCode smldsVItemWriteEncodedLine(TncDataBuffer *buffer, const char *head, const char *value,
                                        uint8_t encoding);
// Encodes the text; writes head, value and CR LF when there is a value.
TncErrorCode smldsVItemWriteValueLine(TncDataBuffer *buffer, const char *head, const uint16_t *text,
                                      uint8_t charset, uint8_t encoding);

// ---- Encoding templates ----

struct tVItemCode {
  uint32_t nId;
  uint8_t nCode;
};

constexpr uint32_t SMLDS_VCARD_TEMPLET_SIZE = 40;
constexpr uint32_t SMLDS_VCAL_TEMPLET_SIZE = 18;

struct tVItemEncodingTemplet {
  uint32_t nTemplet;
  tVItemCode vCardCharset[SMLDS_VCARD_TEMPLET_SIZE];
  tVItemCode vCardEncoding[SMLDS_VCARD_TEMPLET_SIZE];
  tVItemCode vCalCharset[SMLDS_VCAL_TEMPLET_SIZE];
  tVItemCode vCalEncoding[SMLDS_VCAL_TEMPLET_SIZE];
};

extern const tVItemEncodingTemplet g_ptVitemEncodingTemplet[3];
extern const tVItemEncodingTemplet *g_ptVItemEncConfig;

// Sets the current template (a number above 2 is taken as 0).
void smldsVItemSetTemplet(uint32_t templet);
enum tVItemKind { SMLDS_VITEM_VCARD = 0, SMLDS_VITEM_VCAL = 1 };
// Codes of the current template at a property's position (0 past the end).
uint8_t smldsVItemGetTempletCharset(tVItemKind kind, uint32_t position);
uint8_t smldsVItemGetTempletEncoding(tVItemKind kind, uint32_t position);
