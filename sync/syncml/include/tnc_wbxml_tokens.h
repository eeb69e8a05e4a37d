// WBXML global tokens and the SyncML (page 0), MetInf (page 1) and DevInf
// tag tokens as the SyncML Representation Protocol 1.1/1.2 numbers them.
#pragma once

#include <stdint.h>

namespace wbxml {

// Followed by one byte, the page whose tag numbers apply from then on. The value 0x00 is a token
// here, not padding.
constexpr uint8_t kSwitchPage = 0x00;
constexpr uint8_t kEnd = 0x01;
constexpr uint8_t kEntity = 0x02;
// Stands for a tag without a number; an index into the string table follows and points to its
// name.
constexpr uint8_t kLiteral = 0x04;
// This equals kAttributes. A byte has to be compared with the global tokens before its upper bits
// are read as tag flags.
constexpr uint8_t kExtT0 = 0x80;
constexpr uint8_t kExtT2 = 0x82;
// Text follows inline up to a zero byte, whereas kStrT is followed by an offset into the string
// table.
constexpr uint8_t kStrI = 0x03;
constexpr uint8_t kStrT = 0x83;
// A length as a multi-byte integer comes first, then that many raw bytes, so zero bytes may occur
// inside.
constexpr uint8_t kOpaque = 0xC3;
// Flag in a tag byte: the element has content and needs a closing kEnd. SML_SYNCML with content is
// 0x2D | 0x40 = 0x6D, and 0x6D & kTokenMask gives 0x2D again.
constexpr uint8_t kContent = 0x40;
constexpr uint8_t kAttributes = 0x80;
constexpr uint8_t kTokenMask = 0x3F;

constexpr uint8_t kPageSyncml = 0;
constexpr uint8_t kPageMetinf = 1;

}  // namespace wbxml

// SyncML code page 0.
enum TncSyncmlToken : uint8_t {
  // Tag numbers start at 0x05 because 0x00 to 0x04 are global tokens on any page.
  SML_ADD = 0x05,
  SML_ALERT = 0x06,
  SML_ARCHIVE = 0x07,
  SML_ATOMIC = 0x08,
  SML_CHAL = 0x09,
  SML_CMD = 0x0A,
  SML_CMDID = 0x0B,
  SML_CMDREF = 0x0C,
  SML_COPY = 0x0D,
  SML_CRED = 0x0E,
  SML_DATA = 0x0F,
  SML_DELETE = 0x10,
  SML_EXEC = 0x11,
  SML_FINAL = 0x12,
  SML_GET = 0x13,
  SML_ITEM = 0x14,
  SML_LANG = 0x15,
  SML_LOCNAME = 0x16,
  SML_LOCURI = 0x17,
  SML_MAP = 0x18,
  SML_MAPITEM = 0x19,
  SML_META = 0x1A,
  SML_MSGID = 0x1B,
  SML_MSGREF = 0x1C,
  SML_NORESP = 0x1D,
  SML_NORESULTS = 0x1E,
  SML_PUT = 0x1F,
  SML_REPLACE = 0x20,
  SML_RESPURI = 0x21,
  SML_RESULTS = 0x22,
  SML_SEARCH = 0x23,
  SML_SEQUENCE = 0x24,
  SML_SESSIONID = 0x25,
  SML_SFTDEL = 0x26,
  SML_SOURCE = 0x27,
  SML_SOURCEREF = 0x28,
  SML_STATUS = 0x29,
  SML_SYNC = 0x2A,
  SML_SYNCBODY = 0x2B,
  SML_SYNCHDR = 0x2C,
  SML_SYNCML = 0x2D,
  SML_TARGET = 0x2E,
  SML_TARGETREF = 0x2F,
  // 0x30 is left out, so the values cannot be counted on from SML_TARGETREF.
  SML_VERDTD = 0x31,
  SML_VERPROTO = 0x32,
  SML_NUMBEROFCHANGES = 0x33,
  SML_MOREDATA = 0x34,
  SML_FIELD = 0x35,
  SML_FILTER = 0x36,
  SML_RECORD = 0x37,
  SML_FILTERTYPE = 0x38,
  SML_SOURCEPARENT = 0x39,
  SML_TARGETPARENT = 0x3A,
  SML_MOVE = 0x3B,
  SML_CORRELATOR = 0x3C,
};

// MetInf code page 1.
enum TncMetinfToken : uint8_t {
  MI_ANCHOR = 0x05,
  MI_EMI = 0x06,
  MI_FORMAT = 0x07,
  MI_FREEID = 0x08,
  MI_FREEMEM = 0x09,
  MI_LAST = 0x0A,
  MI_MARK = 0x0B,
  MI_MAXMSGSIZE = 0x0C,
  MI_MEM = 0x0D,
  // 0x0E is skipped between MI_MEM and this tag.
  MI_NEXT = 0x0F,
  MI_NEXTNONCE = 0x10,
  MI_SHAREDMEM = 0x11,
  MI_SIZE = 0x12,
  MI_TYPE = 0x13,
  MI_VERSION = 0x14,
  MI_MAXOBJSIZE = 0x15,
};

// DevInf code page 0.
enum TncDevinfToken : uint8_t {
  // The same number as SML_ADD and MI_ANCHOR. DevInf also uses page 0, so the page alone does not
  // separate it from SyncML; the kind of document must be known.
  DI_CTCAP = 0x05,
  DI_CTTYPE = 0x06,
  DI_DATASTORE = 0x07,
  DI_DATATYPE = 0x08,
  DI_DEVID = 0x09,
  DI_DEVINF = 0x0A,
  DI_DEVTYP = 0x0B,
  DI_DISPLAYNAME = 0x0C,
  DI_DSMEM = 0x0D,
  DI_EXT = 0x0E,
  DI_FWV = 0x0F,
  DI_HWV = 0x10,
  DI_MAN = 0x11,
  DI_MAXGUIDSIZE = 0x12,
  DI_MAXID = 0x13,
  DI_MAXMEM = 0x14,
  DI_MOD = 0x15,
  DI_OEM = 0x16,
  DI_PARAMNAME = 0x17,
  DI_PROPNAME = 0x18,
  DI_RX = 0x19,
  DI_RX_PREF = 0x1A,
  DI_SHAREDMEM = 0x1B,
  DI_SIZE = 0x1C,  // MaxSize in DevInf 1.2
  DI_SOURCEREF = 0x1D,
  DI_SWV = 0x1E,
  DI_SYNCCAP = 0x1F,
  DI_SYNCTYPE = 0x20,
  DI_TX = 0x21,
  DI_TX_PREF = 0x22,
  DI_VALENUM = 0x23,
  DI_VERCT = 0x24,
  DI_VERDTD = 0x25,
  DI_XNAM = 0x26,
  DI_XVAL = 0x27,
  DI_UTC = 0x28,
  DI_SUPPORTNUMBEROFCHANGES = 0x29,
  DI_SUPPORTLARGEOBJS = 0x2A,
  DI_PROPERTY = 0x2B,
  DI_PROPPARAM = 0x2C,
  DI_MAXOCCUR = 0x2D,
  DI_NOTRUNCATE = 0x2E,
  DI_FILTER_RX = 0x30,
  DI_FILTERCAP = 0x31,
  DI_FILTERKEYWORD = 0x32,
  DI_FIELDLEVEL = 0x33,
  DI_SUPPORTHIERARCHICALSYNC = 0x34,
};
