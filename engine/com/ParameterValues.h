// The values a query definition's parameters were given (Parameter.Value),
// kept on the QueryDef object, never in the file, and given to the
// database's SQL calls as arguments by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/com/SqlCalls.h"
#include "engine/storage/FieldValue.h"
#include "platform/ole/Variant.h"

namespace engine {

class ParameterValues {
 public:
  // Takes value for the parameter name of type (dao::dbText ...; 0 for one
  // the statement does not declare, which takes any value as it is). 3060
  // when the value cannot be one of the type; a value too long for it keeps
  // its own error (3163).
  void Set(const std::string& name, std::int16_t type, const VARIANT& value);
  // The value given to name, as a VARIANT of its type (VT_EMPTY when none);
  // *out must be empty.
  void Get(const std::string& name, VARIANT* out) const;
  // The arguments for the statement's parameters that have a value.
  std::vector<SqlArgument> ArgumentsFor(const std::vector<SqlParameter>& parameters) const;
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::string name;
    std::int16_t type = 0;  // the type the value was converted to
    Value value;
  };
  const Entry* Find(const std::string& name) const;

  std::vector<Entry> entries_;
};

}  // namespace engine
