/*
 * Tests two steps of reading a callgrind profile. ParseCallgrindParts splits the text into
 * ProfileParts, each holding a trigger and a total instruction count. SplitStages then maps the
 * client-request marks, in stage order, onto per-stage counts and a whole-run count. Profile
 * builds a synthetic profile from trigger and total pairs. Each refusal is checked by finding a
 * reason in the message of the thrown runtime_error.
 */
#include "speedtest/CallgrindProfile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace speedtest {
namespace {

// A profile as callgrind writes it with --combine-dumps=yes, one part per
// trigger with the totals given.
std::string Profile(const std::vector<std::pair<std::string, std::string>>& Parts) {
  // The header lines come before any "part:" line, and the parser has to pass over them.
  std::string Text = "version: 1\ncreator: callgrind-3.19.0\ncmd:  ./speedtest_bestc --records 1000\n";
  int Number = 0;
  for (const auto& [Trigger, Total] : Parts) {
    // Number counts from 1, the same numbering that the error messages use for parts.
    Text += "part: " + std::to_string(++Number) + "\n\ndesc: I1 cache: \ndesc: Timerange: Basic block 0 - 9\n";
    Text += "desc: Trigger: " + Trigger + "\n\npositions: line\nevents: Ir\nsummary: " + Total + "\n\n";
    // The "15 <Total>" cost line must not be read as the total, and the totals line ends in
    // "\r\n", so the carriage return must not spoil the number.
    Text += "ob=(1) /usr/lib/libsqlite3.so\nfn=(2) sqlite3_step\n15 " + Total + "\n\ntotals: " + Total + "\r\n";
  }
  return Text;
}

// Five marks, one ending each stage in order, then the dump at program termination. The small
// "total" part and the termination part test how SplitStages adds parts up.
const std::vector<std::pair<std::string, std::string>> Marked{
    {"Client Request: define", "1000"},   {"Client Request: fill", "5000"},
    {"Client Request: forward", "300"},   {"Client Request: backward", "200"},
    {"Client Request: total", "7"},       {"Program termination", "90"}};

TEST(ParseCallgrindParts, ReadsEachPartsTriggerAndTotal) {
  // The parts come back in file order, so index 1 is the fill mark's part.
  const std::vector<ProfilePart> Parts = ParseCallgrindParts(Profile(Marked));
  ASSERT_EQ(Parts.size(), 6u);
  EXPECT_EQ(Parts[1].Trigger, "Client Request: fill");
  EXPECT_EQ(Parts[1].Instructions, 5000u);
  EXPECT_EQ(Parts[5].Trigger, "Program termination");
  EXPECT_EQ(Parts[5].Instructions, 90u);
  // A profile of one dump has no "part:" line.
  const std::vector<ProfilePart> One = ParseCallgrindParts("events: Ir\ndesc: Trigger: Program termination\ntotals: 12\n");
  ASSERT_EQ(One.size(), 1u);
  EXPECT_EQ(One[0].Instructions, 12u);
}

// An empty text and non-profile text both give "no part". A total with trailing characters ("5x")
// is refused as well as a word.
TEST(ParseCallgrindParts, RefusesWhatIsNoProfileWithTheReason) {
  const struct {
    std::string Text;
    std::string Says;
  } Cases[]{{"", "no part"},
            {"<html>not a profile</html>\n", "no part"},
            {"part: 1\ndesc: Trigger: Program termination\n", "part 1 of the profile has no total"},
            {"part: 1\ntotals: 5\n", "part 1 of the profile names no trigger"},
            {"part: 1\ndesc: Trigger: x\ntotals: many\n", "no whole number of instructions"},
            {"part: 1\ndesc: Trigger: x\ntotals: 5x\n", "no whole number of instructions"}};
  for (const auto& Case : Cases) {
    try {
      ParseCallgrindParts(Case.Text);
      ADD_FAILURE() << "accepted: " << Case.Text;
    } catch (const std::runtime_error& Error) {
      // The test matches a substring, so messages may carry more around the reason. The reason
      // must include the part number.
      EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
    }
  }
}

TEST(SplitStages, GivesEachStageItsOwnPartAndTheTotalFromTheStart) {
  const StageInstructions Split = SplitStages(ParseCallgrindParts(Profile(Marked)));
  // Define, fill, forward and backward take their parts as they are. The total stage is the sum of
  // the first five parts: 1000+5000+300+200+7 = 6507.
  EXPECT_EQ(Split.Stages, (std::array<std::uint64_t, StageCount>{1000, 5000, 300, 200, 6507}));
  // The whole run adds the termination part: 6507 + 90 = 6597.
  EXPECT_EQ(Split.WholeRun, 6597u);
}

TEST(SplitStages, RefusesMarksOutOfOrderMissingOrExtra) {
  auto Swapped = Marked;
  // Swapping parts 3 and 4 puts the backward mark where the forward stage's end is expected, and
  // the message names part 3.
  std::swap(Swapped[2], Swapped[3]);
  auto Unmarked = Marked;
  // Erasing the first five leaves only the termination part, reported as part 1.
  Unmarked.erase(Unmarked.begin(), Unmarked.begin() + 5);
  auto Extra = Marked;
  // An extra "total" mark before termination makes seven parts, refused by the count alone.
  Extra.insert(Extra.begin() + 5, {"Client Request: total", "1"});
  const struct {
    std::vector<std::pair<std::string, std::string>> Parts;
    std::string Says;
  } Cases[]{{Swapped, "part 3 of the profile is \"Client Request: backward\" where the end of the forward stage"},
            {Unmarked, "part 1 of the profile is \"Program termination\" where the end of the define stage"},
            {Extra, "the profile has 7 parts"}};
  for (const auto& Case : Cases) {
    try {
      SplitStages(ParseCallgrindParts(Profile(Case.Parts)));
      ADD_FAILURE() << "accepted: " << Case.Says;
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
    }
  }
}

}  // namespace
}  // namespace speedtest
