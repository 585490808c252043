// A recordset's long values in pieces: AppendChunk, GetChunk and FieldSize
// of its Memo and Long Binary fields (3259 for any other type).
//
// AppendChunk writes the copy buffer (CopyBuffer.h: the first piece of an
// edit replaces the value, later ones add to it), so it needs AddNew or
// Edit: 3020 without one, 3021 when there is no current record either. Its
// data is a String or an array of bytes; Null (or Empty) is a piece of no
// bytes, which as the first piece makes the field Null.
//
// GetChunk and FieldSize read the copy buffer during an edit, else the
// current row: where the recordset type tells where the row is stored
// (StoredValue), through SQLite's incremental blob I/O, which reads only
// the bytes asked for (the cursor keeps the handle from piece to piece);
// else (a snapshot's rows are in memory) the cursor's
// value. Offsets and sizes count the bytes stored: a Memo's UTF-8. A Memo's
// piece is cut at whole characters: it holds the characters whose first
// byte lies in [offset, offset + bytes), so the pieces of a walk by
// offset += bytes join to the whole text with no character split or
// repeated. A piece with nothing in it (a Null value, an offset at or past
// the end) is Null.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "engine/com/Arguments.h"
#include "engine/com/RecordsetObject.h"
#include "engine/session/DatabaseFile.h"
#include "platform/ole/OwnedVariant.h"

namespace engine {
namespace {

const FieldDef& LongField(const TableSchema& schema, int position) {
  const FieldDef& field = schema.fields[static_cast<std::size_t>(position)];
  if (field.type != dao::dbMemo && field.type != dao::dbLongBinary)
    Throw(dao::errInvalidFieldType, field.name + ": only a Memo or Long Binary field is read or written in pieces");
  return field;
}

// The bytes of a value in memory; a number (stored by another program) as
// its text, which scratch holds, as its Value gives it.
std::string_view BytesOf(const ValueView& value, std::string& scratch) {
  switch (value.kind) {
    case Value::Kind::Integer: return scratch = std::to_string(value.integer);
    case Value::Kind::Real: return scratch = std::to_string(value.real);
    default: return value.bytes;
  }
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A Memo's piece [offset, end): the characters whose first byte lies there.
std::string TextPiece(const LongValue& value, std::int64_t offset, std::int64_t end) {
  // Up to three bytes more: the rest of a character that begins before end.
  const std::int64_t readEnd = std::min(value.Size(), end + 3);
  std::string bytes(static_cast<std::size_t>(readEnd - offset), '\0');
  value.Read(offset, bytes.size(), bytes.data());
  const auto inside = static_cast<std::size_t>(end - offset);
  // The bytes of a character that began before offset belong to the piece
  // before.
  std::size_t first = 0;
  if (offset > 0) {
    while (first < 3 && first < inside && IsContinuation(bytes[first])) ++first;
  }
  if (first == inside) return {};
  std::size_t last = inside;
  while (last < bytes.size() && IsContinuation(bytes[last])) ++last;
  bytes.resize(last);
  bytes.erase(0, first);
  return bytes;
}

// A Long Binary's piece [offset, end) as an array of bytes.
OwnedVariant BinaryPiece(const LongValue& value, std::int64_t offset, std::int64_t end) {
  const auto count = static_cast<std::size_t>(end - offset);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
  if (!array) throw std::bad_alloc();
  VARIANT made;
  VariantInit(&made);
  made.vt = VT_ARRAY | VT_UI1;
  made.parray = array;
  OwnedVariant piece = OwnedVariant::Adopt(made);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) throw std::bad_alloc();
  try {
    value.Read(offset, count, data);
  } catch (...) {
    SafeArrayUnaccessData(array);
    throw;
  }
  SafeArrayUnaccessData(array);
  return piece;
}

}  // namespace

const BlobReader* RecordsetObject::StoredValue(int position) {
  return type_ == dao::dbOpenTable ? &cursor_.Table().StoredValue(position) : nullptr;
}

LongValue RecordsetObject::LongValueOf(int position, std::string& scratch) {
  const int base = BaseField(position);
  if (editMode_ != dao::dbEditNone && base >= 0) {
    const Value& value = buffer_->At(base);
    return value.IsNull() ? LongValue::Null() : LongValue::InMemory(BytesOf(ViewOf(value), scratch));
  }
  RequireCurrent();
  // The stored bytes are the text's UTF-8 only in a file that stores UTF-8.
  if (const BlobReader* stored = file_->StoresUtf8() ? StoredValue(position) : nullptr) {
    if (stored->What() == BlobReader::Kind::Stored) return LongValue::Stored(*stored);
    if (stored->What() == BlobReader::Kind::Null) return LongValue::Null();
    // A number: it has no bytes to read in pieces.
  }
  const ValueView value = cursor_.Column(position);
  return value.kind == Value::Kind::Null ? LongValue::Null() : LongValue::InMemory(BytesOf(value, scratch));
}

void RecordsetObject::AppendChunk(int position, const VARIANT& data) {
  CheckOpen();
  const FieldDef& field = LongField(schema_, position);
  if (editMode_ == dao::dbEditNone) {
    RequireCurrent();
    Throw(dao::errUpdateWithoutAddNew, "AppendChunk writes the record that AddNew or Edit began");
  }
  const int base = BaseField(position);
  if (base < 0) Throw(kErrFieldNotUpdatable, field.name);
  const VARIANT& in = Deref(data);
  switch (in.vt) {
    case VT_BSTR: buffer_->AppendText(base, View(in.bstrVal)); return;
    case VT_BYREF | VT_BSTR: buffer_->AppendText(base, View(in.pbstrVal ? *in.pbstrVal : nullptr)); return;
    case VT_ARRAY | VT_UI1: buffer_->AppendBytes(base, ByteArrayView(in.parray, field.name).Bytes()); return;
    case VT_BYREF | VT_ARRAY | VT_UI1:
      buffer_->AppendBytes(base, ByteArrayView(in.pparray ? *in.pparray : nullptr, field.name).Bytes());
      return;
    case VT_NULL:
    case VT_EMPTY: buffer_->AppendNull(base); return;
    default: Throw(dao::errConversion, field.name + ": AppendChunk takes a String or an array of bytes");
  }
}

void RecordsetObject::GetChunk(int position, long offset, long bytes, VARIANT* out) {
  CheckOpen();
  const FieldDef& field = LongField(schema_, position);
  if (offset < 0 || bytes < 0) Throw(dao::errInvalidArgument, "GetChunk's offset and bytes are 0 or more");
  std::string scratch;
  const LongValue value = LongValueOf(position, scratch);
  const std::int64_t end = std::min(value.Size(), std::int64_t{offset} + bytes);
  if (value.IsNull() || offset >= end) {
    out->vt = VT_NULL;
    return;
  }
  if (field.type == dao::dbLongBinary) {
    *out = BinaryPiece(value, offset, end).Detach();
    return;
  }
  const std::string text = TextPiece(value, offset, end);
  if (text.empty()) {
    out->vt = VT_NULL;
    return;
  }
  out->bstrVal = NewBstr(text);
  out->vt = VT_BSTR;
}

long RecordsetObject::FieldSize(int position) {
  CheckOpen();
  LongField(schema_, position);
  std::string scratch;
  return static_cast<long>(LongValueOf(position, scratch).Size());
}

}  // namespace engine
