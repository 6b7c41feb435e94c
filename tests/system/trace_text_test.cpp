// Trace lines made as text: every number reads as std::cout writes it,
// whether it was formatted before or not and whatever settings the stream
// has; a line built whole reaches its stream as its pieces written one by
// one would, whatever the stream's settings, also while another is built.
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trace_line.h"
#include "trace_text.h"

namespace {

std::string asCoutWrites(double v) {
  std::ostringstream s;
  s.copyfmt(std::cout);
  s << v;
  return s.str();
}

std::string appended(double v) {
  std::string text = "<";
  tirva_appendNumber(text, v);
  return text;
}

// Values a search writes, the extremes of a double, and enough others that
// the kept texts are replaced many times over; each is read twice, once
// formatted afresh and once as kept, in two orders.
TEST(TraceText, NumbersReadAsStdCoutWritesThem) {
  std::vector<double> values = {0.0, -0.0, 1.0, 0.5, 0.25, 1e-06, 2e-06, 0.002527, 0.0909091, 0.99, 0.999,
                                123456789.0, 1.0 / 3.0, -2.5e-300, 1e21,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max()};
  for (int i = 1; i <= 2000; ++i) values.push_back(static_cast<double>(i) * 0.001);
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < values.size(); ++k) {
      const double v = round == 0 ? values[k] : values[values.size() - 1 - k];
      ASSERT_EQ(appended(v), "<" + asCoutWrites(v)) << "value " << k;
      ASSERT_EQ(appended(v), "<" + asCoutWrites(v)) << "value " << k << ", kept";
    }
  }
}

// Other settings of std::cout are followed, and a value kept before them
// is not shown in its old form.
TEST(TraceText, NumbersFollowTheSettingsOfStdCout) {
  const double third = 1.0 / 3.0;
  EXPECT_EQ(appended(third), "<0.333333");
  const std::ios::fmtflags flags = std::cout.flags();
  const std::streamsize precision = std::cout.precision();
  const struct {
    std::ios::fmtflags flags;
    std::streamsize precision;
    const char* shown;
  } cases[] = {
      {flags, 10, "<0.3333333333"},
      {flags | std::ios::fixed, 3, "<0.333"},
      {flags | std::ios::scientific, 2, "<3.33e-01"},
      {flags | std::ios::showpos, 6, "<+0.333333"},
  };
  for (const auto& c : cases) {
    std::cout.flags(c.flags);
    std::cout.precision(c.precision);
    EXPECT_EQ(appended(third), c.shown);
    std::cout.flags(flags);
    std::cout.precision(precision);
  }
  EXPECT_EQ(appended(third), "<0.333333");
}

// The pieces of a trace line: texts, characters, integers of every width
// and sign, doubles (kept ones too).
void writePieces(std::ostream& out) {
  const std::string label = "curr_el label";
  out << "curr_at : " << label << ' ' << 0 << " " << -7 << " " << 42L << " " << static_cast<size_t>(3000000000u)
      << " " << static_cast<short>(-3) << " " << 1.0 / 3.0 << " " << 0.5 << " " << 1e21 << " "
      << std::numeric_limits<double>::infinity() << " " << -2.5e-300 << " " << 1.0 / 3.0 << "\n";
}

void buildPieces(TraceLine& line) {
  const std::string label = "curr_el label";
  line << "curr_at : " << label << ' ' << 0 << " " << -7 << " " << 42L << " " << static_cast<size_t>(3000000000u)
       << " " << static_cast<short>(-3) << " " << 1.0 / 3.0 << " " << 0.5 << " " << 1e21 << " "
       << std::numeric_limits<double>::infinity() << " " << -2.5e-300 << " " << 1.0 / 3.0 << "\n";
}

TEST(TraceLine, ReadsAsItsPiecesWrittenOneByOne) {
  const struct {
    std::ios::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
  } settings[] = {
      {std::ios::dec | std::ios::skipws, 6, 0},
      {std::ios::dec | std::ios::skipws, 10, 0},
      {std::ios::hex | std::ios::skipws, 6, 0},
      {std::ios::dec | std::ios::skipws | std::ios::fixed, 3, 0},
      {std::ios::dec | std::ios::skipws | std::ios::showpos, 6, 0},
      {std::ios::dec | std::ios::skipws, 6, 12},
  };
  for (const auto& s : settings) {
    std::ostringstream pieces, line;
    for (std::ostringstream* out : {&pieces, &line}) {
      out->flags(s.flags);
      out->precision(s.precision);
      out->width(s.width);
    }
    writePieces(pieces);
    writePieces(pieces);
    {
      TraceLine l(line);
      buildPieces(l);
    }
    {
      TraceLine l(line);
      buildPieces(l);
    }
    EXPECT_EQ(line.str(), pieces.str()) << "flags " << s.flags << ", precision " << s.precision;
  }
}

// A line built while another is (a piece whose value writes a line of its
// own) reaches its stream whole and first, more levels deep than the kept
// texts, and the outer line is kept whole.
std::string inner(std::ostream& out, int levels) {
  if (levels == 0) return "leaf";
  TraceLine(out) << "level " << levels << " " << inner(out, levels - 1) << "\n";
  return "after " + std::to_string(levels);
}

TEST(TraceLine, LinesBuiltWhileAnotherIs) {
  std::ostringstream out;
  TraceLine(out) << "outer " << inner(out, 6) << " " << 2.5 << "\n";
  EXPECT_EQ(out.str(),
            "level 1 leaf\nlevel 2 after 1\nlevel 3 after 2\nlevel 4 after 3\nlevel 5 after 4\nlevel 6 after 5\n"
            "outer after 6 2.5\n");
}

}  // namespace
