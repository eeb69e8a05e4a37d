// The tag and flag tables of the vObject codec: property names with their
// identifiers, and parameter or value names with their flag values.
#include "smlds_vitem_line.h"

// smldsVItemGetList walks the rows until the null name and takes the first match, comparing the
// name up to the first ';' or space: "TEL;HOME:" finds TEL, 10. It folds the first letter to upper
// case beforehand, so a row must start in upper case. A property without a row is logged and
// dropped. The identifiers also index the card template codes, where 8 is ADR and 39 X-IM, so
// renumbering one means changing both.
const tVItemTag SMLDS_VCARD_TAG[] = {
    {"BEGIN", 1},      {"END", 2},     {"FN", 3},           {"N", 4},
    {"NICKNAME", 5},   {"PHOTO", 6},   {"BDAY", 7},         {"ADR", 8},
    {"LABEL", 9},      {"TEL", 10},    {"EMAIL", 11},       {"MAILER", 12},
    {"TZ", 13},        {"GEO", 14},    {"TITLE", 15},       {"ROLE", 16},
    {"LOGO", 17},      {"AGENT", 18},  {"ORG", 19},         {"CATEGORIES", 20},
    {"NOTE", 21},      {"PRODID", 22}, {"REV", 23},         {"SORT-STRING", 24},
    {"SOUND", 25},     {"UID", 26},    {"URL", 27},         {"VERSION", 28},
    {"CLASS", 29},     {"KEY", 30},    {"X-BLOOD", 31},     {"X-GROUP", 32},
    {"GN", 34},        {"GT", 35},     {"X-ACCOUNT-N", 36}, {"X-ACCOUNT-TYPE", 37},
    {"X-ACCOUNT", 38}, {"X-IM", 39},   {nullptr, 0},
};

// Identifiers, not bits: a type list keeps one per TYPE parameter.
const tVItemFlag SMLDS_VCARD_TYPE[] = {
    {"X-CUSTOM", 0x60},      {"X-ETC", 0x900000}, {"INTERNET", 0x40000},  {"HOME", 0x1},
    {"WORK", 0x4},           {"VOICE", 0x2000},   {"FAX", 0x10},          {"MSG", 0x2},
    {"CELL", 0x20},          {"PREF", 0x8},       {"PAGER", 0x80},        {"BBS", 0x100},
    {"MODEM", 0x200},        {"CAR", 0x400},      {"ISDN", 0x800},        {"VIDEO", 0x40},
    {"PCS", 0x1000},         {"DOM", 0x4000},     {"INTL", 0x8000},       {"POSTAL", 0x10000},
    {"PARCEL", 0x20000},     {"JPEG", 0x80000},   {"BASIC", 0x100000},    {"GIF", 0x200000},
    {"BMP", 0x400000},       {"JPG", 0x800000},   {"AIM", 0x150},         {"WINDOWSLIVE", 0x151},
    {"YAHOO", 0x152},        {"SKYPE", 0x153},    {"QQ", 0x154},          {"GOOGLETALK", 0x155},
    {"ICQ", 0x156},          {"JABBER", 0x157},   {"X-CALLBACK", 0x3001}, {"X-MAIN", 0x3002},
    {"X-RADIO", 0x3004},     {"X-TELEX", 0x3008}, {"X-TTYTTD", 0x3010},   {"X-MMS", 0x3020},
    {"X-ASSISTANT", 0x3040}, {nullptr, 0},
};

// Rows are not in identifier order, which is harmless because the search compares names only.
// There is no VERSION row, so that line of a calendar yields no entry. Identifiers 3, 7, 10, 14
// and 17 are also positions in the calendar template codes.
const tVItemTag SMLDS_VCAL_TAG[] = {
    {"BEGIN", 1},        {"END", 2},       {"SUMMARY", 3}, {"DTSTART", 4},    {"DTEND", 5},
    {"RRULE", 6},        {"DALARM", 7},    {"AALARM", 15}, {"CATEGORIES", 8}, {"LOCATION", 14},
    {"DESCRIPTION", 10}, {"PRIORITY", 11}, {"STATUS", 12}, {"DUE", 13},       {"CLASS", 9},
    {"ATTENDEE", 17},    {"X-ALLDAY", 18}, {nullptr, 0},
};

// DESCRIPTION is 4 here but 10 in the calendar template codes a note shares, so these identifiers
// cannot serve as template positions.
const tVItemTag SMLDS_VNOTE_TAG[] = {
    {"BEGIN", 1},   {"END", 2},           {"VERSION", 3}, {"DESCRIPTION", 4}, {"CATEGORIES", 5},
    {"DTSTART", 6}, {"LAST-MODIFIED", 7}, {"COLOR", 8},   {nullptr, 0},
};

// Each value is a single bit, with 0x2000 and 0x4000 left free between ANNIVERSARY and MEMO. Some
// names contain a space, so a value must not be cut at spaces before it is compared.
const tVItemFlag SMLDS_VCAL_CAT_TYPE[] = {
    {"APPOINTMENT", 0x1},    {"BUSINESS", 0x2},
    {"EDUCATION", 0x4},      {"HOLIDAY", 0x8},
    {"MEETING", 0x10},       {"MISCELLANEOUS", 0x20},
    {"PERSONAL", 0x40},      {"PHONE CALL", 0x80},
    {"SICK DAY", 0x100},     {"SPECIAL OCCASION", 0x200},
    {"TRAVEL", 0x400},       {"VACATION", 0x800},
    {"ANNIVERSARY", 0x1000}, {"MEMO", 0x8000},
    {"BIRTHDAY", 0x10000},   {nullptr, 0},
};

const tVItemFlag SMLDS_VCAL_CLASS_TYPE[] = {
    {"PUBLIC", 0x1},
    {"PRIVATE", 0x2},
    {"CONFIDENTIAL", 0x4},
    {nullptr, 0},
};

const tVItemFlag SMLDS_VCAL_STATUS_TYPE[] = {
    {"TENTATIVE", 0x1},   {"CONFIRMED", 0x2},   {"CANCELLED", 0x4},  {"NEEDS ACTION", 0x8},
    {"COMPLETED", 0x10},  {"IN PROCESS", 0x20}, {"DRAFT", 0x40},     {"FINAL", 0x80},
    {"ACCEPTED", 0x100},  {"SENT", 0x200},      {"DECLINED", 0x400}, {"DELEGATED", 0x800},
    {"ON GOING", 0x1000}, {nullptr, 0},
};

// One bit per weekday, Monday lowest, so a set of days fits in one mask: MO, WE and FR give 0x1 +
// 0x4 + 0x10 = 0x15, Monday to Friday 0x1F, the whole week 0x7F.
const tVItemFlag SMLDS_VCAL_DAYOFWEEK_TYPE[] = {
    {"MO", 0x1},  {"TU", 0x2},  {"WE", 0x4},  {"TH", 0x8},
    {"FR", 0x10}, {"SA", 0x20}, {"SU", 0x40}, {nullptr, 0},
};
