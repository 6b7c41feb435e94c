// The diagnosis text of a record and the misbehaviour window of its
// measures. Texts are appended with bounded writes into a buffer the record
// owns alone, grown as needed, so no text is ever cut and no buffer
// overrun; the shell's buffer is never written nor freed. Names are always
// arguments of a fixed format, never formats themselves. Copies of a record
// share its buffer until one of them writes.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Atom.h"
#include "vk_bridge_events.h"
#include "vk_copy.h"
#include "vk_diagnosis.h"

long runt_count = 0;

namespace {

// The candidates of the last isolation that suspect several conditions,
// each as the groups its conditions yield (vk_isolationCandidates).
std::vector<CandidateGroups> isolationCandidates;

const size_t DIAG_BUF_SIZE = 4096;

// The text open for appending: its record, buffer and capacity. A text is
// open only while printHSTree or a single writer runs, so these never
// describe a buffer that may since have been freed.
s_runtime* textRt = nullptr;
char* textBuf = nullptr;
size_t textCap = 0;

// The buffers held by more than one record, each with the number of its
// holders beyond the first. A buffer that is not listed has one holder.
std::map<const char*, long> extraHolders;

bool shared(const char* text) { return extraHolders.count(text) != 0; }

// Opens rt's text unless it is open; returns whether it opened it. A
// record without a buffer of its own, or whose buffer other records hold
// too, gets one holding its current text; an own buffer is known to hold
// at least its text and terminating NUL.
bool openText(s_runtime* rt) {
  if (textRt == rt && textBuf != nullptr && textBuf == rt->diagOut) return false;
  size_t len = rt->diagOut != nullptr ? std::strlen(rt->diagOut) : 0;
  if (!vk_ownsDiagBuf(rt) || shared(rt->diagOut)) {
    char* given = vk_ownsDiagBuf(rt) ? rt->diagOut : nullptr;
    size_t cap = std::max(DIAG_BUF_SIZE, len + 1);
    char* own = static_cast<char*>(new_malloc(cap));
    if (len > 0) std::memcpy(own, rt->diagOut, len);
    own[len] = '\0';
    rt->diagOut = own;
    textCap = cap;
    vk_releaseDiagText(given);
  } else {
    textCap = len + 1;
  }
  textRt = rt;
  textBuf = rt->diagOut;
  runt_count = static_cast<long>(len);
  return true;
}

void closeText() {
  textRt = nullptr;
  textBuf = nullptr;
  textCap = 0;
}

// Makes room for n more characters and the NUL; false when the text would
// pass what one buffer can hold.
bool reserve(s_runtime* rt, size_t n) {
  size_t need = static_cast<size_t>(runt_count) + n + 1;
  if (need <= textCap) return true;
  if (need > UINT_MAX) {
    std::fputs("Diagnosis text too long: the rest of it is left out !\n", stderr);
    return false;
  }
  size_t cap = std::max({need, std::min<size_t>(textCap * 2, UINT_MAX), DIAG_BUF_SIZE});
  char* grown = static_cast<char*>(new_malloc(cap));
  std::memcpy(grown, rt->diagOut, static_cast<size_t>(runt_count) + 1);
  vk_releaseDiagText(rt->diagOut);
  rt->diagOut = textBuf = grown;
  textCap = cap;
  return true;
}

__attribute__((format(printf, 2, 3))) void appendf(s_runtime* rt, const char* format, ...) {
  bool opened = openText(rt);
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0 && reserve(rt, static_cast<size_t>(n))) {
    va_start(args, format);
    std::vsnprintf(rt->diagOut + runt_count, textCap - static_cast<size_t>(runt_count), format, args);
    va_end(args);
    runt_count += n;
  }
  if (opened) closeText();
}

void appendObjet(s_runtime* rt, s_Objet* o) {
  if (o == nullptr) return;
  if (o->type == OBJ_REAL)
    vk_printDiagReal(rt, o->val);
  else if (o->type == OBJ_RANGE)
    vk_printDiagRange(rt, o->rng);
}

const char* relationText(opRel r) {
  switch (r) {
    case REL_EQ: return " = ";
    case REL_NE: return " != ";
    case REL_LE: return " <= ";
    case REL_LT: return " < ";
    case REL_GE: return " >= ";
    case REL_GT: return " > ";
    default: return "";  // "in" and unknown operators
  }
}

const char* operatorText(exprType t) {
  switch (t) {
    case EX_PLUS: return "+";
    case EX_MINUS: return "-";
    case EX_TIMES: return "*";
    case EX_DIVIDE: return "/";
    case EX_POWER: return "**";
    default: return nullptr;
  }
}

// The operands of an or or an and: the first one (when present) followed by
// the separator, then the second one (when present).
void appendOperands(s_runtime* rt, s_Condition* c, const char* separator) {
  if (c->op1 != nullptr) {
    vk_printDiagCond(rt, c->op1);
    appendf(rt, "%s", separator);
  }
  if (c->op2 != nullptr) vk_printDiagCond(rt, c->op2);
}

}  // namespace

void vk_printDiagVarNom(s_runtime* rt, s_Variable* v) {
  if (rt == nullptr || v == nullptr || v->nom == nullptr) return;
  appendf(rt, "%s", v->nom);
}

void vk_printDiagReal(s_runtime* rt, double x) {
  if (rt != nullptr) appendf(rt, "%g", x);
}

void vk_printDiagRange(s_runtime* rt, range r) {
  if (rt != nullptr) appendf(rt, "%g %g", r.inf, r.sup);
}

void vk_printDiagExpr(s_runtime* rt, s_Expr* e) {
  if (rt == nullptr || e == nullptr) return;
  bool opened = openText(rt);
  switch (e->tex) {
    case EX_CONSTANT:
      if (e->gv != nullptr) appendObjet(rt, e->gv->ob);
      break;
    case EX_LEAF:
      if (e->gv != nullptr && e->gv->tgv == GV_VARIABLE) vk_printDiagVarNom(rt, e->gv->uv.var);
      break;
    case EX_NEGATE:
      appendf(rt, "-(");
      vk_printDiagExpr(rt, e->op1);
      appendf(rt, ")");
      break;
    default:
      if (const char* op = operatorText(e->tex)) {
        appendf(rt, "(");
        vk_printDiagExpr(rt, e->op1);
        appendf(rt, ")%s(", op);
        vk_printDiagExpr(rt, e->op2);
        appendf(rt, ")");
      }
      break;
  }
  if (opened) closeText();
}

void vk_printDiagCond(s_runtime* rt, s_Condition* c) {
  if (rt == nullptr) return;
  bool opened = openText(rt);
  appendf(rt, "(");
  if (c != nullptr) {
    switch (c->type) {
      case COND_CONSTANT:
        appendf(rt, "%s", c->val == 1 ? "true" : "false");
        break;
      case COND_COMPARISON:
        vk_printDiagVarNom(rt, c->var1);
        appendf(rt, "%s", relationText(c->opr));
        if (c->var2 != nullptr)
          vk_printDiagVarNom(rt, c->var2);
        else
          appendObjet(rt, c->ob);
        break;
      case COND_EXPRESSION:
        vk_printDiagVarNom(rt, c->var1);
        appendf(rt, "%s", relationText(c->opr));
        vk_printDiagExpr(rt, c->e);
        break;
      case COND_OR:
        appendOperands(rt, c, " | ");
        break;
      case COND_AND:
        appendOperands(rt, c, " & ");
        break;
      case COND_NOT:
        appendf(rt, "! ");
        vk_printDiagCond(rt, c->op1);
        break;
      case COND_ATOM:
        appendf(rt, "(%s)", c->at != nullptr ? c->at->getId() : "");
        appendOperands(rt, c, " | ");
        break;
      default:
        break;
    }
  }
  appendf(rt, ")");
  if (opened) closeText();
}

void printConflict(s_runtime* rt, Conflict* k) {
  if (k == nullptr) {
    std::fputs("Unable to print conflict (NULL Pointer)\n", stderr);
    return;
  }
  if (rt == nullptr) return;
  bool opened = openText(rt);
  appendf(rt, "{%s,%ld,", k->name != nullptr ? k->name : "", k->time);
  s_Condition* c = k->infl != nullptr ? k->infl->cd : nullptr;
  if (c == nullptr)
    appendf(rt, "()");
  else
    vk_printDiagCond(rt, c);
  appendf(rt, "}");
  if (opened) closeText();
}

void printHSTree(s_runtime* rt) {
  if (rt == nullptr) return;
  bool opened = openText(rt);
  delete existing_conflicts;
  existing_conflicts = new std::vector<s_Condition*>();
  freeBridgeConflicts(rt->bridgeConflicts);
  rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
  isolationCandidates.clear();
  // The groups of the influences that were active come first, those of the
  // inactive ones that a mode may have switched on after them: the
  // searches take them in that order.
  std::vector<Conflict*> inactive;
  for (ListNode* n = rt->HSTree.first; n != nullptr; n = n->next) {
    Leaf* leaf = static_cast<Leaf*>(n->elem);
    appendf(rt, "[");
    CandidateGroups candidate;
    bool whole = true;
    for (ListNode* c = leaf->conflicts.first; c != nullptr; c = c->next) {
      Conflict* k = static_cast<Conflict*>(c->elem);
      if (k->inactive != 0 || k->held != 0) inactive.push_back(k);
      if (k->inactive == 0) addBridgeConflict(rt, k);
      printConflict(rt, k);
      candidate.push_back(vk_conflictGroups(k));
      whole = whole && !candidate.back().empty();
    }
    appendf(rt, "]");
    if (whole && candidate.size() > 1) isolationCandidates.push_back(std::move(candidate));
  }
  for (Conflict* k : inactive)
    if (k->inactive != 0)
      addBridgeConflict(rt, k);
    else
      vk_addHeldInactiveGroups(rt, k);
  delete existing_conflicts;
  existing_conflicts = nullptr;
  if (opened) closeText();
}

const std::vector<CandidateGroups>& vk_isolationCandidates() { return isolationCandidates; }

char* vk_shareDiagText(const s_runtime* rt) {
  if (rt == nullptr || rt->diagOut == nullptr) return nullptr;
  if (!vk_ownsDiagBuf(rt)) return mkString(rt->diagOut);
  ++extraHolders[rt->diagOut];
  return rt->diagOut;
}

void vk_releaseDiagText(char* text) {
  if (text == nullptr) return;
  auto holders = extraHolders.find(text);
  if (holders == extraHolders.end()) {
    std::free(text);
  } else if (--holders->second == 0) {
    extraHolders.erase(holders);
  }
}

void vk_razDiagBuf(s_runtime* rt) {
  if (rt == nullptr) return;
  if (textRt == rt) closeText();
  runt_count = 0;
  if (vk_ownsDiagBuf(rt)) vk_releaseDiagText(rt->diagOut);
  rt->diagOut = static_cast<char*>(new_malloc(DIAG_BUF_SIZE));
  rt->diagOut[0] = '\0';
}

void vk_prepareDiag(s_runtime* rt) {
  if (rt == nullptr) return;
  vk_razDiagBuf(rt);
  long w = rt->cumTime;
  if (w <= 0) return;
  for (long k = 0; rt->mes != nullptr && k < rt->nmes; ++k) {
    s_Variable* v = rt->mes[k];
    // A measure whose window was never allocated keeps its flag as it is.
    if (v == nullptr || v->histoMisb == nullptr) continue;
    for (long i = w - 1; i >= 1; --i) v->histoMisb[i] = v->histoMisb[i - 1];
    v->histoMisb[0] = v->misb;
    long any = 0;
    for (long i = 0; i < w; ++i) any |= v->histoMisb[i] != 0;
    v->misb = any;
  }
}
