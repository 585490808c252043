// CopyBuffer: the row that AddNew or Edit makes and Update writes.
//
// AddNew starts it with every field Null or its DefaultValue (an expression
// evaluated then: session/DefaultValues.h), Edit with the current row's
// values. A value put into it is converted to its field's
// type at once, with DAO's errors (FieldValue.h); the counter field takes
// none (3164). Check() is what Update checks first, in DAO's order: each
// field's Required (3314), then its zero length (3315), then the fields of
// required and primary indexes (3058); the checks are planned when the
// buffer is made, so a row costs only them. Every recordset type that
// writes keeps one; the buffer borrows the table's definition, which must
// outlive it.
//
// AppendChunk's pieces (Append...): the first append to a field since
// StartNew or StartEdit replaces its value, later ones add to its end in
// time of the piece (the value's storage grows geometrically: 100 MB in 64 KB
// pieces copies no whole value per piece). A piece that would make the value
// longer than SQLite takes (kMaxLongValue) is refused with 3163 and changes
// nothing. Text goes in as UTF-8; a high surrogate that ends a piece waits
// (as its three bytes) for the low one that begins the next, so text cut
// between the two halves of a pair loses nothing; left alone it becomes
// U+FFFD, as an unpaired surrogate does in every text the engine takes.
// Bytes go in as they are; a Memo's must be UTF-8, which Update checks
// (3421). What Update writes is Values(), as for every other value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/DefaultValues.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "platform/ole/Bstr.h"

namespace engine {

class CopyBuffer {
 public:
  // SQLite's limit on a value's length in bytes (SQLITE_MAX_LENGTH as
  // Debian builds it), which the engine's connections keep.
  static constexpr std::size_t kMaxLongValue = 1'000'000'000;

  explicit CopyBuffer(const TableSchema& schema);

  // AddNew: every field Null or its DefaultValue. Inline for a table
  // without defaults, the rest out of line.
  void StartNew() {
    ++edit_;
    if (hasDefaults_) {
      StartNewWithDefaults();
      return;
    }
    for (Value& value : values_) value.SetNull();
  }
  // AddNew also evaluates these fields' DefaultValue expressions (which
  // must outlive the buffer, or be replaced); null for none.
  void EvaluateDefaults(DefaultExpressions* expressions);
  // Edit: the values of the row that row.Column(i) reads (a cursor's
  // current row: a table's, or a dynaset's base row).
  template <class Row>
  void StartEdit(Row& row) {
    ++edit_;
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
      PutText(BstrView(value.bstrVal), field, &out);
      return;
    }
    ToValue(value, field, &out);
  }
  // Puts back a value that Put replaced (a value its rule refused).
  void Restore(int position, Value value) { values_[static_cast<std::size_t>(position)] = std::move(value); }
  // AppendChunk into field position, a Memo or Long Binary (above): text,
  // bytes, or Null (the first makes the field Null, later ones add nothing).
  void AppendText(int position, std::u16string_view text);
  void AppendBytes(int position, std::string_view bytes);
  void AppendNull(int position);
  // Settles what AppendChunk left (a lone high surrogate, a Memo's bytes),
  // then throws the first check the row fails.
  void Check() {
    if (appendedIn_ == edit_) SettleAppends();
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
  void PlanChecks();
  void StartNewWithDefaults();
  // The field's value ready for a piece of kind: Null or replaced at the
  // first append of the edit; drop: bytes of a waiting high surrogate to
  // take off its end first. Nothing changes when the result would pass
  // kMaxLongValue (3163).
  Value& ChunkTarget(int position, std::size_t drop, std::size_t adding);
  // Bytes of a waiting high surrogate at the end of field position's value
  // (3, or 0 when none waits).
  std::size_t WaitingSurrogate(int position) const;
  void SettleAppends();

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
  DefaultExpressions* expressions_ = nullptr;
  std::vector<FieldCheck> checks_;

  // AppendChunk's state of a field, valid in the edit it names.
  struct Appended {
    std::uint64_t edit = 0;
    bool waitingHigh = false;  // the last piece ended in a high surrogate
    bool unchecked = false;    // a Memo took bytes: Update checks its UTF-8
  };
  std::vector<Appended> appended_;
  std::uint64_t edit_ = 1;       // counts StartNew and StartEdit
  std::uint64_t appendedIn_ = 0;  // the last edit with an append
};

}  // namespace engine
