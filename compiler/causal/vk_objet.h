// Compile-time value objects of the continuous model: reals, ranges with open
// or closed bounds and booleans, the shared constants, the small interval
// arithmetic of the influence checks, comparisons, and the human and C++
// forms of a value. -DBL_MAX and DBL_MAX stand for minus and plus infinity.
#pragma once

#include <cstdio>
#include <string>

// Kind of a value object; 0 means a variable's kind is not yet declared.
enum objType { OBJ_UNDECLARED = 0, OBJ_REAL = 1, OBJ_RANGE = 2, OBJ_BOOL = 3 };

// An interval. A closed flag of 1 means the bound belongs to the interval.
struct s_range {
  double low;   // -DBL_MAX for minus infinity
  double high;  // DBL_MAX for plus infinity
  unsigned char lowClosed;
  unsigned char highClosed;
};

// A value object. val points to a cell holding a double (real), an s_range*
// (range) or a long 0 or 1 (boolean). Objects are malloc'd and shared by
// several records; only an object the caller owns may be changed in place.
struct s_objet {
  objType type;
  void* val;
};

// Shared constants, built once by objInit and never changed afterwards.
extern s_range* maxRange;   // [-oo, +oo]
extern s_range* posRange;   // [0, +oo]
extern s_range* posRangeS;  // ]0, +oo]
extern s_range* negRange;   // [-oo, 0]
extern s_range* negRangeS;  // [-oo, 0[
extern double* valZero;
extern double* valUn;
extern double* valMaxDbl;
extern s_range** valMaxRange;
extern long* valFalse;
extern long* valTrue;
extern s_objet* objFalse;
extern s_objet* objTrue;
extern s_objet* objZero;
extern s_objet* objUn;
extern s_objet* objMaxDbl;
extern s_objet* objPos;
extern s_objet* objPosS;
extern s_objet* objNeg;
extern s_objet* objNegS;

// Builds the shared constants; the compiler's start-up calls it first.
void objInit();

// New objects with cells of their own.
s_objet* mkRealObj(double v);
s_objet* mkRangeObj(double low, double high, int lowClosed, int highClosed);
// Frees an object that its caller owns, with the cells mkRealObj or
// mkRangeObj gave it; a boolean's cell is one of the shared constants and
// stays. Null does nothing; never pass a shared constant.
void freeObj(s_objet* o);

// Readers of a cell; the object must be of the matching kind.
inline double objReal(const s_objet* o) { return *static_cast<double*>(o->val); }
inline s_range* objRange(const s_objet* o) { return *static_cast<s_range**>(o->val); }
inline long objBool(const s_objet* o) { return *static_cast<long*>(o->val); }

// "TRUE"/"true" give 1, "FALSE"/"false" give 0; any other text reports an
// implementation error and gives 0.
int a2Bool(const char* text);

// Interval arithmetic on reals and ranges. The first operand receives the
// result, the second is never changed. A real that becomes a range gets new
// storage, so shared constants must never be the first operand.
void vk_addObjet(s_objet* a, s_objet* b);
void vk_mulObjet(s_objet* a, s_objet* b);
// 1 on success; 0, with a unchanged, when b is zero or a range whose bounds'
// product is not positive.
int vk_divObjet(s_objet* a, s_objet* b);
void vk_minusObjet(s_objet* a);

// 1 when every value of a is at least every value of b, else 0; open or
// closed ends do not change the answer at a shared end point.
int vk_geObjet(s_objet* a, s_objet* b);
// Same kind and same value (ranges: same bounds, closedness ignored).
int eqObj(s_objet* a, s_objet* b);
int eqRange(s_range* a, s_range* b);

// Human forms: "-oo", "+oo" or "%g"; "[lo, hi[" style ranges; " =v" or " in r".
int printReal(FILE* out, double v);
int printRange(FILE* out, s_range* r);
void printObjet(FILE* out, s_objet* o);

// C++ forms pasted into generated classes. Numbers are written so that they
// read back as the same double; the extreme doubles as DBL_MAX / -DBL_MAX.
// The text has the fewest significant digits that read back, laid out as
// printf's "%g" lays them out ("%g" itself whenever that reads back).
std::string geneRealText(double v);
int geneReal(FILE* out, double v);
// Statements that set the runtime object called name to o's value. A boolean
// reports an implementation error and writes nothing.
void geneObjet(FILE* out, s_objet* o, const std::string& name);
