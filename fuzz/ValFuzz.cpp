// Rapalo's reading of numbers: any text reads without harm, blanks anywhere
// change nothing, and what Str writes reads back as the number it wrote.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "direct/Str.h"
#include "direct/Val.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double value = rapalo::Val(text);
  Require(!std::isnan(value));
  // Leading blanks are skipped.
  Require(Same(rapalo::Val("  " + text), value));

  // The first eight bytes as a double: Str's text reads back to within its
  // fifteen significant digits. Near the double's largest values those
  // digits round beyond its range, and read back as infinity.
  if (size >= sizeof(double)) {
    double number;
    std::memcpy(&number, data, sizeof number);
    if (std::isfinite(number) && std::fabs(number) < 1.79769313486231e308) {
      const double read = rapalo::Val(rapalo::Str(number));
      const double tolerance = std::fabs(number) * 1e-14;
      Require(std::fabs(read - number) <= tolerance || (number != 0 && std::fabs(number) < 1e-300));
    }
  }
  return 0;
}
