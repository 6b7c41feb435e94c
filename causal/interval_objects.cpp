// The runtime's shared value objects (constants and scratch cells) and the
// copies of value objects. The constants keep their values for the whole
// program: nothing writes them except a copy that takes them as its source.
#include <cfloat>
#include <cstdlib>

#include "vk_interval.h"

namespace {

s_Objet zeroCell = {OBJ_REAL, {0.0}};
s_Objet unCell = {OBJ_REAL, {1.0}};
s_Objet dixCell = {OBJ_REAL, {10.0}};
s_Objet maxCell = [] {
  s_Objet o{};
  o.type = OBJ_RANGE;
  o.rng = range{-DBL_MAX, DBL_MAX, 0, 0};
  return o;
}();
s_Objet scratch[9];  // zero-initialised: kind 0, zero content

}  // namespace

s_Objet* objZero = &zeroCell;
s_Objet* objUn = &unCell;
s_Objet* objDix = &dixCell;
s_Objet* objMax = &maxCell;

s_Objet* TMP1 = &scratch[0];
s_Objet* TMP2 = &scratch[1];
s_Objet* TMP3 = &scratch[2];
s_Objet* TMP4 = &scratch[3];
s_Objet* TMP5 = &scratch[4];
s_Objet* TMPII = &scratch[5];
s_Objet* TMPIS = &scratch[6];
s_Objet* TMPSI = &scratch[7];
s_Objet* TMPSS = &scratch[8];

void vk_putObjet(s_Objet* src, s_Objet* dst) {
  dst->type = src->type;
  switch (src->type) {
    case OBJ_REAL: dst->val = src->val; break;
    case OBJ_RANGE: dst->rng = src->rng; break;
    case OBJ_WORD: dst->word = src->word; break;
    default: break;
  }
}

s_Objet* copyObjet(s_Objet* o) {
  if (o == nullptr) return nullptr;
  s_Objet* c = static_cast<s_Objet*>(new_calloc(1, sizeof(s_Objet)));
  c->type = o->type;
  switch (o->type) {
    case OBJ_REAL: c->val = o->val; break;
    case OBJ_UNSET:
    case OBJ_RANGE: c->rng = o->rng; break;
    case OBJ_WORD: c->word = o->word; break;
    default: break;
  }
  return c;
}

s_Objet* vk_mkSpObjet(double l, double u) {
  s_Objet* o = static_cast<s_Objet*>(new_calloc(1, sizeof(s_Objet)));
  o->type = OBJ_RANGE;
  o->rng = range{l, u, 0, 0};
  return o;
}
