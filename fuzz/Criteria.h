// The criteria Find is given (FindFirst "K >= 10 And V < 0"), a small table
// of forms over K and V, and whether a row meets one: what the models find
// with.
#pragma once

#include <cstdint>
#include <string>

class Criterion {
 public:
  // keyByte: the form (its top 3 bits) and a key (its low 5 bits);
  // valueByte: a value (signed).
  Criterion(std::uint8_t keyByte, std::uint8_t valueByte);

  const std::string& Text() const { return text_; }
  bool Meets(std::int32_t key, std::int32_t value) const;

 private:
  int form_;
  std::int32_t key_;
  std::int32_t value_;
  std::string text_;
};
