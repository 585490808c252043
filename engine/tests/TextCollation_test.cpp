// The order of text: the ASCII ranks give ICU's answer, for tricky and for
// random ASCII texts and where ASCII meets other characters, both ways round.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/storage/Collation.h"

namespace {

using engine::TextCollation;

int Sign(int value) { return (value > 0) - (value < 0); }

// Every pair of texts, both ways round: the collation agrees with ICU, and
// swapping the texts turns the answer.
void ExpectAgreesWithIcu(const std::vector<std::string>& texts) {
  const TextCollation& collation = TextCollation::Get();
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      const int fast = Sign(collation.Compare(a, b));
      EXPECT_EQ(fast, Sign(collation.CompareWithIcu(a, b))) << '"' << a << "\" vs \"" << b << '"';
      EXPECT_EQ(fast, -Sign(collation.Compare(b, a))) << '"' << a << "\" vs \"" << b << '"';
    }
  }
}

TEST(TextCollation, UsesTheAsciiRanksForIcusRootRules) {
  // Off, every compare would go to ICU: right, but slower than today.
  EXPECT_TRUE(TextCollation::Get().HasAsciiPath());
}

TEST(TextCollation, AsciiRanksAgreeWithIcuOnTrickyTexts) {
  ExpectAgreesWithIcu({
      "", " ", "  ", "a", "A", "b", "B", "z", "Z", "ab", "aB", "Ab", "AB", "abc", "abC", "abcd", "abd",
      "a b", "a-b", "a_b", "a.b", "a,b", "a'b", "a\"b", "ab-", "-ab", "_ab", "ab ", " ab",
      "0", "1", "9", "10", "01", "1a", "a1", "a10", "a9", "A9",
      "!", "?", "@", "#", "$", "%", "&", "*", "+", "/", "\\", ":", ";", "<", "=", ">", "[", "]", "^", "`", "{",
      "|", "}", "~", "(", ")",
      "\t", "\n", "\v", "\f", "\r", "a\tb", "a\nb",
      std::string(1, '\0'), std::string("a\0b", 3), "\x01", "\x1f", "\x7f", "a\x01" "b", "ab\x7f", "\x08" "a",
      "l", "L", "ll", "lL", "m", "Entry # 1", "entry # 1", "ENTRY # 10", "Entry # 2",
  });
}

TEST(TextCollation, AsciiRanksAgreeWithIcuOnRandomTexts) {
  std::mt19937 random(20240615);
  std::uniform_int_distribution<int> length(0, 8);
  // Mostly letters, digits and punctuation, some controls.
  std::uniform_int_distribution<int> byte(0, 127);
  const char common[] = "aAbBeEzZ09 -_.,'\t";
  std::uniform_int_distribution<int> pick(0, sizeof common - 2);
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text += (random() % 3 == 0) ? static_cast<char>(byte(random)) : common[pick(random)];
    texts.push_back(text);
  }
  ExpectAgreesWithIcu(texts);
}

TEST(TextCollation, AsciiAndOtherCharactersOrderAsOne) {
  ExpectAgreesWithIcu({
      "e", "E", "ete", "Eve", "été", "ÉTÉ", "e\u0301te", "f", "b", "Zürich", "ZÜRICH", "Zurich", "zurich", "Zürichsee",
      "zz", "zoo", "Äpfel", "apfel", "apple", "ß", "ss", "Æ", "ae", "AE",
      // 'l' joins a following middle dot in ICU's rules.
      "l\u00b7", "L\u00b7a", "l\u0387", "la", "lb", "l", "m", "al\u00b7", "alb",
      "a\u0301", "\u00e1", "a\u00a0b", "a b", "\u0430", "\u4e2d", "\xff\xfe", "a\xff",
  });
}

TEST(TextCollation, IgnoresCaseAndAccentsButNotLetters) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Zürich", "ZÜRICH", 0}, {"Zürich", "zurich", 0}, {"été", "ETE", 0},   {"Straße", "STRASSE", 0},
      {"b", "été", -1},        {"été", "Eve", -1},      {"Eve", "f", -1},    {"a\x01" "b", "ab", 0},
      {"a b", "ab", -1},       {"9", "a", -1},          {"Zürich", "Zürichsee", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sign(TextCollation::Get().Compare(c.a, c.b)), c.order) << c.a << " vs " << c.b;
}

}  // namespace
