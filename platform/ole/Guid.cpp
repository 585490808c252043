// GUIDs in their registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <cstdio>

#include "platform/ole/Types.h"

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads count hex digits at text[pos]; false when any is not a hex digit.
bool ReadHex(std::string_view text, std::size_t pos, std::size_t count, std::uint64_t* value) {
  std::uint64_t result = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int digit = HexDigitValue(text[pos + i]);
    if (digit < 0) return false;
    result = (result << 4) | static_cast<std::uint64_t>(digit);
  }
  *value = result;
  return true;
}

}  // namespace

bool GuidFromString(std::string_view text, GUID* out) {
  if (out == nullptr) return false;
  // Braces are optional: 38 characters must start with '{' and end with '}', 36 are read as they
  // are, and any other size fails.
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  // The fixed dash positions split the text into groups of 8, 4, 4, 4 and 12 hex digits, and the
  // size checks above keep ReadHex within the text.
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;

  std::uint64_t data1 = 0, data2 = 0, data3 = 0, clockSeq = 0, node = 0;
  if (!ReadHex(text, 0, 8, &data1) || !ReadHex(text, 9, 4, &data2) || !ReadHex(text, 14, 4, &data3) ||
      !ReadHex(text, 19, 4, &clockSeq) || !ReadHex(text, 24, 12, &node))
    return false;

  GUID guid{};
  guid.Data1 = static_cast<std::uint32_t>(data1);
  guid.Data2 = static_cast<std::uint16_t>(data2);
  guid.Data3 = static_cast<std::uint16_t>(data3);
  // The fourth group fills Data4[0] and Data4[1], high byte first; the last group's six bytes fill
  // Data4[2] to Data4[7], high byte first, so node 0x0A0B0C0D0E0F puts 0x0A in Data4[2].
  guid.Data4[0] = static_cast<std::uint8_t>(clockSeq >> 8);
  guid.Data4[1] = static_cast<std::uint8_t>(clockSeq);
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<std::uint8_t>(node >> (8 * (5 - i)));
  *out = guid;
  return true;
}

std::string GuidToString(const GUID& guid) {
  // 38 characters plus the terminator: the braced, upper-case form, which GuidFromString also
  // reads.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                unsigned{guid.Data2}, unsigned{guid.Data3}, unsigned{guid.Data4[0]}, unsigned{guid.Data4[1]},
                unsigned{guid.Data4[2]}, unsigned{guid.Data4[3]}, unsigned{guid.Data4[4]},
                unsigned{guid.Data4[5]}, unsigned{guid.Data4[6]}, unsigned{guid.Data4[7]});
  return text;
}
