// Field values: held in a record buffer, read from SQLite, given to callers.
//
// A Value is what the engine stores for one field: Null, an integer (also
// Boolean 1/0, Currency scaled by 10,000), a real (Single, Double, Date as
// days since 1899-12-30), text in UTF-8 (Text, Memo, GUID "{...}") or bytes.
// ToValue converts a caller's VARIANT to a field's type with DAO's errors:
// 3421 when it cannot be converted, 3163 when text or bytes exceed the
// field's size. Null is accepted here; Required is checked at Update.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"
#include "platform/ole/Variant.h"

namespace engine {

struct Value {
  enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // Text: UTF-8; Blob: raw bytes

  bool IsNull() const { return kind == Kind::Null; }
  void SetNull() { kind = Kind::Null; }
};

// A borrowed view of a value; the text points into a Value or a statement's
// current row and lives as long as that.
struct ValueView {
  Value::Kind kind = Value::Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;
};

ValueView ViewOf(const Value& value);
// A copy of what view shows (its bytes copied) into *out.
inline void CopyValue(const ValueView& view, Value* out) {
  out->kind = view.kind;
  out->integer = view.integer;
  out->real = view.real;
  out->bytes.assign(view.bytes.data(), view.bytes.size());
}
ValueView ViewOfColumn(sqlite3_stmt* statement, int column);

// Converts the caller's VARIANT to the field's type into *out.
void ToValue(const VARIANT& in, const FieldDef& field, Value* out);
// Text (UTF-16) into a Text or Memo field: 3163 when it exceeds the size.
void PutText(std::u16string_view text, const FieldDef& field, Value* out);
// The field's DefaultValue as a value of its type (Null when it has none, it
// is an expression, or it cannot be read as the type).
Value DefaultValueOf(const FieldDef& field);
// Whether the field's DefaultValue is an expression to evaluate at each new
// row ("=Now()", or text that is no literal of the field's type: "Date()";
// session/DefaultValues.h).
bool IsDefaultExpression(const FieldDef& field);
// The VARIANT of the field's type for a value; *out must be empty.
void ToVariant(const ValueView& value, const FieldDef& field, VARIANT* out);
// Binds a value; its bytes must stay put until the statement is reset.
// Text and bytes longer than SQLite takes are refused here, as every bind
// that fails (CheckBind).
inline void BindValue(sqlite3_stmt* statement, int index, const Value& value) {
  int rc = SQLITE_OK;
  switch (value.kind) {
    case Value::Kind::Null: rc = sqlite3_bind_null(statement, index); break;
    case Value::Kind::Integer: rc = sqlite3_bind_int64(statement, index, value.integer); break;
    case Value::Kind::Real: rc = sqlite3_bind_double(statement, index, value.real); break;
    case Value::Kind::Text:
      rc = sqlite3_bind_text64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    case Value::Kind::Blob:
      rc = sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
      break;
  }
  CheckBind(statement, rc);
}

}  // namespace engine
