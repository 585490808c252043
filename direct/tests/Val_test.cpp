/*
 * Checks Val, which reads the number at the start of a text, against a table of texts and the
 * double each should give. Every case runs through ReadsTheLeadingNumber, which compares with
 * EXPECT_DOUBLE_EQ, and a separate test covers exponents too large for a double.
 */
#include "direct/Val.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace rapalo {
namespace {

struct ValCase {
  const char* text;
  double value;
  // Prints the text through a std::string so that a failing case shows its input quoted, with
  // control characters such as the carriage return written visibly.
  friend void PrintTo(const ValCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.text)); }
};

class ValTest : public testing::TestWithParam<ValCase> {};

TEST_P(ValTest, ReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(Val(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The hexadecimal cases expect "&HFFFF" to read as -1 while "&H7FFFFFFF" reads as 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValTest,
    testing::Values(ValCase{"0", 0}, ValCase{"2457", 2457}, ValCase{"2500abc", 2500}, ValCase{"1000.5", 1000.5},
                    ValCase{"", 0}, ValCase{"abc", 0}, ValCase{"A123", 0}, ValCase{"   ", 0},
                    // blanks, tabs and line feeds are skipped anywhere
                    ValCase{" 2 45 7", 2457}, ValCase{"24 and 57", 24}, ValCase{"12\t 3.4", 123.4},
                    ValCase{"12\n3", 123}, ValCase{"  34  56  78", 345678}, ValCase{"12  3.4  5.6", 123.45},
                    // a carriage return is not skipped: it ends the number
                    ValCase{"12\r3", 12},
                    // signs, points and exponents
                    ValCase{"-123.4e-2", -1.234}, ValCase{"+7", 7}, ValCase{"-", 0}, ValCase{".5", 0.5},
                    ValCase{"5.", 5}, ValCase{".", 0}, ValCase{"1.5D2", 150}, ValCase{"1E", 1},
                    ValCase{"2e+3x", 2000}, ValCase{"1,000", 1}, ValCase{"$5", 0},
                    // hexadecimal and octal
                    ValCase{"&HFFFF", -1}, ValCase{"&H3E8", 1000}, ValCase{"&H7FFFFFFF", 2147483647},
                    ValCase{"&O 10", 8}, ValCase{"&Q1", 0}, ValCase{"&", 0},
                    // beyond a double's range
                    ValCase{"1e-999", 0}));

// Compares with EXPECT_EQ against HUGE_VAL, so the result must be exactly that infinity with the
// sign of the text.
TEST(ValOverflow, TooLargeAnExponentReadsAsAnInfinityOfTheNumbersSign) {
  EXPECT_EQ(Val("1e999"), HUGE_VAL);
  EXPECT_EQ(Val("-1e999"), -HUGE_VAL);
}

}  // namespace
}  // namespace rapalo
