// The accent table, the similar-accent order and the code sets of each
// accent type.
#include "hwr/accent_sets.h"
#include "hwr/accents.h"

namespace hwr {

// Numbers the letters that can carry an accent and ties the tables below together by that number.
// A letter's place in this string is its row in _ucAccentTable and its base in kBaseRanges, so i
// is 9 in all three, and a new letter needs the same place in each. The code sets and base ranges
// lead from an accented code to its type and row; the table leads back from row and type to a
// code, or to 0 where the pair has no letter.
const char kAccentBaseLetter[kBaseLetters + 1] = "AaCcEeGgIiLlNnOoRrSsTtUuYyZz";

// clang-format off
const uint16_t _ucAccentTable[kBaseLetters][kAccentTypes] = {
    // grave   acute   circ    tilde   dier    ring    macron  caron   dot
    {0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x0100, 0x0102, 0},       // A
    {0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x0101, 0x0103, 0},       // a
    {0,      0x0106, 0,      0,      0,      0,      0,      0x010C, 0},       // C
    {0,      0x0107, 0,      0,      0,      0,      0,      0x010D, 0},       // c
    {0x00C8, 0x00C9, 0x00CA, 0,      0x00CB, 0,      0x0112, 0x011A, 0x0116},  // E
    {0x00E8, 0x00E9, 0x00EA, 0,      0x00EB, 0,      0x0113, 0x011B, 0x0117},  // e
    {0,      0,      0x011C, 0,      0,      0,      0,      0x011E, 0},       // G
    {0,      0x0123, 0x011D, 0,      0,      0,      0,      0x011F, 0x0121},  // g
    {0x00CC, 0x00CD, 0x00CE, 0,      0x00CF, 0,      0x012A, 0,      0x0130},  // I
    {0x00EC, 0x00ED, 0x00EE, 0,      0x00EF, 0,      0x012B, 0,      0x0069},  // i
    {0,      0x0139, 0,      0,      0,      0,      0,      0x013D, 0},       // L
    {0,      0x013A, 0,      0,      0,      0,      0,      0x013E, 0},       // l
    {0,      0x0143, 0,      0x00D1, 0,      0,      0,      0x0147, 0},       // N
    {0,      0x0144, 0,      0x00F1, 0,      0,      0,      0x0148, 0},       // n
    {0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0,      0,      0,      0},       // O
    {0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0,      0,      0,      0},       // o
    {0,      0x0154, 0,      0,      0,      0,      0,      0x0158, 0},       // R
    {0,      0x0155, 0,      0,      0,      0,      0,      0x0159, 0},       // r
    {0,      0x015A, 0,      0,      0,      0,      0,      0x0160, 0},       // S
    {0,      0x015B, 0,      0,      0,      0,      0,      0x0161, 0},       // s
    {0,      0,      0,      0,      0,      0,      0,      0x0164, 0},       // T
    {0,      0,      0,      0,      0,      0,      0,      0x0165, 0},       // t
    {0x00D9, 0x00DA, 0x00DB, 0,      0x00DC, 0x016E, 0x016A, 0,      0},       // U
    {0x00F9, 0x00FA, 0x00FB, 0,      0x00FC, 0x016F, 0x016B, 0,      0},       // u
    {0,      0x00DD, 0,      0,      0x009F, 0,      0,      0,      0},       // Y
    {0,      0x00FD, 0,      0,      0x00FF, 0,      0,      0,      0},       // y
    {0,      0x0179, 0,      0,      0,      0,      0,      0x017D, 0x017B},  // Z
    {0,      0x017A, 0,      0,      0,      0,      0,      0x017E, 0x017C},  // z
};

// A row is indexed by the accent type wanted and lists the eight other types from best substitute
// to worst, as columns of _ucAccentTable. For e with a tilde the table holds 0, so row 3 is
// walked: 6 gives 0x0113, and if the languages reject that, 2 gives 0x00EA. A row must not name
// its own type, or the accent that just failed would be tried again.
const int8_t _cSimilarAccent[kAccentTypes][kAccentTypes - 1] = {
    {8, 1, 6, 3, 7, 2, 5, 4},  // grave
    {8, 0, 6, 3, 7, 2, 5, 4},  // acute
    {5, 3, 6, 8, 0, 7, 1, 4},  // circumflex
    {6, 2, 7, 8, 0, 5, 1, 4},  // tilde
    {3, 2, 7, 5, 6, 8, 0, 1},  // dieresis
    {7, 2, 3, 6, 1, 8, 0, 4},  // ring
    {3, 2, 0, 7, 8, 1, 5, 4},  // macron
    {5, 6, 3, 8, 0, 2, 1, 4},  // caron
    {6, 1, 0, 7, 2, 5, 3, 4},  // dot
};

// Codes of each accent type, in the order GetAccentType tries the types.
static const uint16_t kGrave[] = {0x00C0, 0x00C8, 0x00CC, 0x00D2, 0x00D9,
                                  0x00E0, 0x00E8, 0x00EC, 0x00F2, 0x00F9};
// 0x0123 counts as acute because the g row of the table keeps it in the acute column. Set and
// column must agree, or an accent would change its type when the letter is rebuilt.
static const uint16_t kAcute[] = {0x00C1, 0x00C9, 0x00CD, 0x00D3, 0x00DA, 0x00DD, 0x00E1,
                                  0x00E9, 0x00ED, 0x00F3, 0x00FA, 0x00FD, 0x0106, 0x0107,
                                  0x0123, 0x0139, 0x013A, 0x0143, 0x0144, 0x0154, 0x0155,
                                  0x015A, 0x015B, 0x0179, 0x017A};
static const uint16_t kCircumflex[] = {0x00C2, 0x00CA, 0x00CE, 0x00D4, 0x00DB, 0x00E2,
                                       0x00EA, 0x00EE, 0x00F4, 0x00FB, 0x011C, 0x011D};
static const uint16_t kTilde[] = {0x00C3, 0x00D1, 0x00D5, 0x00E3, 0x00F1, 0x00F5};
// 0x0150, 0x0151, 0x0170, 0x0171 and 0x0178 have no cell in the accent table but do have base
// ranges. They are typed as dieresis here, so the base-letter stage takes two strokes off them as
// the accent.
static const uint16_t kDieresis[] = {0x009F, 0x00C4, 0x00CB, 0x00CF, 0x00D6, 0x00DC,
                                     0x00E4, 0x00EB, 0x00EF, 0x00F6, 0x00FC, 0x0150,
                                     0x0151, 0x0170, 0x0171, 0x0178};
static const uint16_t kRing[] = {0x00C5, 0x00E5, 0x016E, 0x016F};
static const uint16_t kMacron[] = {0x0100, 0x0101, 0x0112, 0x0113,
                                   0x012A, 0x012B, 0x016A, 0x016B};
// 0x010E and 0x010F are typed as caron although they have no table row and no base range, so
// GetBaseCode answers kNoBase and the base-letter stage leaves them alone.
static const uint16_t kCaron[] = {0x0102, 0x0103, 0x010C, 0x010D, 0x010E, 0x010F,
                                  0x011A, 0x011B, 0x011E, 0x011F, 0x013D, 0x013E,
                                  0x0147, 0x0148, 0x0158, 0x0159, 0x0160, 0x0161,
                                  0x0164, 0x0165, 0x017D, 0x017E};
// The table's dot column also holds 0x0069, the plain i, as a swap target. It is left out here so
// that an ordinary i is not taken for an accented letter.
static const uint16_t kDot[] = {0x0116, 0x0117, 0x0121, 0x017B, 0x017C};

#define HWR_SET(name, type) {name, sizeof(name) / sizeof(name[0]), type}
// The order is fixed by the Is...Char tests, which pass literal set indexes 0 to 8. Ring stands
// before dieresis here but after it in the table columns, so a set index is not an accent type;
// the type stored with the set makes the conversion.
const AccentSet kAccentSets[kAccentSetCount] = {
    HWR_SET(kGrave, kAccentGrave),   HWR_SET(kAcute, kAccentAcute),
    HWR_SET(kCircumflex, kAccentCircumflex), HWR_SET(kTilde, kAccentTilde),
    HWR_SET(kRing, kAccentRing),     HWR_SET(kDieresis, kAccentDieresis),
    HWR_SET(kMacron, kAccentMacron), HWR_SET(kCaron, kAccentCaron),
    HWR_SET(kDot, kAccentDot),
};
#undef HWR_SET

// Base letter of the accented codes, as ranges of codes sharing one base.
const BaseRange kBaseRanges[] = {
    {0x00C0, 0x00C5, 0},  {0x0100, 0x0100, 0},  {0x0102, 0x0102, 0},  {0x00E0, 0x00E5, 1},
    {0x0101, 0x0101, 1},  {0x0103, 0x0103, 1},  {0x0106, 0x0106, 2},  {0x010C, 0x010C, 2},
    {0x0107, 0x0107, 3},  {0x010D, 0x010D, 3},  {0x00C8, 0x00CB, 4},  {0x0112, 0x0112, 4},
    {0x0116, 0x0116, 4},  {0x011A, 0x011A, 4},  {0x00E8, 0x00EB, 5},  {0x0113, 0x0113, 5},
    {0x0117, 0x0117, 5},  {0x011B, 0x011B, 5},  {0x011C, 0x011C, 6},  {0x011E, 0x011E, 6},
    {0x011D, 0x011D, 7},  {0x0121, 0x0121, 7},  {0x0123, 0x0123, 7},  {0x00CC, 0x00CF, 8},
    {0x012A, 0x012A, 8},  {0x00EC, 0x00EF, 9},  {0x012B, 0x012B, 9},  {0x0139, 0x0139, 10},
    {0x013D, 0x013D, 10}, {0x013A, 0x013A, 11}, {0x013E, 0x013E, 11}, {0x00D1, 0x00D1, 12},
    {0x0143, 0x0143, 12}, {0x0147, 0x0147, 12}, {0x00F1, 0x00F1, 13}, {0x0144, 0x0144, 13},
    {0x0148, 0x0148, 13}, {0x00D2, 0x00D6, 14}, {0x0150, 0x0150, 14}, {0x00F2, 0x00F6, 15},
    {0x0151, 0x0151, 15}, {0x0154, 0x0154, 16}, {0x0158, 0x0158, 16}, {0x0155, 0x0155, 17},
    {0x0159, 0x0159, 17}, {0x015A, 0x015A, 18}, {0x0160, 0x0160, 18}, {0x015B, 0x015B, 19},
    {0x0161, 0x0161, 19}, {0x0164, 0x0164, 20}, {0x0165, 0x0165, 21}, {0x00D9, 0x00DC, 22},
    {0x016A, 0x016A, 22}, {0x016E, 0x016E, 22}, {0x0170, 0x0170, 22}, {0x00F9, 0x00FC, 23},
    {0x016B, 0x016B, 23}, {0x016F, 0x016F, 23}, {0x0171, 0x0171, 23}, {0x00DD, 0x00DD, 24},
    {0x009F, 0x009F, 24}, {0x0178, 0x0178, 24}, {0x00FD, 0x00FD, 25}, {0x00FF, 0x00FF, 25},
    {0x0179, 0x0179, 26}, {0x017B, 0x017B, 26}, {0x017D, 0x017D, 26}, {0x017A, 0x017A, 27},
    {0x017C, 0x017C, 27}, {0x017E, 0x017E, 27},
};
// Derived from the array, so a new range is counted by itself. The ranges do not overlap, which
// makes their order free: 0x00CD lies in 0x00CC..0x00CF alone and gets base 8, the I.
const size_t kBaseRangeCount = sizeof(kBaseRanges) / sizeof(kBaseRanges[0]);
// clang-format on

}  // namespace hwr
