// The Latin branch of the pairwise stage: plain-Latin look-alikes of letters
// with marks, the accented-letter stages and the accent shape pairs.
#ifndef HWR_LATIN_DECIDERS_H
#define HWR_LATIN_DECIDERS_H

#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

// The branch and its stages.
int Eng_Latin1_EX_PairWiseRecognition(const INKC *ink, STROKEFET *fet, const VRKRC *rc);
void Latin_Eng_Pairwise(const INKC *ink, STROKEFET *fet, const VRKRC *rc);
void Latin1_LatinEx_PairWiseRecognition(const INKC *ink, STROKEFET *fet, const VRKRC *rc);
void LatinSizeSensitivePair(const VRKRC *rc, STROKEFET *fet);
int LatinExAPairWiseRecognition(const VRKRC *rc, const INKC *ink, STROKEFET *fet);
int Thorn_Pairwise(int code, int strokes, int marks, STROKEFET *fet);
// The base-letter and the cedilla stages, reached through one table so that
// the branch runs whatever stands there.
struct LatinStages {
  void (*base)(STROKEFET *fet, const VRKRC *rc, uint16_t marks);
  void (*cedilla)(const VRKRC *rc, STROKEFET *fet);
};
extern LatinStages g_latinStages;
extern const LatinStages kLatinStages;
// The accent stage and the deciders the branch runs itself, each under its
// own name, behind one table so that tests can put stand-ins in place.
struct LatinPairDeciders {
  void (*accentStage)(const INKC *ink, STROKEFET *fet, const VRKRC *rc);
  int (*pair_a_from_105_1)(const STROKEFET *);
  int (*pair_u_from_173_1)(const STROKEFET *);
  int (*pair_f_from_142_2)(const STROKEFET *);
  int (*pair_l_from_13c_1)(const STROKEFET *);
  int (*pair_t_from_163_2)(const STROKEFET *);
  int (*pair_u_from_e6_1)(const STROKEFET *);
  int (*pair_u_from_n_1)(const VRKRC *, const STROKEFET *, int fallback);
  int (*pair_i_from_13a_2)(const STROKEFET *);
  int (*pair_t_from_141_2)(const STROKEFET *);
  int (*pair_D_P_from_thorn_2)(const STROKEFET *, int code);
  int (*confirm_thorn_circle_2)(const STROKEFET *);
  int (*pair_D_from_thorn_1)(const STROKEFET *, int code);
  int (*pair_b_from_thorn_1)(const STROKEFET *, int code);
  int (*pair_p_from_thorn_1)(const STROKEFET *, int code);
  int (*pair_ed_from_13a_1)(const STROKEFET *);
  int (*pair_013a_from_013e)(const STROKEFET *, int code);
  int (*pair_0139_from_013d)(const STROKEFET *, int code);
};
extern LatinPairDeciders g_latinPairDeciders;
extern const LatinPairDeciders kLatinPairDeciders;
void LatinCedillaPair(const VRKRC *rc, STROKEFET *fet);
int HasLatinCedilla(uint16_t code);

// Cedilla and ogonek deciders.
int pair_s_from_13c_1(const STROKEFET *fet);
int pair_13c_from_12e_1(const STROKEFET *fet, int code);
int pair_l_from_12e_1(const STROKEFET *fet);
int pair_a_from_105_2(const STROKEFET *fet);
int pair_173_from_105_1(const STROKEFET *fet);
int pair_t_from_12e_2(const STROKEFET *fet);
int pair_13c_from_12e_2(const STROKEFET *fet);
int pair_I_from_12e_2(const STROKEFET *fet);
int pair_i_from_12f_2(const STROKEFET *fet);
int pair_T_from_162_2(const STROKEFET *fet);
int pair_K_from_R_2(const STROKEFET *body);

// The bow of points from..to off their chord: depth, index of the bow point
// and side (1 when the bow turns clockwise on the screen).
int GetCurveInfo(const KPOINTB *points, int from, int to, int *depth, int *index, int *side);
struct Curve {
  bool ok;
  int depth, index, side;
};
// GetCurveInfo of points from..to of one stroke.
Curve CurveOf(const STROKEFET &s, int from, int to);

// Where the tail of a stroke begins: the first point of 3..7 below the
// level (else 6), moved on past points that turn by at most turnLimit;
// beyond point last it is back.
int HookStart(const STROKEFET &s, int level, int turnLimit, int last, int back);

// Plain-Latin deciders.
int pair_a_from_105_1(const STROKEFET *fet);
int pair_u_from_173_1(const STROKEFET *fet);
int pair_f_from_142_2(const STROKEFET *fet);
int pair_l_from_13c_1(const STROKEFET *fet);
int pair_t_from_163_2(const STROKEFET *fet);
int pair_u_from_e6_1(const STROKEFET *fet);
int pair_i_from_13a_2(const STROKEFET *fet);
int pair_t_from_141_2(const STROKEFET *fet);
int pair_D_P_from_thorn_2(const STROKEFET *fet, int code);
int confirm_thorn_circle_2(const STROKEFET *fet);
int pair_D_from_thorn_1(const STROKEFET *fet, int code);
int pair_b_from_thorn_1(const STROKEFET *fet, int code);
int pair_p_from_thorn_1(const STROKEFET *fet, int code);
int pair_ed_from_13a_1(const STROKEFET *fet);
int pair_013a_from_013e(const STROKEFET *fet, int code);
int pair_0139_from_013d(const STROKEFET *fet, int code);
int GetAccentPosition(const STROKEFET *fet);

// Accent shape pairs.
struct AccentShape {
  int angle;  // chord direction, 0..359, 90 up
  int depth;  // bow off the chord
  int side;   // 1: the bow turns clockwise
  int turn;   // absolute turn at the bow point
  int bow;    // bow point
};
AccentShape GetAccentShapeInfo(const STROKEFET &stroke);
int GetFeatureMaxSize(const STROKEFET &stroke);
int IsDotAccentSize(const ENGDATA *data, int stroke);
int IsTwoDotAccentSize(const ENGDATA *data, int i, int j);
extern const uint16_t _latinDoubleAccent[13];
uint16_t GetDoubleAccentCode(int base, int which);
void LatinDieresisAccentPair(STROKEFET *fet, const VRKRC *rc);
void Latin1_LatinEx_AccentPairWise(const INKC *ink, STROKEFET *fet, const VRKRC *rc);

// Each answers with the accent type it recognises of the two in its name.
int pair_caron_from_acute(const STROKEFET *fet, int stroke);
int pair_acute_from_caron(const STROKEFET *fet, int stroke);
int pair_acute_from_circumflex(const STROKEFET *fet, int stroke);
int pair_circumflex_from_acute(const STROKEFET *fet, int stroke);
int pair_macron_from_acute(const STROKEFET *fet, int stroke);
int pair_acute_from_macron(const STROKEFET *fet, int stroke);
int pair_grave_from_macron(const STROKEFET *fet, int stroke);
int pair_acute_from_grave(const STROKEFET *fet, int stroke);
int pair_macron_from_caron(const STROKEFET *fet, int stroke);
int pair_caron_from_circumflex(const STROKEFET *fet, int stroke);
int pair_ring_from_caron(const STROKEFET *fet, int stroke);
int pair_tilde_from_caron(const STROKEFET *fet, int stroke);
int pair_tilde_from_macron(const STROKEFET *fet, int stroke);
int pair_circumflex_from_macron(const STROKEFET *fet, int stroke);
int pair_circumflex_from_ring(const STROKEFET *fet, int stroke);

}  // namespace hwr

#endif
