// Copies of continuous runtime records: a copy holds the same values under
// the next runtime number, owns every block it points to, keeps what the
// source shares once shared once, and lives on when its origin is released;
// a copy moved back to a fault holds the older history and refuses faults
// that its windows cannot reach.
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime_record_fixture.h"
#include "vk_display_history.h"
#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_diagnosis.h"
#include "vk_release.h"

namespace {

using namespace record_fixture;

class RuntimeCopy : public ::testing::Test {
 protected:
  // The record's trajectory stands at discrete step 10, as its time: one
  // State a time step.
  void SetUp() override {
    rt_num = 0;
    tank.rt->dts = 10;
  }
  TankRecord tank;
};

TEST_F(RuntimeCopy, CopiesHoldEqualValuesUnderTheNextNumbers) {
  rt_num = 5;
  s_runtime* c1 = vk_copyRuntime(tank.rt);
  s_runtime* c2 = vk_copyRuntime(c1);
  EXPECT_EQ(tank.rt->num, 0);
  EXPECT_EQ(c1->num, 5);
  EXPECT_EQ(c2->num, 6);
  EXPECT_EQ(rt_num, 7);
  EXPECT_EQ(dump(c1), dump(tank.rt));
  EXPECT_EQ(dump(c2), dump(tank.rt));
  EXPECT_EQ(vk_copyRuntime(nullptr), nullptr);
  EXPECT_EQ(rt_num, 7);
  freeRuntime(c1);
  freeRuntime(c2);
}

// Every block of the copy is new, every link between records of the copy
// lands on a block of the copy, and only the host's arrays, the atoms and
// the transitions are the origin's.
TEST_F(RuntimeCopy, CopyOwnsEveryBlockItLinksTo) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  auto source = ownedBlocks(tank.rt);
  auto copy = ownedBlocks(c);
  // The constant 2 under two nodes is one variable (with its object) in
  // the origin and one per node in the copy.
  EXPECT_EQ(copy.size(), source.size() + 2);
  // The diagnosis text is shared until one of them writes it (every write
  // goes through the text's writers, which give the writer a buffer of its
  // own first).
  EXPECT_EQ(c->diagOut, tank.rt->diagOut);
  // So are the display rows written so far: a write copies the chunk it
  // changes first.
  EXPECT_EQ(c->dispall, tank.rt->dispall);
  for (const auto& b : copy) {
    if (b.second == "diagOut" || b.second == "dispall") continue;
    EXPECT_EQ(source.count(b.first), 0u) << "copy shares " << b.second;
  }
  for (const auto& link : internalLinks(c))
    EXPECT_EQ(copy.count(link.second), 1u) << link.first << " leads out of the copy";
  EXPECT_EQ(internalLinks(c).size(), internalLinks(tank.rt).size());
  EXPECT_EQ(sharedPointers(c), sharedPointers(tank.rt));
  EXPECT_EQ(c->inval, tank.inputs);
  EXPECT_EQ(c->mesval, tank.measures);
  // Variables reached from the other records are the copy's entries of the
  // same name.
  EXPECT_EQ(c->infl[0]->effet, c->dico[H]);
  EXPECT_EQ(c->condi[3]->op2->var2, c->dico[QIN]);
  EXPECT_EQ(c->mfc[2]->gv->uv.var, c->dico[QOUT]);
  EXPECT_EQ(c->dico[H]->node, c->cg[1]);
  EXPECT_EQ(c->dico[K]->node, nullptr);
  freeRuntime(c);
}

TEST_F(RuntimeCopy, WhatTheSourceSharesOnceIsCopiedOnce) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  // h > 2 is an operand of the and and of the or, and is condi[0].
  EXPECT_EQ(c->condi[2]->op1, c->condi[0]);
  EXPECT_EQ(c->condi[3]->op1, c->condi[0]);
  EXPECT_EQ(c->infl[0]->cd, c->condi[2]);
  // Qin - h under both conditions as constraints, in the expression
  // condition and, through cdc[1], in the mapping-function expressions.
  s_Expr* S = c->cdc[0]->op1;
  EXPECT_EQ(c->cdc[1]->op1, S);
  EXPECT_EQ(c->condi[4]->e, S);
  EXPECT_EQ(c->mfc[1], c->cdc[1]);
  EXPECT_EQ(S->op2->gv, c->vgv[0]);
  EXPECT_EQ(c->cg[1]->vcause[0], c->infl[0]);
  EXPECT_EQ(c->cg[0]->veffet[0], c->infl[0]);
  // The constant 2, one variable under two nodes of the origin, is each
  // node's own in the copy.
  s_GVar* two = c->cdc[0]->op2->gv;
  s_GVar* two2 = c->glc[0]->op2->op2->gv;
  ASSERT_EQ(tank.rt->cdc[0]->op2->gv, tank.rt->glc[0]->op2->op2->gv);
  EXPECT_NE(two, two2);
  EXPECT_EQ(two->ob->val, 2.0);
  EXPECT_EQ(two2->ob->val, 2.0);
  freeRuntime(c);
}

// A change to any part of a copy leaves the origin as it was.
TEST_F(RuntimeCopy, ChangingTheCopyLeavesTheOrigin) {
  struct Change {
    const char* what;
    std::function<void(s_runtime*)> apply;
  };
  const Change changes[] = {
      {"current value", [](s_runtime* c) { c->dico[H]->oldVal->val = -1; }},
      {"domain", [](s_runtime* c) { c->dico[QOUT]->dom->rng.supClosed = 1; }},
      {"history cell", [](s_runtime* c) { c->dico[QIN]->histo[2]->val = -1; }},
      {"measure history cell", [](s_runtime* c) { c->dico[H]->histoMes[0]->val = -1; }},
      {"alarm history", [](s_runtime* c) { c->dico[H]->histoHighAlrm[2] = 1; }},
      {"misbehaviour window", [](s_runtime* c) { c->dico[H]->histoMisb[0] = 7; }},
      {"related conditions", [](s_runtime* c) { c->dico[H]->relCd[1] = 4; }},
      {"variable name", [](s_runtime* c) { c->dico[K]->nom[5] = 'k'; }},
      {"alarm array", [](s_runtime* c) { c->lowalarm[0] = 9; }},
      {"display bounds", [](s_runtime* c) { c->dispinfval[1] = -1; }},
      {"display history", [](s_runtime* c) { vk_dispPut(&c->dispall, 4, 7, 3); }},
      {"condition truth", [](s_runtime* c) { c->condi[0]->val = 0; }},
      {"condition constant", [](s_runtime* c) { c->condi[0]->ob->val = 3; }},
      {"constraints in force", [](s_runtime* c) { c->condi[4]->le[1] = 0; }},
      {"activation history", [](s_runtime* c) { c->infl[0]->act_cond_array[2] = BV_TRUE; }},
      {"coefficient", [](s_runtime* c) { c->infl[1]->d2->val = 8; }},
      {"influence name", [](s_runtime* c) { c->infl[1]->name[0] = 'T'; }},
      {"graph node", [](s_runtime* c) { c->cg[1]->vcause[0] = c->infl[1]; }},
      {"initial value", [](s_runtime* c) { c->iv[0]->val->val = 6; }},
      {"constraint variable", [](s_runtime* c) { c->vgv[0]->ob->rng.sup = 5; }},
      {"constraint index list", [](s_runtime* c) { c->vgv[0]->cex[2] = 0; }},
      {"node's own constant", [](s_runtime* c) { c->cdc[0]->op2->gv->ob->val = 9; }},
      {"intermediate", [](s_runtime* c) { c->cdc[0]->op1->gv->uv.num = 8; }},
      {"expression node", [](s_runtime* c) { c->cdc[0]->op1->tex = EX_PLUS; }},
      {"validity space", [](s_runtime* c) { c->valSpc[1] = 1; }},
      {"agendas", [](s_runtime* c) { c->inac[0] = c->inag[0] = 1; }},
      {"condition exchange", [](s_runtime* c) { c->condout[1] = 0; }},
      {"diagnosis text", [](s_runtime* c) { vk_printDiagReal(c, 7); }},
      {"application name", [](s_runtime* c) { c->appli[0] = 'T'; }},
      {"bridge events", [](s_runtime* c) { c->bridgeEvents->clear(); }},
      {"bridge conditions", [](s_runtime* c) { c->bridgeConds->insert(std::make_pair(false, c->condi[1]->at)); }},
      {"bridge transitions", [this](s_runtime* c) { c->bridgeTransitions->push_back(tank.fill); }},
      {"conflict group", [](s_runtime* c) { (*c->bridgeConflicts)[0]->pop_back(); }},
  };
  const std::string origin = dump(tank.rt);
  for (const Change& change : changes) {
    s_runtime* c = vk_copyRuntime(tank.rt);
    const std::string before = dump(c);
    change.apply(c);
    EXPECT_NE(dump(c), before) << change.what;
    EXPECT_EQ(dump(tank.rt), origin) << change.what;
    freeRuntime(c);
  }
}

// Releasing a record never breaks a copy made from it (the sanitizer would
// report any read of a released block).
TEST_F(RuntimeCopy, CopyOutlivesItsOrigin) {
  s_runtime* first = vk_copyRuntime(tank.rt);
  s_runtime* second = vk_copyRuntime(first);
  freeRuntime(first);
  EXPECT_EQ(dump(second), dump(tank.rt));
  freeRuntime(second);
}

// Copies hold their origin's diagnosis text without copying it, however
// many there are; the one that writes its text first takes a buffer of its
// own, and the others keep the text they held, whichever is released first.
TEST_F(RuntimeCopy, CopiesShareTheDiagnosisTextUntilOneWritesIt) {
  const std::string text = tank.rt->diagOut;
  s_runtime* first = vk_copyRuntime(tank.rt);
  s_runtime* second = vk_copyRuntime(first);
  EXPECT_EQ(first->diagOut, tank.rt->diagOut);
  EXPECT_EQ(second->diagOut, tank.rt->diagOut);
  vk_printDiagReal(tank.rt, 2.5);
  EXPECT_EQ(std::string(tank.rt->diagOut), text + "2.5");
  EXPECT_NE(first->diagOut, tank.rt->diagOut);
  EXPECT_EQ(std::string(first->diagOut), text);
  EXPECT_EQ(first->diagOut, second->diagOut);
  vk_razDiagBuf(second);
  EXPECT_STREQ(second->diagOut, "");
  EXPECT_EQ(std::string(first->diagOut), text);
  s_runtime* third = vk_copyRuntime(first);
  freeRuntime(first);
  EXPECT_EQ(std::string(third->diagOut), text);
  freeRuntime(third);
  freeRuntime(second);
}

// Copying and releasing give back every byte, whatever the generation of
// the copy, for whole and rolled-back copies alike.
TEST_F(RuntimeCopy, CopyAndReleaseGiveBackEveryByte) {
  s_runtime* warm = vk_copyRuntime(tank.rt);  // first-use allocations of the library
  freeRuntime(warm);
  const long before = allocatedBytes();
  for (int round = 0; round < 3; ++round) {
    s_runtime* c1 = vk_copyRuntime(tank.rt);
    s_runtime* c2 = vk_copyRuntime(c1);
    s_runtime* back = vk_copyPartialFaultyRt(c2, 9, 7, 10, 5);
    freeRuntime(c1);
    freeRuntime(back);
    freeRuntime(c2);
  }
  const long after = allocatedBytes();
  EXPECT_EQ(after, before);
}

// Missing bridge containers and missing kinds of records (count 0, array
// null) copy as the Parts of an empty model do.
TEST_F(RuntimeCopy, MissingPartsStayMissing) {
  s_runtime* bare = vk_copyRuntime(tank.rt);
  delete bare->bridgeEvents;
  delete bare->bridgeConds;
  delete bare->bridgeTransitions;
  freeBridgeConflicts(bare->bridgeConflicts);
  bare->bridgeEvents = bare->bridgeConds = nullptr;
  bare->bridgeTransitions = nullptr;
  bare->bridgeConflicts = nullptr;
  free(bare->in);
  free(bare->disp);
  free(bare->dispinfval);
  free(bare->dispsupval);
  vk_dispDrop(bare->dispall);
  bare->in = bare->disp = nullptr;
  bare->dispinfval = bare->dispsupval = nullptr;
  bare->dispall = nullptr;
  bare->nin = bare->ndisp = bare->ndispall = 0;
  freeArrayIV(bare->iv, bare->nit);
  bare->iv = nullptr;
  bare->nit = 0;
  free(bare->inag);
  bare->inag = nullptr;
  // Global constraints and mapping-function expressions out of sight for
  // the copy; they come back before the bare record is released.
  s_Expr** glc = bare->glc;
  s_Expr** mfc = bare->mfc;
  bare->glc = bare->mfc = nullptr;
  bare->ngc = bare->nmfc = 0;

  s_runtime* c = vk_copyRuntime(bare);
  ASSERT_NE(c->bridgeEvents, nullptr);
  ASSERT_NE(c->bridgeConds, nullptr);
  ASSERT_NE(c->bridgeTransitions, nullptr);
  EXPECT_TRUE(c->bridgeEvents->empty());
  EXPECT_TRUE(c->bridgeConds->empty());
  EXPECT_TRUE(c->bridgeTransitions->empty());
  EXPECT_EQ(c->bridgeConflicts, nullptr);
  EXPECT_EQ(c->in, nullptr);
  EXPECT_EQ(c->disp, nullptr);
  EXPECT_EQ(c->dispinfval, nullptr);
  EXPECT_EQ(c->dispall, nullptr);
  EXPECT_EQ(c->iv, nullptr);
  EXPECT_EQ(c->glc, nullptr);
  EXPECT_EQ(c->inag, nullptr);
  EXPECT_EQ(c->mfc, nullptr);
  EXPECT_EQ(c->dico[K]->histo, nullptr);
  EXPECT_EQ(c->dico[QIN]->histoMisb, nullptr);
  freeRuntime(c);

  bare->glc = glc;
  bare->ngc = 1;
  bare->mfc = mfc;
  bare->nmfc = 3;
  freeRuntime(bare);
}

// Copies of solved forms and conditions that the record's arrays do not
// list are made rather than dropped.
TEST_F(RuntimeCopy, LinksOutsideTheArraysAreCopiedNotDropped) {
  s_runtime* src = vk_copyRuntime(tank.rt);
  // An influence condition outside condi, and an expression condition
  // whose solved form is in no tree of cdc.
  s_Condition* extra = mkCond();
  setCondType(extra, COND_CONSTANT);
  setCondCTE(extra, 1);
  extra->num = 9;
  src->infl[1]->cd = extra;
  s_Expr* solved = src->glc[0]->op2;  // in glc only
  src->condi[4]->e = solved;
  s_runtime* c = vk_copyRuntime(src);
  ASSERT_NE(c->infl[1]->cd, nullptr);
  EXPECT_NE(c->infl[1]->cd, extra);
  EXPECT_EQ(c->infl[1]->cd->val, 1);
  EXPECT_EQ(c->condi[4]->e, c->glc[0]->op2);
  EXPECT_EQ(dump(c), dump(src));
  freeRuntime(c);
  freeRuntime(src);
}

// ---- Copies moved back to a fault -------------------------------------------

// The copy stands at the fault step as that step's cycle left the record:
// the values, the measure and the histories of that step, so that the next
// step made is the one after the fault.
TEST_F(RuntimeCopy, RolledBackCopyStandsAtTheFaultStep) {
  // Now 10, fault at 7 (step 7), window of 300: three steps back.
  ASSERT_EQ(tank.rt->twc, 300);
  const std::string origin = dump(tank.rt);
  rt_num = 4;
  s_runtime* c = vk_copyPartialFaultyRt(tank.rt, 7, 7.0, 10.0, 5);
  EXPECT_EQ(c->num, 4);
  for (int i : {QIN, H, QOUT}) {
    const s_Variable* v = c->dico[i];
    SCOPED_TRACE(v->nom);
    EXPECT_EQ(v->newVal->val, value(i, 7));
    EXPECT_EQ(v->oldVal->val, value(i, 7));  // 3 steps before now
    EXPECT_EQ(v->histo[0]->val, value(i, 6));  // 4 steps before now
    EXPECT_EQ(v->histo[1]->val, value(i, 5));
    EXPECT_EQ(v->histo[2]->val, value(i, 4));
    for (int k = 3; k < 6; ++k) {
      EXPECT_EQ(v->histo[k]->type, OBJ_REAL);
      EXPECT_EQ(v->histo[k]->val, 0.0);
    }
  }
  const s_Variable* h = c->dico[H];
  EXPECT_EQ(h->mesVal->val, 1007);
  const double mes[] = {1006, 1005, 1004, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(h->histoMes[k]->val, mes[k]) << k;
  const long low[] = {1, 0, 0, 0, 0, 0}, high[] = {0, 1, 0, 0, 0, 0}, misb[] = {1, 0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(h->histoLowAlrm[k], low[k]) << k;
    EXPECT_EQ(h->histoHighAlrm[k], high[k]) << k;
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(h->histoMisb[k], misb[k]) << k;
  // A variable not measured keeps its measure cells; a parameter stays.
  EXPECT_EQ(c->dico[QIN]->histoMes[0]->type, OBJ_UNSET);
  EXPECT_EQ(c->dico[K]->oldVal->val, 0.5);
  EXPECT_EQ(dump(tank.rt), origin);
  freeRuntime(c);
}

// Histories and the continuous window hold time steps of the record's ts:
// at a time step of 0.5 the fault at time 3.5 lies three steps before the
// current time 5 (the cells of RolledBackCopyStandsAtTheFaultStep),
// and a window of 2 steps no longer reaches it.
TEST_F(RuntimeCopy, MovesBackCountTimeSteps) {
  tank.rt->ts = 0.5;
  EXPECT_EQ(vk_faultWindow(tank.rt, 7, 3.5, 5.0, 5), FAULT_IN_WINDOWS);
  s_runtime* c = vk_copyPartialFaultyRt(tank.rt, 7, 3.5, 5.0, 5);
  for (int i : {QIN, H, QOUT}) {
    SCOPED_TRACE(c->dico[i]->nom);
    EXPECT_EQ(c->dico[i]->newVal->val, value(i, 7));
    EXPECT_EQ(c->dico[i]->oldVal->val, value(i, 7));
    EXPECT_EQ(c->dico[i]->histo[0]->val, value(i, 6));
  }
  EXPECT_EQ(c->dico[H]->mesVal->val, 1007);
  freeRuntime(c);
  tank.rt->twc = 3;
  EXPECT_EQ(vk_faultWindow(tank.rt, 7, 3.5, 5.0, 5), FAULT_IN_WINDOWS);
  tank.rt->twc = 2;
  EXPECT_EQ(vk_faultWindow(tank.rt, 7, 3.5, 5.0, 5), FAULT_OUTSIDE_CONTINUOUS);
  // Steps of the form k * 0.1 lie a little off k / 10: still step k.
  tank.rt->ts = 0.1;
  tank.rt->twc = 300;
  EXPECT_EQ(vk_stepOfTime(7 * 0.1, 0.1), 7);
  EXPECT_EQ(vk_stepOfTime(3 * 0.1, 0.1), 3);
  c = vk_copyPartialFaultyRt(tank.rt, 7, 7 * 0.1, 10 * 0.1, 5);
  EXPECT_EQ(c->dico[QIN]->oldVal->val, value(QIN, 7));
  freeRuntime(c);
}

TEST_F(RuntimeCopy, FaultWithinTheCurrentStepMovesNothing) {
  s_runtime* c = vk_copyPartialFaultyRt(tank.rt, 10, 10.5, 10.0, 5);
  EXPECT_EQ(dump(c), dump(tank.rt));
  freeRuntime(c);
}

// Where a fault lies, with a window of 5 States. The discrete window counts
// discrete steps up to the record's current one, whatever their times:
// with 3 discrete steps in 10 time steps, step 1 at time 5 is still kept.
// A fault that lies within every window gives a copy moved back to it.
TEST_F(RuntimeCopy, WhereAFaultLiesForAMoveBack) {
  struct Case {
    const char* what;
    double dts;
    int step;
    double contFault;
    long twc;
    FaultWindow where;
    const char* shortVar;
  } cases[] = {
      {"oldest kept step", 10, 6, 6.0, 300, FAULT_IN_WINDOWS, nullptr},
      {"current step", 10, 10, 9.0, 300, FAULT_IN_WINDOWS, nullptr},
      {"step the window dropped", 10, 5, 5.0, 300, FAULT_OUTSIDE_DISCRETE, nullptr},
      {"few discrete steps, long ago", 3, 1, 5.0, 300, FAULT_IN_WINDOWS, nullptr},
      {"after the current step", 3, 4, 9.0, 300, FAULT_OUTSIDE_DISCRETE, nullptr},
      {"before the continuous window", 10, 9, 7.0, 2, FAULT_OUTSIDE_CONTINUOUS, nullptr},
      {"deeper than the histories", 10, 9, 3.0, 300, FAULT_BEYOND_HISTORY, "tank.Qin"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tank.rt->dts = k.dts;
    tank.rt->twc = k.twc;
    const s_Variable* shortVar = nullptr;
    EXPECT_EQ(vk_faultWindow(tank.rt, k.step, k.contFault, 10.0, 5, &shortVar), k.where);
    EXPECT_STREQ(shortVar != nullptr ? shortVar->nom : nullptr, k.shortVar);
    if (k.where != FAULT_IN_WINDOWS) continue;
    s_runtime* c = vk_copyPartialFaultyRt(tank.rt, k.step, k.contFault, 10.0, 5);
    EXPECT_EQ(c->dico[QIN]->oldVal->val, value(QIN, static_cast<int>(k.contFault)));
    freeRuntime(c);
  }
}

// Faults the windows cannot reach end the program with status 1. Standard
// output is sent to the error stream, which the death test reads.
using RuntimeRollbackDeathTest = RuntimeCopy;

TEST_F(RuntimeRollbackDeathTest, FaultsOutsideTheWindowsEndTheProgram) {
  struct Case {
    const char* what;
    int discreteFault;
    double contFault;
    double now;
    long twc;
    const char* message;
  };
  const Case cases[] = {
      // With a window of 5 States the oldest step kept at discrete step 10
      // is 6.
      {"before the discrete window", 5, 9, 10, 300, "The fault isn't in the discrete temporal window !\n"},
      {"before the continuous window", 9, 7, 10, 2,
       "discrete fault time: 9\ncont_fault_time: 7 -- stime: 10-- twc: 2\n"
       "The fault isn't in the continuous temporal window !\n"},
      {"deeper than the histories", 9, 3, 10, 300,
       "The fault isn't in the history of tank.Qin \\(7 steps back, 6 kept\\) !\n"},
      {"after the current time", 10, 12, 10, 300,
       "The fault isn't in the history of tank.Qin \\(-2 steps back, 6 kept\\) !\n"},
  };
  for (const Case& k : cases) {
    tank.rt->twc = k.twc;
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          vk_copyPartialFaultyRt(tank.rt, k.discreteFault, k.contFault, k.now, 5);
        },
        ::testing::ExitedWithCode(1), std::string("^") + k.message + "$")
        << k.what;
  }
}

TEST_F(RuntimeRollbackDeathTest, MovingAVariableBeyondItsHistoryEndsTheProgram) {
  s_runtime* c = vk_copyRuntime(tank.rt);
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        moveHistory(c, c->dico[QOUT], 4.0, 10.0);
      },
      ::testing::ExitedWithCode(1), "^The fault isn't in the history of tank.Qout \\(6 steps back, 6 kept\\) !\n$");
  // A variable without history is never refused.
  moveHistory(c, c->dico[K], 4.0, 10.0);
  EXPECT_EQ(c->dico[K]->oldVal->val, 0.5);
  freeRuntime(c);
}

}  // namespace
