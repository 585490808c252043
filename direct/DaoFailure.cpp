/*
 * Builds the RunError for a failed HRESULT. A DAO error takes its description from the last entry
 * of the engine's Errors collection when that entry has the same number, and falls back to a
 * generic text otherwise. Any other HRESULT is reported in decimal and eight hex digits, with a
 * specific text for a few known creation failures.
 */
#include "direct/DaoFailure.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/dao/DaoErrors.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"

namespace rapalo {
namespace {

// What the engine's Errors collection says about DAO error `number`: the
// description of its last entry (the DAO-level one), when that entry carries
// this number. Nothing when the collection cannot tell.
std::optional<std::string> DescriptionFromErrors(dao::DBEngine& engine, unsigned number) {
  ComPtr<dao::Errors> errors;
  SHORT count = 0;
  // The conditions short-circuit in order, so errors is known to be non-null before get_Count, and
  // an empty collection gives nothing.
  if (FAILED(engine.get_Errors(errors.Out())) || !errors || FAILED(errors->get_Count(&count)) || count < 1)
    return std::nullopt;
  ComPtr<dao::Error> last;
  // Entries are indexed from zero with a VT_I2 variant, so three entries give position 2.
  const auto position = OwnedVariant::I2(static_cast<SHORT>(count - 1));
  if (FAILED(errors->get_Item(position.get(), last.Out())) || !last) return std::nullopt;
  LONG lastNumber = 0;
  // A different number means the last entry describes some other error, so its text is not used.
  if (FAILED(last->get_Number(&lastNumber)) || lastNumber != static_cast<LONG>(number)) return std::nullopt;
  OwnedBstr description;
  if (FAILED(last->get_Description(description.Out()))) return std::nullopt;
  std::string text = description.Text();
  // An empty description counts as none, letting the caller fall back to the generic text.
  if (text.empty()) return std::nullopt;
  return text;
}

std::string SystemDescription(HRESULT hr) {
  if (hr == REGDB_E_CLASSNOTREG) return "Automation error: class not registered (is DAO's engine registered?)";
  if (hr == CO_E_DLLNOTFOUND) return "Automation error: the engine's library could not be loaded";
  if (hr == CO_E_ERRORINDLL) return "Automation error: the engine's library is not an in-process server";
  if (hr == E_OUTOFMEMORY) return "Out of memory";
  return "Automation error";
}

}  // namespace

RunError DescribeDaoFailure(HRESULT hr, dao::DBEngine* engine) {
  const unsigned number = dao::DaoErrorNumber(hr);
  if (number != 0) {
    std::optional<std::string> description;
    if (engine != nullptr) description = DescriptionFromErrors(*engine, number);
    return RunError(std::to_string(number), description.value_or("Application-defined or object-defined error"));
  }
  std::array<char, 16> hex{};
  // %08X of the unsigned value, next to the signed decimal: E_OUTOFMEMORY gives "-2147024882
  // (8007000E)".
  std::snprintf(hex.data(), hex.size(), "%08X", static_cast<unsigned>(hr));
  return RunError(std::to_string(hr) + " (" + hex.data() + ")", SystemDescription(hr));
}

}  // namespace rapalo
