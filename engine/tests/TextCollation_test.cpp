// The order of text: the ASCII ranks give ICU's answer, for tricky and for
// random ASCII texts and where ASCII meets other characters, both ways round.
#include <gtest/gtest.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <cctype>
#include <memory>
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

// What makes the ASCII ranks ICU's answer, checked in the ICU the build
// links: in its root rules each ASCII character is one collation element,
// and no contraction or context begins with two ASCII characters.
TEST(TextCollation, IcusRootRulesLetEachAsciiCharacterStandAlone) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open("", &status), &ucol_close);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const std::unique_ptr<UCollationElements, decltype(&ucol_closeElements)> elements(
      ucol_openElements(collator.get(), nullptr, 0, &status), &ucol_closeElements);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  for (int c = 0; c < 128; ++c) {
    const UChar character = static_cast<UChar>(c);
    ucol_setText(elements.get(), &character, 1, &status);
    int count = 0;
    while (ucol_next(elements.get(), &status) != UCOL_NULLORDER && U_SUCCESS(status)) ++count;
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(count, 1) << "character " << c;
  }
  const std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), &uset_close);
  ucol_getContractionsAndExpansions(collator.get(), contractions.get(), nullptr, true, &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  int startingWithAscii = 0;
  for (std::int32_t item = 0, items = uset_getItemCount(contractions.get()); item < items; ++item) {
    UChar32 start = 0, end = 0;
    UChar text[64] = {};
    UErrorCode itemStatus = U_ZERO_ERROR;
    const std::int32_t length = uset_getItem(contractions.get(), item, &start, &end, text, 64, &itemStatus);
    ASSERT_TRUE(U_SUCCESS(itemStatus)) << u_errorName(itemStatus);
    if (length < 2 || text[0] >= 0x80) continue;
    ++startingWithAscii;
    EXPECT_GE(text[1], 0x80) << "ICU joins characters " << int{text[0]} << " and " << int{text[1]};
  }
  EXPECT_GT(startingWithAscii, 0);  // 'L' and 'l' with middle dots: the set was read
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
      // Eight bytes and more: compared a word at a time first.
      "abcdefgh", "ABCDEFGH", "abcdefgh[", "ABCDEFGH{", "ABCDEFGH@", "abcdefgh`", "abcdefghij", "ABCDEFGHIJ",
      "abcdefghIj", "abcdefgHij", "abcdefg hij", "abcdefgh\x01ij", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOPr",
      "ZZZZZZZZ", "zzzzzzzz", "[[[[[[[[", "{{{{{{{{", "@@@@@@@@", "````````", "Entry # 1234", "ENTRY # 1235",
  });
}

TEST(TextCollation, AsciiRanksAgreeWithIcuOnRandomTexts) {
  std::mt19937 random(20240615);
  std::uniform_int_distribution<int> length(0, 20);
  // Mostly letters, digits and punctuation, some controls.
  std::uniform_int_distribution<int> byte(0, 127);
  const char common[] = "aAbBeEzZ09 -_.,'\t@[`{";
  std::uniform_int_distribution<int> pick(0, sizeof common - 2);
  std::vector<std::string> texts;
  for (int i = 0; i < 150; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text += (random() % 3 == 0) ? static_cast<char>(byte(random)) : common[pick(random)];
    texts.push_back(text);
    // Its letters' case flipped, and one byte changed, for texts that differ
    // late.
    std::string flipped = text;
    for (char& c : flipped)
      if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
    texts.push_back(flipped);
    if (!text.empty()) text[random() % text.size()] = static_cast<char>(byte(random));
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
