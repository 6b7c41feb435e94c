// Operations on value objects (s_Objet): copies, arithmetic, elementary
// functions, intersection, hull, sign, comparisons and the split of a range
// around a value, plus the runtime's shared constant and scratch objects.
//
// Every operation of two operands works in place: the first operand receives
// the result, the second is left as it was. An operation that fails (a
// refused division, an empty intersection) returns 0 and leaves its first
// operand unchanged. Infinite bounds are -DBL_MAX and DBL_MAX and get no
// special treatment in arithmetic. Each bound of a range result carries the
// open/closed flag that the operation's exact result has at that bound.
#pragma once

#include "vesk-runt.h"

// Shared constants: written only when one of them is the source of
// vk_putObjet. Never freed.
extern s_Objet* objZero;  // real 0
extern s_Objet* objUn;    // real 1
extern s_Objet* objDix;   // real 10
extern s_Objet* objMax;   // ]-DBL_MAX, DBL_MAX[

// Scratch objects shared by the whole runtime (kind 0 at start). Some
// operations pass intermediate values through them (TMP1 for the influence
// coefficients, TMP4 for every solved-form evaluation); a value that must
// outlive the next such operation is to be copied.
extern s_Objet* TMP1;
extern s_Objet* TMP2;
extern s_Objet* TMP3;
extern s_Objet* TMP4;
extern s_Objet* TMP5;
extern s_Objet* TMPII;
extern s_Objet* TMPIS;
extern s_Objet* TMPSI;
extern s_Objet* TMPSS;

// Cost functions that the sine and cosine of a range hand to the minimiser
// (the optimiser's cost convention: n, x, xmin, xmax, data, extra, viol, ierr).
typedef double (*vk_costFunction)(int*, double*, double*, double*, double*, int*, int*, int*);
extern vk_costFunction sin_cost_ptr;
extern vk_costFunction cos_cost_ptr;

// Copies: the kind, then the real, the whole range (kind 2) or the word.
void vk_putObjet(s_Objet* src, s_Objet* dst);
// A new object (free it with free); null for null. Kinds 0 and 2 carry
// their range.
s_Objet* copyObjet(s_Objet* o);

// Arithmetic: a := a op b.
void vk_addObjet(s_Objet* a, s_Objet* b);
void vk_subObjet(s_Objet* a, s_Objet* b);
void vk_minusObjet(s_Objet* a);
void vk_mulObjet(s_Objet* a, s_Objet* b);
// Refused (0, a unchanged) when the divisor may be zero: a real 0, or a
// range that contains or touches 0.
long vk_divObjet(s_Objet* a, s_Objet* b);

// The C library's function on the real, or on each bound of a range.
void vk_expObjet(s_Objet* a);
void vk_logObjet(s_Objet* a);
void vk_sqrtObjet(s_Objet* a);
// Sine and cosine; the bounds of a range are found by minimising and
// maximising over it from its midpoint.
void vk_sinObjet(s_Objet* a);
void vk_cosObjet(s_Objet* a);
double sin_cost(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                int* viol, int* ierr);
double cos_cost(int* n, double* x, double* xmin, double* xmax, double* data, int* extra,
                int* viol, int* ierr);

// a := a ∩ b; 0 when empty (a unchanged). A single common point makes a real.
long vk_interObjet(s_Objet* a, s_Objet* b);
// a := the smallest object holding a and b.
void vk_uniObjet(s_Objet* a, s_Objet* b);

// 1 positive, -1 negative, 0 otherwise (a range that holds or straddles 0).
long vk_sgnObjet(s_Objet* a);
long vk_eqObjet(s_Objet* a, s_Objet* b);
long vk_diffObjet(s_Objet* a, s_Objet* b);
long vk_ltObjet(s_Objet* a, s_Objet* b);
long vk_geObjet(s_Objet* a, s_Objet* b);
// 1 when a lies inside the range b sharing at most one end with it.
long vk_inObjet(s_Objet* a, s_Objet* b);

// A new range ]l, u[ (free it with free).
s_Objet* vk_mkSpObjet(double l, double u);
// The parts of range b that a leaves out, below and above: a new array of
// two (the second null when there is one part), each part a new range; the
// caller frees the parts and the array. Null when b is not a range or a
// does not lie strictly inside b.
s_Objet** vk_inSpObjet(s_Objet* a, s_Objet* b);
