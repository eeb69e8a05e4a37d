// Editing gestures: one stroke matched against the Gesture model set, the
// best two ranked, and a shape check per gesture on the winner.
#ifndef HWR_GESTURE_H
#define HWR_GESTURE_H

#include "hwr/records.h"

namespace hwr {

constexpr int kGestureRankLimit = 1370;
constexpr int kGestureListLimit = 750;
constexpr int kGestureAcceptLimit = 500;

int vrkRecognizeGesture(VRKRC *ctx, const INKC *inkc, void *spare);
int newTestGesture(const VRKRC *ctx, const STROKEFET *fet, int strokes, const uint8_t *records,
                   const uint8_t *end, int count, RCRESULT *list, int wide);
int newEvalMatchingG(const STROKEFET *fet, int strokes, const uint8_t *points, int n);
int GestureConfirm(uint16_t code, uint16_t information, const STROKEFET *fet);
int CHAR_GesPostProcessing(VRKRC *ctx, const VRKINK *ink, RCRESULT *list, void *spare,
                           const INKC *inkc, uint16_t *code);
int isGestureDelete(const STROKEFET *fet);
int isGestureUser1(const STROKEFET *fet);
int IsRightAng(const STROKEFET *fet);
int IsVerticalEnter(const STROKEFET *fet);
int pair_halfcircle_from_circle(const STROKEFET *fet, int side);

}  // namespace hwr

#endif
