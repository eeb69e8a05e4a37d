// Jamo sizes in a syllable and the consonant/vowel joins the recogniser
// admits, in frame units of the 72 x 72 character. The rows beyond those of
// ㄱ, ㄲ and ㄴ and the join tables are calibrated by the model generator;
// until it writes them, the other rows hold zeros and no join is admitted.
#include "hwr/hangul_syllable.h"

namespace hwr {

// {width, height} of an initial without final, then with a final; by vowel
// type (vertical, horizontal, composite).
const int8_t _cChoSize[31][3][4] = {
    {},
    {{33, 44, 32, 31}, {40, 39, 38, 22}, {32, 28, 31, 22}},  // ㄱ
    {{43, 43, 43, 30}, {52, 37, 54, 25}, {44, 29, 43, 24}},  // ㄲ
    {},
    {{45, 39, 42, 26}, {47, 30, 43, 19}, {39, 24, 35, 18}},  // ㄴ
};

// {width, height} of a vowel without final, then with a final; by slot.
const int8_t _cJungSize[32][4] = {
    {},
    {},
    {23, 69, 20, 37},
    {23, 69, 20, 38},
    {26, 69, 24, 40},
    {28, 70, 24, 43},
    {32, 68, 29, 37},
    {38, 69, 36, 38},
    {},
    {},
    {33, 68, 30, 38},
    {40, 69, 40, 39},
    {66, 33, 64, 20},
    {66, 68, 66, 41},
    {66, 67, 64, 42},
    {65, 68, 60, 43},
    {},
    {},
    {66, 35, 66, 24},
    {69, 37, 65, 20},
    {69, 63, 61, 43},
    {70, 64, 66, 43},
    {69, 67, 62, 46},
    {69, 39, 65, 23},
    {},
    {},
    {68, 9, 66, 9},
    {68, 68, 62, 43},
    {6, 69, 5, 37},
    {},
    {},
    {},
};

// {width, height} of a final by vowel type.
const int8_t _cJongSize[31][3][2] = {
    {},
    {{41, 26}, {44, 24}, {35, 24}},  // ㄱ
    {{55, 27}, {58, 25}, {57, 23}},  // ㄲ
    {},
    {{63, 29}, {53, 29}, {53, 29}},  // ㄴ
};

// {least horizontal, least vertical, most horizontal, most vertical} overlap
// of the initial and final boxes, by vowel type.
const int8_t _cChoJongMinMaxOverlap[3][4] = {
    {-127, -127, 127, 15}, {-10, -127, 127, 0}, {-127, -127, 127, 0}};

const uint8_t _cCJConnectInfo[32][32] = {};
const uint8_t _cJJConnectInfo[32][32] = {};

}  // namespace hwr
