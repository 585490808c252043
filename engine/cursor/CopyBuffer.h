// CopyBuffer: the row that AddNew or Edit makes and Update writes.
//
// AddNew starts it with every field Null or its DefaultValue, Edit with the
// current row's values. A value put into it is converted to its field's
// type at once, with DAO's errors (FieldValue.h); the counter field takes
// none (3164). Check() is what Update checks first, in DAO's order: each
// field's Required (3314), then its zero length (3315), then the fields of
// required and primary indexes (3058); the checks are planned when the
// buffer is made, so a row costs only them. Every recordset type that
// writes keeps one; the buffer borrows the table's definition, which must
// outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/Errors.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "platform/ole/Bstr.h"

namespace engine {

class CopyBuffer {
 public:
  explicit CopyBuffer(const TableSchema& schema);

  // AddNew: every field Null or its DefaultValue.
  void StartNew();
  // Edit: the values of the row that row.Column(i) reads (a cursor's
  // current row: a table's, or a dynaset's base row).
  template <class Row>
  void StartEdit(Row& row) {
    for (std::size_t i = 0; i < values_.size(); ++i) CopyValue(row.Column(static_cast<int>(i)), &values_[i]);
  }
  // Field position's value as it stands.
  ValueView Get(int position) const { return ViewOf(values_[static_cast<std::size_t>(position)]); }
  const Value& At(int position) const { return values_[static_cast<std::size_t>(position)]; }
  // Sets field position from a caller's value.
  void Put(int position, const VARIANT& value) {
    const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
    if (position == counter_) Throw(kErrFieldNotUpdatable, field.name);
    Value& out = values_[static_cast<std::size_t>(position)];
    // The common case, text into a text field, goes straight in.
    if (value.vt == VT_BSTR && IsTextType(field.type)) {
      PutText(View(value.bstrVal), field, &out);
      return;
    }
    ToValue(value, field, &out);
  }
  // Throws the first check the row fails.
  void Check() const {
    for (const FieldCheck& check : checks_) {
      const Value& value = values_[static_cast<std::size_t>(check.position)];
      const bool fails = check.kind == FieldCheck::Kind::NotNull
                             ? value.IsNull()
                             : value.kind == Value::Kind::Text && value.bytes.empty();
      if (fails) Throw(check.error, check.name);
    }
  }
  // The row, for the writer.
  std::vector<Value>& Values() { return values_; }

 private:
  static std::u16string_view View(BSTR b) {
    return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view();
  }
  void PlanChecks();

  struct FieldCheck {
    enum class Kind : std::uint8_t { NotNull, NotEmpty };
    int position;
    Kind kind;
    unsigned error;
    std::string name;
  };

  const TableSchema& schema_;
  int counter_;
  std::vector<Value> values_;
  std::vector<Value> defaults_;
  bool hasDefaults_ = false;  // a field has a DefaultValue
  std::vector<FieldCheck> checks_;
};

}  // namespace engine
