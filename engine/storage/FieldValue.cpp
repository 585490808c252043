/*
 * Converts values by the DAO type of a FieldDef: from COM VARIANTs to the engine's Value stored in
 * SQLite, and back. ToValue dispatches on field.type. Text types go through ToText to PutText,
 * binary types go to ToBytes, and other types pass through VariantChangeType into the single Value
 * kind that type stores. ViewOf and ViewOfColumn give ValueViews over a Value or a result column
 * without copying bytes, and ToVariant turns such a view back into a VARIANT. DefaultValueOf and
 * IsDefaultExpression also read a field's default through ToValue.
 */
#include "engine/storage/FieldValue.h"

#include <cstring>
#include <new>

#include "engine/storage/Errors.h"
#include "engine/storage/OleValues.h"
#include "platform/dao/DaoConstants.h"
#include "platform/ole/AsciiText.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"

namespace engine {
namespace {

void Convert(const VARIANT& in, VARTYPE vt, OwnedVariant& holder) {
  // VariantChangeType is called with no flags; any failure, overflow included, becomes a
  // conversion error with no field name.
  if (FAILED(VariantChangeType(holder.Out(), &in, 0, vt))) Throw(dao::errConversion);
}

[[gnu::noinline, gnu::cold]] void AssignFullUtf8(std::u16string_view text, std::string& out) { out = Utf16ToUtf8(text); }

// UTF-8 of text into out, reusing its storage; ASCII, the common case, is
// narrowed directly, and the rest converted out of line.
void AssignUtf8(std::u16string_view text, std::string& out) {
  // Sized at one byte per UTF-16 unit, which is exact when Narrow succeeds; on non-ASCII text,
  // AssignFullUtf8 replaces the whole string.
  out.resize(text.size());
  if (!ole_ascii::Narrow(text.data(), text.size(), out.data())) [[unlikely]]
    AssignFullUtf8(text, out);
}

void ToText(const VARIANT& in, const FieldDef& field, Value* out) {
  // Any other type is first made a BSTR and then comes back once through the BSTR branch; holder
  // frees it on return.
  if (in.vt != VT_BSTR) {
    OwnedVariant holder;
    Convert(in, VT_BSTR, holder);
    ToText(holder.get(), field, out);
    return;
  }
  PutText(BstrView(in.bstrVal), field, out);
}

void ToBytes(const VARIANT& in, const FieldDef& field, Value* out) {
  // A byte array is copied as it is, and a BSTR is stored as its UTF-8 bytes. dbBinary has a size
  // limit; dbLongBinary has none.
  if (in.vt == (VT_ARRAY | VT_UI1) && in.parray) {
    const ByteArrayView array(in.parray, field.name);
    if (field.type == dao::dbBinary && array.Bytes().size() > static_cast<std::size_t>(EffectiveSize(field)))
      Throw(dao::errFieldTooSmall, field.name);
    out->bytes.assign(array.Bytes());
    out->kind = Value::Kind::Blob;
    return;
  }
  if (in.vt == VT_BSTR) {
    out->bytes = Utf8FromBstr(in.bstrVal);
    if (field.type == dao::dbBinary && out->bytes.size() > static_cast<std::size_t>(EffectiveSize(field)))
      Throw(dao::errFieldTooSmall, field.name);
    out->kind = Value::Kind::Blob;
    return;
  }
  Throw(dao::errConversion, field.name);
}

}  // namespace

void PutText(std::u16string_view text, const FieldDef& field, Value* out) {
  // The limit counts UTF-16 units before conversion: with a size of 10, eleven ASCII characters
  // are refused, while ten accented ones pass even though they take 20 bytes. Only dbText is
  // limited.
  if (field.type == dao::dbText && text.size() > static_cast<std::size_t>(EffectiveSize(field)))
    Throw(dao::errFieldTooSmall, field.name);
  out->kind = Value::Kind::Text;
  AssignUtf8(text, out->bytes);
}

// The view's bytes point into value.bytes and stay valid only while that Value lives unchanged.
ValueView ViewOf(const Value& value) { return {value.kind, value.integer, value.real, value.bytes}; }

ValueView ViewOfColumn(sqlite3_stmt* statement, int column) {
  // One lookup of the column, then the value's own accessors: SQLite's
  // column functions each look the column up again. (The column's value is
  // "unprotected": fine on a connection one thread uses at a time, as the
  // engine's are.)
  sqlite3_value* value = sqlite3_column_value(statement, column);
  ValueView view;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      view.kind = Value::Kind::Integer;
      view.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      view.kind = Value::Kind::Real;
      view.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT: {
      view.kind = Value::Kind::Text;
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // By SQLite's rules, the pointer and byte count stay valid only until the statement steps,
      // resets or is finalized, or the column is read as another type.
      view.bytes = std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    }
    case SQLITE_BLOB: {
      view.kind = Value::Kind::Blob;
      const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
      view.bytes = std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    }
    // SQLITE_NULL, and any other type, returns the ValueView as default-constructed.
    default: break;
  }
  return view;
}

void ToValue(const VARIANT& arg, const FieldDef& field, Value* out) {
  const VARIANT& in = Deref(arg);
  // Null and Empty set Null for every field type, before any type check.
  if (in.vt == VT_NULL || in.vt == VT_EMPTY) {
    out->SetNull();
    return;
  }
  if (in.vt == VT_ERROR) Throw(dao::errConversion, field.name);
  if (IsTextType(field.type)) {
    ToText(in, field, out);
    return;
  }
  OwnedVariant holder;
  switch (field.type) {
    case dao::dbBinary:
    case dao::dbLongBinary: ToBytes(in, field, out); return;
    case dao::dbGUID: {
      Convert(in, VT_BSTR, holder);
      GUID guid{};
      // The GUID is parsed and printed again, so the stored text has one form whatever form was
      // passed in.
      if (!GuidFromString(Utf8FromBstr(holder.get().bstrVal), &guid)) Throw(dao::errConversion, field.name);
      out->kind = Value::Kind::Text;
      out->bytes = GuidToString(guid);
      return;
    }
    case dao::dbBoolean:
      Convert(in, VT_BOOL, holder);
      out->kind = Value::Kind::Integer;
      // Any nonzero VARIANT_BOOL, not only VARIANT_TRUE, is stored as 1.
      out->integer = holder.get().boolVal != VARIANT_FALSE ? 1 : 0;
      return;
    case dao::dbByte:
      Convert(in, VT_UI1, holder);
      out->kind = Value::Kind::Integer;
      out->integer = holder.get().bVal;
      return;
    case dao::dbInteger:
      Convert(in, VT_I2, holder);
      out->kind = Value::Kind::Integer;
      out->integer = holder.get().iVal;
      return;
    case dao::dbLong:
      // A VT_I4, the usual case for a Long, skips VariantChangeType.
      if (in.vt == VT_I4) {
        out->kind = Value::Kind::Integer;
        out->integer = in.lVal;
        return;
      }
      Convert(in, VT_I4, holder);
      out->kind = Value::Kind::Integer;
      out->integer = holder.get().lVal;
      return;
    case dao::dbCurrency:
      Convert(in, VT_CY, holder);
      out->kind = Value::Kind::Integer;
      // The CY's raw 64-bit integer, a count of ten-thousandths, is stored: 1.5 becomes 15000.
      out->integer = holder.get().cyVal.int64;
      return;
    case dao::dbSingle:
      Convert(in, VT_R4, holder);
      out->kind = Value::Kind::Real;
      out->real = holder.get().fltVal;
      return;
    case dao::dbDouble:
      Convert(in, VT_R8, holder);
      out->kind = Value::Kind::Real;
      out->real = holder.get().dblVal;
      return;
    case dao::dbDate:
      Convert(in, VT_DATE, holder);
      out->kind = Value::Kind::Real;
      out->real = holder.get().date;
      return;
    default: Throw(dao::errInvalidFieldType, field.name);
  }
}

bool IsDefaultExpression(const FieldDef& field) {
  if (field.defaultValue.empty() || (field.attributes & dao::dbAutoIncrField)) return false;
  // A default is an expression when it begins with '=' or when its literal does not convert to the
  // field's type: "Now()" on a date field gives Null, so it counts as one. Auto-increment fields
  // never have one.
  return field.defaultValue.front() == '=' || DefaultValueOf(field).IsNull();
}

Value DefaultValueOf(const FieldDef& field) {
  Value value;
  std::string_view text = field.defaultValue;
  if (text.empty() || text.front() == '=' || (field.attributes & dao::dbAutoIncrField)) return value;
  // One pair of surrounding quotes is stripped, so "\"abc\"" gives abc; a lone quote, of size 1,
  // is kept.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  VARIANT literal;
  literal.vt = VT_BSTR;
  literal.bstrVal = NewBstr(text);
  try {
    ToValue(literal, field, &value);
  } catch (const DaoException&) {
    value.SetNull();
  }
  SysFreeString(literal.bstrVal);
  return value;
}

void ToVariant(const ValueView& value, const FieldDef& field, VARIANT* out) {
  VariantInit(out);
  if (value.kind == Value::Kind::Null) {
    out->vt = VT_NULL;
    return;
  }
  // Text and blob kinds give 0 for numeric fields; a real is truncated toward zero.
  const auto asInteger = [&] {
    return value.kind == Value::Kind::Integer ? value.integer
                                              : value.kind == Value::Kind::Real ? static_cast<std::int64_t>(value.real) : 0;
  };
  const auto asReal = [&] {
    return value.kind == Value::Kind::Real ? value.real
                                           : value.kind == Value::Kind::Integer ? static_cast<double>(value.integer) : 0.0;
  };
  switch (field.type) {
    case dao::dbBoolean:
      out->vt = VT_BOOL;
      out->boolVal = ToVariantBool(asInteger() != 0);
      return;
    case dao::dbByte:
      out->vt = VT_UI1;
      // The casts keep only the target type's low bits: an integer of 300 read for a dbByte field
      // becomes 44.
      out->bVal = static_cast<BYTE>(asInteger());
      return;
    case dao::dbInteger:
      out->vt = VT_I2;
      out->iVal = static_cast<SHORT>(asInteger());
      return;
    case dao::dbLong:
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(asInteger());
      return;
    case dao::dbCurrency:
      out->vt = VT_CY;
      out->cyVal.int64 = asInteger();
      return;
    case dao::dbSingle:
      out->vt = VT_R4;
      out->fltVal = static_cast<float>(asReal());
      return;
    case dao::dbDouble:
      out->vt = VT_R8;
      out->dblVal = asReal();
      return;
    case dao::dbDate:
      out->vt = VT_DATE;
      out->date = asReal();
      return;
    case dao::dbBinary:
    case dao::dbLongBinary: {
      // An empty blob gets a zero-length array, and the memcpy is skipped.
      SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(value.bytes.size()));
      if (!array) throw std::bad_alloc();
      void* data = nullptr;
      SafeArrayAccessData(array, &data);
      if (!value.bytes.empty()) std::memcpy(data, value.bytes.data(), value.bytes.size());
      SafeArrayUnaccessData(array);
      out->vt = VT_ARRAY | VT_UI1;
      out->parray = array;
      return;
    }
    default: {
      std::string number;
      std::string_view text = value.bytes;
      if (value.kind == Value::Kind::Integer) text = number = std::to_string(value.integer);
      // std::to_string prints a real with six decimals, so 1.5 becomes "1.500000".
      if (value.kind == Value::Kind::Real) text = number = std::to_string(value.real);
      out->bstrVal = NewBstr(text);
      out->vt = VT_BSTR;
      return;
    }
  }
}

}  // namespace engine
