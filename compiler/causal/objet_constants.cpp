// The shared value objects of the compiler and the makers of new objects.
// objInit builds the constants once; nothing changes them afterwards, and
// every new object gets cells of its own so that it can change in place.
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "vk_alloc.h"
#include "vk_errors.h"
#include "vk_objet.h"

s_range* maxRange = nullptr;
s_range* posRange = nullptr;
s_range* posRangeS = nullptr;
s_range* negRange = nullptr;
s_range* negRangeS = nullptr;
double* valZero = nullptr;
double* valUn = nullptr;
double* valMaxDbl = nullptr;
s_range** valMaxRange = nullptr;
long* valFalse = nullptr;
long* valTrue = nullptr;
s_objet* objFalse = nullptr;
s_objet* objTrue = nullptr;
s_objet* objZero = nullptr;
s_objet* objUn = nullptr;
s_objet* objMaxDbl = nullptr;
s_objet* objPos = nullptr;
s_objet* objPosS = nullptr;
s_objet* objNeg = nullptr;
s_objet* objNegS = nullptr;

namespace {

// Any nonzero closed flag is stored as 1, so the flags can be compared directly.
s_range* newRange(double low, double high, int lowClosed, int highClosed) {
  s_range* r = vk_new<s_range>();
  r->low = low;
  r->high = high;
  r->lowClosed = lowClosed ? 1 : 0;
  r->highClosed = highClosed ? 1 : 0;
  return r;
}

double* newRealCell(double v) {
  double* cell = vk_new<double>();
  *cell = v;
  return cell;
}

long* newBoolCell(long v) {
  long* cell = vk_new<long>();
  *cell = v;
  return cell;
}

s_objet* newObj(objType type, void* cell) {
  s_objet* o = vk_new<s_objet>();
  o->type = type;
  o->val = cell;
  return o;
}

// A range object has one more level than a real: val points to a cell, and the cell holds the
// pointer to the record. The record is not copied, so the object shares it with whoever passed it.
s_objet* rangeObjOf(s_range* r) {
  s_range** cell = vk_new<s_range*>();
  *cell = r;
  return newObj(OBJ_RANGE, cell);
}

}  // namespace

s_objet* mkRealObj(double v) { return newObj(OBJ_REAL, newRealCell(v)); }

// Each call makes a new record, so the arithmetic can overwrite the result in place, as
// secondOrderSolvable does with its 0.5.
s_objet* mkRangeObj(double low, double high, int lowClosed, int highClosed) {
  return rangeObjOf(newRange(low, high, lowClosed, highClosed));
}

// Only for objects that own their cells. The shared constants must not come here: freeing objPos,
// for example, would also free the record posRange points to.
void freeObj(s_objet* o) {
  if (o == nullptr) return;
  if (o->type == OBJ_RANGE) {
    // The record goes first because it is reached through the cell freed next.
    std::free(objRange(o));
    std::free(o->val);
  } else if (o->type == OBJ_REAL) {
    std::free(o->val);
  }
  std::free(o);
}

void objInit() {
  // objZero serves as the mark that everything is built, so a repeated call keeps the existing
  // addresses, which other objects may already hold.
  if (objZero != nullptr) return;  // built once for the whole program
  maxRange = newRange(-DBL_MAX, DBL_MAX, 1, 1);
  posRange = newRange(0.0, DBL_MAX, 1, 1);
  // The S ranges leave zero out by opening that end: posRange is [0, DBL_MAX], posRangeS is (0,
  // DBL_MAX].
  posRangeS = newRange(0.0, DBL_MAX, 0, 1);
  negRange = newRange(-DBL_MAX, 0.0, 1, 1);
  negRangeS = newRange(-DBL_MAX, 0.0, 1, 0);
  valZero = newRealCell(0.0);
  valUn = newRealCell(1.0);
  valMaxDbl = newRealCell(DBL_MAX);
  valMaxRange = vk_new<s_range*>();
  *valMaxRange = maxRange;
  valFalse = newBoolCell(0);
  valTrue = newBoolCell(1);
  objFalse = newObj(OBJ_BOOL, newBoolCell(0));
  objTrue = newObj(OBJ_BOOL, newBoolCell(1));
  objZero = mkRealObj(0.0);
  objUn = mkRealObj(1.0);
  objMaxDbl = mkRealObj(DBL_MAX);
  // These four wrap the records built above instead of copying them, so a change through either
  // would show in both.
  objPos = rangeObjOf(posRange);
  objPosS = rangeObjOf(posRangeS);
  objNeg = rangeObjOf(negRange);
  objNegS = rangeObjOf(negRangeS);
}

// Only the all-capital and all-small spellings match; "True" ends in implError.
int a2Bool(const char* text) {
  if (std::strcmp(text, "TRUE") == 0 || std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "FALSE") == 0 || std::strcmp(text, "false") == 0) return 0;
  implError(2);
  return 0;
}
