// DAO's Like: its wildcards, its character lists, and no regard to case.
#include <gtest/gtest.h>

#include "engine/sql/Functions.h"
#include "engine/storage/Errors.h"

namespace {

// One Like check: the text, the pattern, and whether LikeMatches must accept the pair.
struct LikeCase {
  const char* text;
  const char* pattern;
  bool matches;
};

TEST(Like, PatternsMeanWhatDaoMeans) {
  // The cases cover * and ?, # for one digit, ranges and [!...] negation, and brackets that make a
  // wildcard literal. They also cover case folding beyond ASCII (Ü against ü) and % and _, which
  // are plain characters here. The empty list [] matches nothing, while [!] matches any one
  // character.
  const LikeCase cases[] = {
      {"Smith", "S*", true},          {"smith", "S*", true},           {"Smith", "*th", true},
      {"Smith", "*x*", false},        {"", "*", true},                 {"", "?", false},
      {"abc", "a?c", true},           {"ac", "a?c", false},            {"a1c", "a#c", true},
      {"abc", "a#c", false},          {"b", "[a-c]", true},            {"B", "[a-c]", true},
      {"d", "[a-c]", false},          {"d", "[!a-c]", true},           {"b", "[!a-c]", false},
      {"*", "[*]", true},             {"x", "[*]", false},             {"a?", "a[?]", true},
      {"ab", "a[?]", false},          {"#1", "[#]#", true},            {"a-", "a[-]", true},
      {"ZÜRICH", "zü*", true},        {"Zürich", "?ürich", true},      {"aXbXc", "a*b*c", true},
      {"abcbd", "*b?", true},         {"abcbd", "a*b", false},         {"mississippi", "*sip*", true},
      {"100%", "100%", true},         {"a_b", "a_b", true},            {"axb", "a_b", false},
      {"it's", "it's", true},         {"x", "[]", false},              {"x", "[!]", true},
  };
  for (const LikeCase& c : cases) {
    // One test runs every case, so each failure is labelled with its own text and pattern.
    SCOPED_TRACE(std::string(c.text) + " Like " + c.pattern);
    EXPECT_EQ(engine::sql::LikeMatches(c.text, c.pattern), c.matches);
  }
}

TEST(Like, OpenBracketIsAnInvalidPattern) {
  // An unclosed list is thrown as a DaoException rather than returned as a non-match.
  EXPECT_THROW(engine::sql::LikeMatches("a", "[a"), engine::DaoException);
}

}  // namespace
