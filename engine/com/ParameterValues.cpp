#include "engine/com/ParameterValues.h"

#include "engine/com/Arguments.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// The type a value of an undeclared parameter keeps: its own.
std::int16_t TypeOfVariant(const VARIANT& value) {
  switch (value.vt) {
    case VT_BOOL: return dao::dbBoolean;
    case VT_UI1: return dao::dbByte;
    case VT_I2: return dao::dbInteger;
    case VT_I4: return dao::dbLong;
    case VT_CY: return dao::dbCurrency;
    case VT_R4: return dao::dbSingle;
    case VT_R8:
    case VT_I8:
    case VT_DECIMAL: return dao::dbDouble;
    case VT_DATE: return dao::dbDate;
    case VT_ARRAY | VT_UI1: return dao::dbLongBinary;
    default: return dao::dbMemo;
  }
}

}  // namespace

void ParameterValues::Set(const std::string& name, std::int16_t type, const VARIANT& arg) {
  const VARIANT& value = Deref(arg);
  Entry entry;
  entry.name = name;
  entry.type = type ? type : TypeOfVariant(value);
  FieldDef field;
  field.name = name;
  field.type = entry.type;
  try {
    ToValue(value, field, &entry.value);
  } catch (const DaoException& failure) {
    if (failure.Number() != dao::errConversion && failure.Number() != dao::errNumericOverflow) throw;
    Throw(kErrParameterType, name);
  }
  for (auto& existing : entries_) {
    if (SameName(existing.name, name)) {
      existing = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

const ParameterValues::Entry* ParameterValues::Find(const std::string& name) const {
  for (const auto& entry : entries_)
    if (SameName(entry.name, name)) return &entry;
  return nullptr;
}

void ParameterValues::Get(const std::string& name, VARIANT* out) const {
  const Entry* entry = Find(name);
  if (!entry) return;
  FieldDef field;
  field.name = name;
  field.type = entry->type;
  ToVariant(ViewOf(entry->value), field, out);
}

std::vector<SqlArgument> ParameterValues::ArgumentsFor(const std::vector<SqlParameter>& parameters) const {
  std::vector<SqlArgument> arguments;
  for (const auto& parameter : parameters)
    if (const Entry* entry = Find(parameter.name)) arguments.push_back({parameter.name, entry->value});
  return arguments;
}

}  // namespace engine
