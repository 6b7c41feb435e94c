// Element labels read, compare and print as the strings they hold, whatever
// the text and however the label was made.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "traj_label.h"

namespace {

TEST(TrajLabel, ComparesAndReadsAsItsText) {
  // The usual texts, the blank one, others, and prefixes and extensions
  // of the usual ones.
  const std::vector<std::string> texts = {"true", "false", "unknown", "", "maybe", "tru", "truex", "unknow"};
  for (const std::string& a : texts) {
    SCOPED_TRACE("label \"" + a + "\"");
    const TrajLabel fromString(a);
    const TrajLabel fromChars(a.c_str());
    TrajLabel assigned;
    assigned = a;
    for (const TrajLabel& l : {fromString, fromChars, assigned}) {
      EXPECT_EQ(l.str(), a);
      EXPECT_EQ(l.size(), a.size());
      EXPECT_EQ(std::string(l.data(), l.size()), a);
      const std::string& read = l;
      EXPECT_EQ(read, a);
      std::ostringstream out;
      out << l;
      EXPECT_EQ(out.str(), a);
    }
    for (const std::string& b : texts) {
      const bool same = a == b;
      TrajLabel other;
      other = b.c_str();
      EXPECT_EQ(fromString == other, same) << b;
      EXPECT_EQ(fromChars != other, !same) << b;
      EXPECT_EQ(fromString == b.c_str(), same) << b;
      EXPECT_EQ(b.c_str() == fromString, same) << b;
      EXPECT_EQ(fromString != b.c_str(), !same) << b;
      EXPECT_EQ(fromString == b, same) << b;
      EXPECT_EQ(b != fromChars, !same) << b;
    }
  }
}

TEST(TrajLabel, CopiesAndAssignmentsKeepTheirOwnValue) {
  TrajLabel a("true");
  TrajLabel b = a;
  a = "false";
  EXPECT_EQ(b, "true");
  EXPECT_EQ(a, "false");
  b = std::string("not yet seen");
  EXPECT_EQ(b, "not yet seen");
  EXPECT_EQ(b, TrajLabel("not yet seen"));
  EXPECT_NE(a, b);
  // The default label is blank.
  EXPECT_EQ(TrajLabel(), "");
}

}  // namespace
