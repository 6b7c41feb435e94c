// The ring of rooms that make bench diagnoses: the example's definitions
// take every change the ring makes of them (a change that no longer finds
// its text would leave the bench without a ring), the model closes the
// ring, and the measures read from a display keep each room's xd point.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ring_model.h"

namespace {

std::string exampleFile(const std::string& name) {
  std::ifstream in(std::string(RING_EXAMPLE_DIR) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RingModel, TheExampleDefinitionsTakeEveryChange) {
  const std::string room = ringRoomDef(exampleFile("room.def"));
  ASSERT_FALSE(room.empty());
  EXPECT_NE(room.find("i2 : xd -I-> x : gain = 1;"), std::string::npos);
  EXPECT_NE(room.find("i3 : un -S-> xd : gain = 0.15;"), std::string::npos);
  EXPECT_EQ(room.find("gain in"), std::string::npos);

  const std::string therm = exampleFile("therm.def");
  EXPECT_EQ(ringThermDef(therm, false), therm);
  const std::string stick = ringThermDef(therm, true);
  ASSERT_FALSE(stick.empty());
  for (const char* added : {"cin: CommandVar cmdin(none, stick);", "& (cmdin != \"stick\") Next (mode = \"on\")",
                            "Nominal (mode = \"on\") & (cmdin = \"stick\") Next (mode = \"stuck_on\") 1.0;"})
    EXPECT_NE(stick.find(added), std::string::npos) << added;

  // A text that lacks what a change replaces gives nothing.
  EXPECT_EQ(ringRoomDef("Component \"room\" {}"), "");
  EXPECT_EQ(ringThermDef("Component \"therm\" {}", true), "");
}

TEST(RingModel, EachThermostatWatchesTheNextRoomAndTheLastTheFirst) {
  const std::string mdl = ringModel(3);
  for (const char* line : {"T1(thermostat1, NULL, NULL, R2);", "R1(room1, NULL, NULL, T1);",
                           "T3(thermostat3, NULL, NULL, R1);", "R3(room3, NULL, NULL, T3);"})
    EXPECT_NE(mdl.find(line), std::string::npos) << line;
  EXPECT_EQ(ringStickScenario(), "20 Command thermostat1.cmdin=stick\n");
}

TEST(RingModel, MeasuresAreEachRoomsPointXdThenTheRowsTime) {
  const struct {
    const char* what;
    const char* display;
    const char* measures;
  } cases[] = {
      {"two rooms, two rows", "0 0 4 4 1 1 4 4\n0.95 0.95 4 4 2.5 2.5 4.1 4.2\n", "0\t1\t0\n0.95\t2.5\t1\n"},
      {"an xd that is no point", "0 0.1 4 4 1 1 4 4\n", ""},
      {"a row without the second room", "0 0 4 4\n", ""},
      {"no row", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ringMeasures(c.display, 2), c.measures) << c.what;
}

}  // namespace
