// The discrete side of the bridge: condition events handed to the
// scheduler, transitions with mapping functions, and the new discrete state
// written back into a record's conditions.
#include <map>
#include <string>
#include <vector>

#include "scheduler_support.h"
#include "tirva_bridge.h"

namespace {

// A record with n conditions and nothing else; it releases the bridge
// containers the bridge created.
class Record {
 public:
  explicit Record(int n) : conds(n) {
    // The vector already has its full size, so these addresses stay valid. Resizing conds later
    // would break them, and a copied Record would point into the original, hence no copying.
    for (s_Condition& c : conds) pointers.push_back(&c);
    rt.ncondi = n;
    rt.condi = pointers.data();
  }
  ~Record() {
    // rt starts zeroed, so a container the bridge never created is a null pointer here and
    // deleting it does nothing.
    delete rt.bridgeEvents;
    delete rt.bridgeConds;
    delete rt.bridgeTransitions;
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  std::vector<int> truths() const {
    std::vector<int> out;
    for (const s_Condition& c : conds) out.push_back(c.val);
    return out;
  }

  s_runtime rt{};
  std::vector<s_Condition> conds;
  std::vector<s_Condition*> pointers;
};

class Bridge : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp and destroyed after TearDown, so both calls run
  // while the model's atoms still exist.
  void SetUp() override { sched_test::forgetModel(); }
  void TearDown() override { sched_test::forgetModel(); }

  therm_fixture::ThermModel m;
  Scheduler& s = sched_test::scheduler();
};

TEST_F(Bridge, ConditionEventsGoToTheSchedulerByWhatTheyGuard) {
  // bridgeIncEvents takes only the record, so the scheduler inspected below must be the one the
  // global sMM names.
  ASSERT_EQ(sMM, &s);
  auto* R = m.R1;
  // Atom, sign, and where the event must go: an atom that no guard
  // mentions becomes a continuous event; a guarding one a pending command
  // when true, nothing when false.
  struct Case {
    Atom* atom;
    bool sign;
    const char* destination;
  };
  // c10 and c12 stand in thermostat guards through the cross references, and mode open in the
  // guards of t12 and t14. No guard names cmdin none, so its event is kept even with a false sign.
  const std::vector<Case> cases = {
      {R->room_c1_c10, true, "pending"},
      {R->room_c1_c12, false, "dropped"},
      {R->room_cmdin_none, false, "continuous"},
      {R->room_mode_open, true, "pending"},
  };
  ASSERT_TRUE(R->room_cmdin_none->getRefTransPre()->empty());
  Record record(14);
  std::map<Atom*, const char*> destination;
  for (size_t i = 0; i < cases.size(); ++i) {
    addBridgeEvent(&record.conds[i], cases[i].atom, cases[i].sign, &record.rt);
    destination[cases[i].atom] = cases[i].destination;
  }
  bridgeIncEvents(&record.rt);

  std::vector<Atom*> pending;
  std::vector<std::pair<bool, Atom*>> continuous;
  // The expected lists are built by walking the bridge's own container, so the test requires the
  // same order in the scheduler without assuming what that order is. The lookup by atom works
  // because no atom appears in two cases.
  for (const auto& entry : *record.rt.bridgeEvents) {
    std::string where = destination[entry.second];
    if (where == "pending") pending.push_back(entry.second);
    if (where == "continuous") continuous.push_back(std::make_pair(entry.first, entry.second));
  }
  // Whole lists are compared, so the dropped event must be in neither of them.
  EXPECT_EQ(*s.pendingCommands, pending);
  std::vector<std::pair<bool, Atom*>> got(s.contEvents->begin(), s.contEvents->end());
  EXPECT_EQ(got, continuous);
  EXPECT_EQ(record.rt.bridgeEvents->size(), cases.size());  // the entries stay

  // A null record and one without events must both leave the pending commands as they were.
  bridgeIncEvents(nullptr);
  Record empty(1);
  bridgeIncEvents(&empty.rt);
  EXPECT_EQ(s.pendingCommands->size(), pending.size());
}

TEST_F(Bridge, OnlyTransitionsWithMappingFunctionsCrossTheBridge) {
  MapFunc map;
  Transition* plain = m.R1->room_t15;
  Transition* emptyMap = m.R1->room_t14;
  Transition* mapped = m.T1->therm_t10;
  // Three states are told apart: mf not set by the test, mf set but empty, and mf with one
  // function. Only the last may cross, and adding it twice must keep both entries.
  emptyMap->mf = new std::vector<MapFunc*>();
  mapped->mf = new std::vector<MapFunc*>(1, &map);
  Record record(1);
  for (Transition* t : {plain, emptyMap, mapped, mapped}) addBridgeTrans(t, &record.rt);
  ASSERT_NE(record.rt.bridgeTransitions, nullptr);
  EXPECT_EQ(*record.rt.bridgeTransitions, (std::vector<Transition*>{mapped, mapped}));
  addBridgeTrans(mapped, nullptr);
  Record untouched(1);
  addBridgeTrans(plain, &untouched.rt);
  // Either no list or an empty one is accepted when nothing crossed.
  EXPECT_TRUE(untouched.rt.bridgeTransitions == nullptr || untouched.rt.bridgeTransitions->empty());
  // map dies at the end of this body, while the model and its transitions live until the fixture
  // is destroyed, so the pointer is taken out first.
  mapped->mf->clear();
}

TEST_F(Bridge, DiscreteStateSetsTheTruthOfTiedConditions) {
  Comp extra("pump");
  auto* flow = new DependentVar("pump.flow", {"low", "high"}, "low", &extra);
  auto* reading = new ObsVar("pump.reading", {"low", "high"}, "low", &extra);
  extra.addStateVar(flow);
  extra.addStateVar(reading);
  Atom flowHigh(flow, "high", "pump.flow=high");
  Atom readingHigh(reading, "high", "pump.reading=high");
  // One atom may be tied to several conditions: both entries are kept under the same id, and
  // conditions 5 and 7 must both become true.
  flow->conditions->insert(std::make_pair(flowHigh.getId(), 5));
  flow->conditions->insert(std::make_pair(flowHigh.getId(), 7));
  reading->conditions->insert(std::make_pair(readingHigh.getId(), 8));

  Record record(14);
  // Condition 10 starts true so that the false entry for c10 has to clear it visibly.
  for (int i : {1, 6, 10}) record.conds[i].val = i == 10 ? 1 : 0;
  auto* R = m.R1;
  addBridgeCond(R->room_c1_c12, true, &record.rt);
  addBridgeCond(R->room_c1_c10, false, &record.rt);
  addBridgeCond(R->room_mode_open, true, &record.rt);
  addBridgeCond(R->room_cmdin_open, true, &record.rt);  // a command: ignored
  addBridgeCond(m.T1->therm_mode_on, true, &record.rt);
  addBridgeCond(&flowHigh, true, &record.rt);
  addBridgeCond(&readingHigh, true, &record.rt);  // an observable: ignored
  addBridgeCond(&flowHigh, true, &record.rt);     // repeated entries remain
  // The ignored and repeated entries count too, so the filtering happens in bridgeConditions and
  // not while adding.
  EXPECT_EQ(record.rt.bridgeConds->size(), 8u);
  // c12 sets 6, c10 clears 10, mode open sets 12, mode on sets 1 and flowHigh sets 5 and 7.
  // Condition 8 stays 0 because readingHigh is passed over despite its entry.
  bridgeConditions(&record.rt);
  //                               0  1  2  3  4  5  6  7  8  9 10 11 12 13
  EXPECT_EQ(record.truths(), (std::vector<int>{0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0}));
  bridgeConditions(nullptr);
}

TEST_F(Bridge, ConditionIndexOutsideTheRecordIsReported) {
  Record record(3);
  setRTCondVal(&record.rt, 2, true);
  EXPECT_EQ(record.truths(), (std::vector<int>{0, 0, 1}));
  // With three conditions, 2 is the last valid index; 3 and -1 lie just outside on either side.
  // Each must give exactly one message and change no condition.
  for (int i : {3, -1}) {
    std::string trace = captureStderr([&] { setRTCondVal(&record.rt, i, true); });
    EXPECT_EQ(trace, "setRTCondVal --> no condition " + std::to_string(i) + " in the record !\n");
  }
  EXPECT_EQ(record.truths(), (std::vector<int>{0, 0, 1}));
  setRTCondVal(nullptr, 0, true);
}

}  // namespace
