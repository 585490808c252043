#include "direct/Str.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace rapalo {
namespace {

struct StrCase {
  double value;
  const char* text;
  friend void PrintTo(const StrCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StrTest : public testing::TestWithParam<StrCase> {};

TEST_P(StrTest, WritesTheNumber) { EXPECT_EQ(Str(GetParam().value), GetParam().text); }

// Written where the caller says (after a row's "Entry #"), as Str writes it.
TEST_P(StrTest, WritesTheNumberWhereAsked) {
  char16_t text[7 + kStrMaxLength + 1];
  std::fill(std::begin(text), std::end(text), u'#');
  const std::size_t length = WriteStr(GetParam().value, text + 7);
  const std::string expected = GetParam().text;
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::u16string(text + 7, text + 7 + length), std::u16string(expected.begin(), expected.end()));
  EXPECT_EQ(text[7 + length], u'#');  // nothing written beyond
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, StrTest,
    testing::Values(
        // sign position, whole numbers
        StrCase{0, " 0"}, StrCase{1, " 1"}, StrCase{459, " 459"}, StrCase{-459, "-459"}, StrCase{1000, " 1000"},
        StrCase{-0.0, " 0"},
        // fractions: '.' and no zero before the point
        StrCase{459.001, " 459.001"}, StrCase{-459.65, "-459.65"}, StrCase{2.44921875, " 2.44921875"},
        StrCase{0.25, " .25"}, StrCase{-0.25, "-.25"}, StrCase{0.12109375, " .12109375"},
        StrCase{45000.12109375, " 45000.12109375"},
        // at most 15 significant digits
        StrCase{0.1 + 0.2, " .3"}, StrCase{1.0 / 3, " .333333333333333"}, StrCase{2.0 / 3, " .666666666666667"},
        StrCase{123456789012345, " 123456789012345"}, StrCase{99999999999999.9, " 99999999999999.9"},
        // large magnitudes: 15 places before the point at most
        StrCase{1e14, " 100000000000000"}, StrCase{1e15, " 1E+15"}, StrCase{-1e15, "-1E+15"},
        StrCase{123456789012345678.0, " 1.23456789012346E+17"}, StrCase{std::numeric_limits<double>::max(), " 1.79769313486232E+308"},
        StrCase{-std::numeric_limits<double>::max(), "-1.79769313486232E+308"},
        StrCase{999999999999999.9, " 1E+15"},
        // whole numbers at the edges of their short way: the largest of 15
        // digits, a row count, and the whole numbers just beyond 15 digits
        StrCase{999999999999999.0, " 999999999999999"}, StrCase{-999999999999999.0, "-999999999999999"},
        StrCase{2147483647, " 2147483647"}, StrCase{-2147483648.0, "-2147483648"},
        StrCase{1e15 + 2, " 1E+15"}, StrCase{-1e15 - 6, "-1.00000000000001E+15"},
        StrCase{9007199254740993.0, " 9.00719925474099E+15"},
        // small magnitudes: 15 places after the point at most
        StrCase{1e-5, " .00001"}, StrCase{1e-15, " .000000000000001"}, StrCase{1.1e-15, " 1.1E-15"},
        StrCase{-1.1e-15, "-1.1E-15"}, StrCase{0.0390625, " .0390625"}, StrCase{4.94065645841247e-324, " 4.94065645841247E-324"}));

}  // namespace
}  // namespace rapalo
