// The refusals of the reserved names by place, called directly: words of
// each fixed list (the C++ keywords, the start-up code's names, the class
// code's names, the libraries of the link) refused with their reason, the
// shortest and longest of each and words of one length side by side, since
// the lists are searched by length and then by text; and near misses of
// those words (another case, a letter more or less, a neighbour in the
// search order) accepted in the same place.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reserved_names.h"

// A namespace of its own: the test program compiles several sources as
// one unit.
namespace reserved_names_cases {

const std::string kKeyword = "C++ keyword";
const std::string kStartup = "name the generated start-up code uses";
const std::string kClassText = "name the generated class code uses";
const std::string kDeclared = "name the runtime's headers declare";

std::string library(const std::string& appli) {
  return "its library lib" + appli + ".a would stand in for a library the link needs";
}

enum Place { kType, kInstance, kMember, kGenerated, kApplication };

std::string refusal(Place place, const std::string& name) {
  switch (place) {
    case kType: return typeNameRefusal(name);
    case kInstance: return instanceNameRefusal(name, {"tank"}, "plant");
    case kMember: return memberNameRefusal(name, "tank");
    case kGenerated: return generatedNameRefusal(name);
    case kApplication: return applicationNameRefusal(name);
  }
  return "no such place";
}

const char* placeName(Place place) {
  static const char* const names[] = {"type", "instance", "member", "generated member", "application"};
  return names[place];
}

struct Case {
  Place place;
  std::string name;
  std::string why;  // empty: accepted
};

TEST(ReservedNames, EachListRefusesItsWordsAndAcceptsTheirNearMisses) {
  const std::vector<Case> table = {
      // C++ keywords, in every place that takes a name: the shortest (do,
      // if, or), words of three letters, the longest (reinterpret_cast).
      {kType, "do", kKeyword},
      {kType, "switch", kKeyword},
      {kInstance, "if", kKeyword},
      {kInstance, "reinterpret_cast", kKeyword},
      {kMember, "or", kKeyword},
      {kMember, "and", kKeyword},
      {kMember, "asm", kKeyword},
      {kMember, "xor", kKeyword},
      {kMember, "int", kKeyword},
      {kMember, "try", kKeyword},
      {kMember, "alignas", kKeyword},
      {kMember, "xor_eq", kKeyword},
      {kMember, "co_yield", kKeyword},
      {kGenerated, "thread_local", kKeyword},
      {kGenerated, "static_assert", kKeyword},
      {kGenerated, "char8_t", kKeyword},
      {kType, "Switch", ""},
      {kType, "switc", ""},
      {kType, "switchs", ""},
      {kInstance, "dO", ""},
      {kInstance, "reinterpret_casts", ""},
      {kMember, "ant", ""},
      {kMember, "xos", ""},
      {kMember, "o", ""},
      {kMember, "alignat", ""},
      {kGenerated, "thread_locals", ""},
      {kGenerated, "char9_t", ""},
      // The start-up code's names, for an instance: the shortest (aC, aG,
      // cG, gV), the longest (createLeafListvesk), and their neighbours.
      {kInstance, "aC", kStartup},
      {kInstance, "gV", kStartup},
      {kInstance, "dico", kStartup},
      {kInstance, "vals", kStartup},
      {kInstance, "mesmisb", kStartup},
      {kInstance, "untemporal", kStartup},
      {kInstance, "createLeafListvesk", kStartup},
      {kInstance, "resetVarHisto", kStartup},
      {kInstance, "cl12", kStartup},
      {kInstance, "init_cl_tank", kStartup},
      {kInstance, "tirva_app", kStartup},
      {kType, "Scheduler", kStartup},
      {kInstance, "aB", ""},
      {kInstance, "gW", ""},
      {kInstance, "Dico", ""},
      {kInstance, "dic", ""},
      {kInstance, "valse", ""},
      {kInstance, "createLeafListVesk", ""},
      {kInstance, "cl", ""},
      {kInstance, "cl1x", ""},
      // The class code's names, for a member and for a generated member:
      // the shortest (na, in), the longest (resetVarAlarms, setObjRangeVal).
      {kMember, "na", kClassText},
      {kMember, "in", kClassText},
      {kMember, "out", kClassText},
      {kMember, "set", kClassText},
      {kMember, "std", kClassText},
      {kMember, "cmpin", kClassText},
      {kMember, "realloc", kClassText},
      {kMember, "setObjRangeVal", kClassText},
      {kGenerated, "resetVarAlarms", kClassText},
      {kGenerated, "gVarType", kClassText},
      {kType, "boolVal", kDeclared},
      {kMember, "nb", ""},
      {kMember, "im", ""},
      {kMember, "outs", ""},
      {kMember, "sets", ""},
      {kMember, "cmpi", ""},
      {kMember, "Realloc", ""},
      {kGenerated, "resetVarAlarm", ""},
      {kGenerated, "gVarTypes", ""},
      // The libraries an application's link names: the shortest (c, m),
      // two letters (dl, rt), the longest (tirvabehrt, tirvasysrt).
      {kApplication, "c", library("c")},
      {kApplication, "m", library("m")},
      {kApplication, "dl", library("dl")},
      {kApplication, "rt", library("rt")},
      {kApplication, "gcc_s", library("gcc_s")},
      {kApplication, "stdc++", library("stdc++")},
      {kApplication, "readline", library("readline")},
      {kApplication, "tirvabehrt", library("tirvabehrt")},
      {kApplication, "tirvasysrt", library("tirvasysrt")},
      {kApplication, "ubsan", library("ubsan")},
      {kApplication, "b", ""},
      {kApplication, "n", ""},
      {kApplication, "dm", ""},
      {kApplication, "gcc_t", ""},
      {kApplication, "readlines", ""},
      {kApplication, "tirvabehr", ""},
      {kApplication, "Ubsan", ""},
      {kApplication, "plant", ""},
  };
  for (const Case& c : table)
    EXPECT_EQ(refusal(c.place, c.name), c.why) << placeName(c.place) << " " << c.name;
}

}  // namespace reserved_names_cases
