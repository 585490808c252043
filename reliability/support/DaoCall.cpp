/*
 * Turns a failed HRESULT into a DaoCallError whose message names the call, gives the code in hex
 * and, when an engine is given, adds the first entry of the engine's Errors collection.
 */
#include "reliability/support/DaoCall.h"

#include <cstdio>

#include "platform/dao/DaoErrors.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"

namespace reliability {

unsigned DaoCallError::Number() const { return dao::DaoErrorNumber(hr_); }

void Check(HRESULT hr, std::string_view what, dao::DBEngine* engine) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string message = std::string(what) + " failed with " + code;
  if (engine != nullptr) {
    const std::string text = LastErrorText(*engine);
    if (!text.empty()) message += ": " + text;
  }
  throw DaoCallError(hr, message);
}

std::string LastErrorText(dao::DBEngine& engine) {
  ComPtr<dao::Errors> errors;
  // Each failed step gives an empty text, so the message keeps just the name and the code.
  if (FAILED(engine.get_Errors(errors.Out())) || !errors) return {};
  SHORT count = 0;
  if (FAILED(errors->get_Count(&count)) || count == 0) return {};
  ComPtr<dao::Error> error;
  if (FAILED(errors->get_Item(OwnedVariant::I4(0).get(), error.Out())) || !error) return {};
  OwnedBstr description;
  LONG number = 0;
  // These two results are not checked: on failure the number stays 0 and the description stays
  // empty.
  error->get_Number(&number);
  error->get_Description(description.Out());
  return description.Text() + " (" + std::to_string(number) + ")";
}

}  // namespace reliability
