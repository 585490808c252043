/*
 * Holds parameter values by case-insensitive name. Set converts a VARIANT into a stored Value
 * through a throwaway FieldDef of the target type and replaces an earlier value of that name. Get
 * converts it back, and ArgumentsFor picks the values for a statement's parameters.
 */
#include "engine/com/ParameterValues.h"

#include "engine/com/Arguments.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

void ParameterValues::Set(const std::string& name, std::int16_t type, const VARIANT& arg) {
  const VARIANT& value = Deref(arg);
  Entry entry;
  entry.name = name;
  // Undeclared: the value's own type.
  entry.type = type ? type : DaoTypeOfVariant(value.vt, dao::dbMemo);
  FieldDef field;
  field.name = name;
  field.type = entry.type;
  try {
    ToValue(value, field, &entry.value);
  } catch (const DaoException& failure) {
    // Only conversion and overflow failures become the parameter-type error naming the parameter;
    // any other, such as a value too long, passes through as it is.
    if (failure.Number() != dao::errConversion && failure.Number() != dao::errNumericOverflow) throw;
    Throw(kErrParameterType, name);
  }
  // A repeated name replaces the earlier entry in its place.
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
  // No value given: out is left as it came.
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
