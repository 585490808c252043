// The words of DAO SQL: names, [bracketed names], numbers, "text" and
// 'text', #dates# and punctuation. Keywords are names; the parser tells them
// apart, without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sql {

enum class TokenKind : std::uint8_t {
  Name,         // a word: a keyword, a function, a table or field
  BracketName,  // [a name with spaces]: never a keyword
  Number,
  Text,
  Date,
  Symbol,  // ( ) , ; . ! * + - / \ ^ & = <> < <= > >=
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // Name, BracketName, Text: the value; Number, Symbol: as written
  double date = 0;     // Date: days since 1899-12-30
  std::size_t position = 0;  // offset of its first character
  std::size_t end = 0;       // offset after its last character
  bool reserved = false;     // Name: a keyword, never a bare name (IsReservedWord)
};

// Whether a word is a keyword of the language, in any case.
bool IsReservedWord(std::string_view word);

// The statement's tokens, ending with one End. Throws DaoException 3075
// for text, a name or a date that does not end, a date that is not one, a
// character that is no part of the language (NUL among them).
std::vector<Token> Tokenize(std::string_view sql);

// Days since 1899-12-30 (fraction: the time of day) for the text between
// #...#: m/d/yyyy, yyyy-mm-dd, yyyy/mm/dd, each with an optional time
// h:nn[:ss] [AM|PM], or a time alone. False when it is not a date.
bool ParseDateLiteral(std::string_view text, double* days);

}  // namespace engine::sql
