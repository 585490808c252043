/*
 * Builds the text of a Find criterion from two fuzzer bytes and decides, with the same form,
 * whether a row meets it.
 */
#include "Criteria.h"

namespace {

// %K and %V stand for the criterion's key and value.
constexpr const char* kForms[] = {
    "K = %K",                 "K >= %K",          "V = %V",
    "V < %V",                 "K >= %K And V < %V", "K < %K Or V = %V",
    "Not (K > %K) And V >= %V", "K <> %K And V <> %V",
};

}  // namespace

// With keyByte 138 and valueByte 251, form_ is 138 >> 5 = 4, key_ is 138 % 32 = 10 and value_ is
// -5, so text_ reads "K >= 10 And V < -5".
Criterion::Criterion(std::uint8_t keyByte, std::uint8_t valueByte)
    : form_(keyByte >> 5), key_(keyByte % 32), value_(static_cast<std::int8_t>(valueByte)) {
  for (const char* at = kForms[form_]; *at; ++at) {
    if (at[0] == '%' && (at[1] == 'K' || at[1] == 'V')) {
      // The pre-increment moves onto the letter, so the loop's own ++at steps past it and the
      // letter is not copied.
      text_ += std::to_string(*++at == 'K' ? key_ : value_);
    } else {
      text_ += *at;
    }
  }
}

bool Criterion::Meets(std::int32_t key, std::int32_t value) const {
  switch (form_) {
    case 0: return key == key_;
    case 1: return key >= key_;
    case 2: return value == value_;
    case 3: return value < value_;
    case 4: return key >= key_ && value < value_;
    case 5: return key < key_ || value == value_;
    case 6: return !(key > key_) && value >= value_;
    // A byte shifted right by 5 gives only 0 to 7, so the default is form 7.
    default: return key != key_ && value != value_;
  }
}
