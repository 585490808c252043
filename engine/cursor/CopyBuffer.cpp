/*
 * Implements the copy buffer's setup (defaults, the planned checks) and the AppendChunk path for
 * Memo and Long Binary fields. AppendText and AppendBytes build a piece, then ChunkTarget checks
 * its length and readies the field's value. Per-field Appended state records a high surrogate left
 * at the value's end and raw bytes not yet validated. SettleAppends, run by Check before Update,
 * turns a surrogate still waiting into U+FFFD and validates Memo bytes with IsUtf8. Append state
 * is tagged with edit_, so StartNew or StartEdit makes it stale without clearing it.
 */
#include "engine/cursor/CopyBuffer.h"

#include "platform/dao/DaoErrors.h"
#include "platform/ole/AsciiText.h"
#include "platform/ole/TextConversion.h"

namespace engine {
namespace {

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A high surrogate written as a character of its own would be (three bytes,
// ED A0..AF 80..BF): how a piece's last unit waits for the next piece.
void AppendWaitingHigh(char16_t high, std::string& out) {
  // Example: high unit 0xD83D gives 0xE0|0xD, 0x80|0x20 and 0x80|0x3D, that is ED A0 BD.
  out += static_cast<char>(0xE0 | (high >> 12));
  out += static_cast<char>(0x80 | ((high >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (high & 0x3F));
}
// Reverses AppendWaitingHigh by taking 4, 6 and 6 payload bits from the three bytes; the caller
// must pass at least three bytes.
char16_t WaitingHighOf(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  return static_cast<char16_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
}
// Four-byte UTF-8 for a code point from U+10000 up; for example, U+1F600 gives F0 9F 98 80.
void AppendCodePoint(char32_t point, std::string& out) {
  out += static_cast<char>(0xF0 | (point >> 18));
  out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (point & 0x3F));
}
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// UTF-8 of text added to out; ASCII, the common case, is narrowed directly.
void AppendUtf8(std::u16string_view text, std::string& out) {
  // Grows out by one byte per unit and lets Narrow write in place; when Narrow returns false, the
  // size is put back and the general converter appends instead.
  const std::size_t old = out.size();
  out.resize(old + text.size());
  if (ole_ascii::Narrow(text.data(), text.size(), out.data() + old)) return;
  out.resize(old);
  out += Utf16ToUtf8(text);
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned lead = *p++;
    if (lead < 0x80) continue;
    int more = 0;
    // The lead byte fixes the continuation count and narrows the second byte: E0 needs A0 or more
    // (no overlong forms), ED at most 9F (no surrogates), F0 needs 90 or more, and F4 at most 8F
    // (nothing past U+10FFFF); C0, C1 and F5 up are refused.
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text is refused before any continuation byte is read;
    // bytes after the second need only the 10xxxxxx pattern.
    if (end - p < more || *p < low || *p > high) return false;
    for (int i = 1; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += more;
  }
  return true;
}

}  // namespace

CopyBuffer::CopyBuffer(const TableSchema& schema) : schema_(schema), counter_(schema.CounterField()) {
  values_.resize(schema_.fields.size());
  appended_.resize(schema_.fields.size());
  for (const FieldDef& field : schema_.fields) {
    defaults_.push_back(DefaultValueOf(field));
    // Any non-Null default sends StartNew down the out-of-line path.
    hasDefaults_ = hasDefaults_ || !defaults_.back().IsNull();
  }
  PlanChecks();
}

void CopyBuffer::PlanChecks() {
  for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
    // Checks run field by field in schema order (Required, then zero length), followed by every
    // index key check; Check throws the first one that fails in that order.
    if (static_cast<int>(i) == counter_) continue;
    const FieldDef& field = schema_.fields[i];
    if (field.required) checks_.push_back({static_cast<int>(i), FieldCheck::Kind::NotNull, dao::errRequiredNull, field.name});
    if (IsTextType(field.type) && !field.allowZeroLength)
      checks_.push_back({static_cast<int>(i), FieldCheck::Kind::NotEmpty, dao::errZeroLengthString, field.name});
  }
  for (const auto& index : schema_.indexes) {
    if (!index.required && !index.primary) continue;
    for (const auto& key : index.fields) {
      const int position = schema_.FieldIndex(key.name);
      // A key name the schema does not know (position -1) adds no check.
      if (position >= 0 && position != counter_)
        checks_.push_back({position, FieldCheck::Kind::NotNull, dao::errKeyNull, key.name});
    }
  }
}

void CopyBuffer::StartNewWithDefaults() {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (defaults_[i].IsNull()) {
      values_[i].SetNull();
    } else {
      values_[i] = defaults_[i];
    }
  }
  // Expressions, when set, run after the constant defaults have been copied in.
  if (expressions_) expressions_->Fill(values_);
}

void CopyBuffer::EvaluateDefaults(DefaultExpressions* expressions) {
  expressions_ = expressions;
  // Passing null later does not clear hasDefaults_.
  hasDefaults_ = hasDefaults_ || expressions_;
}

}  // namespace engine

namespace engine {

std::size_t CopyBuffer::WaitingSurrogate(int position) const {
  const Appended& state = appended_[static_cast<std::size_t>(position)];
  // A stale edit tag means no append happened in this edit, so no surrogate can be waiting.
  if (state.edit != edit_ || !state.waitingHigh) return 0;
  // A value put since then (Value) holds no such bytes: its text was
  // converted whole.
  const Value& value = values_[static_cast<std::size_t>(position)];
  const std::string& bytes = value.bytes;
  if (value.IsNull() || bytes.size() < 3) return 0;
  const std::string_view last = std::string_view(bytes).substr(bytes.size() - 3);
  return IsHighSurrogate(WaitingHighOf(last)) && static_cast<unsigned char>(last[0]) == 0xED ? 3 : 0;
}

Value& CopyBuffer::ChunkTarget(int position, std::size_t drop, std::size_t adding) {
  const auto at = static_cast<std::size_t>(position);
  const FieldDef& field = schema_.fields[at];
  Appended& state = appended_[at];
  Value& value = values_[at];
  const bool first = state.edit != edit_;
  // kept is the length that survives: 0 when starting over, else the current length less the
  // waiting bytes. Example: 10 bytes with drop 3 gives kept 7, and a 5-byte piece passes when 5 <=
  // kMaxLongValue - 7.
  const std::size_t kept = first || value.IsNull() ? 0 : value.bytes.size() - drop;
  // Subtracting from the limit cannot overflow. The throw comes before any state is touched, so a
  // refused piece leaves the value and its append state unchanged.
  if (adding > kMaxLongValue - kept) Throw(dao::errFieldTooSmall, field.name);
  if (first) state = Appended{edit_, false, false};
  appendedIn_ = edit_;
  if (first || value.IsNull()) {
    // The kind follows the field type, not the piece: text appended to a Long Binary is stored as
    // a Blob.
    value.kind = IsTextType(field.type) ? Value::Kind::Text : Value::Kind::Blob;
    value.bytes.clear();
  } else {
    value.bytes.resize(kept);
  }
  return value;
}

void CopyBuffer::AppendText(int position, std::u16string_view text) {
  std::string piece;
  const std::size_t waiting = WaitingSurrogate(position);
  if (waiting) {
    const std::string& bytes = values_[static_cast<std::size_t>(position)].bytes;
    const char16_t high = WaitingHighOf(std::string_view(bytes).substr(bytes.size() - waiting));
    if (!text.empty() && IsLowSurrogate(text.front())) {
      // Pairs the waiting high unit with this low unit. Example: D83D then DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600. ChunkTarget then drops the three waiting bytes, so the
      // pair replaces them.
      AppendCodePoint(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (text.front() - 0xDC00), piece);
      text.remove_prefix(1);
    } else {
      piece += kReplacement;
    }
  }
  // A trailing high unit is kept out of the conversion and stored as its three bytes, so the next
  // piece can pair it.
  const bool endsHigh = !text.empty() && IsHighSurrogate(text.back());
  AppendUtf8(endsHigh ? text.substr(0, text.size() - 1) : text, piece);
  if (endsHigh) AppendWaitingHigh(text.back(), piece);
  Value& value = ChunkTarget(position, waiting, piece.size());
  // When the value is empty, the piece's buffer is swapped in rather than copied.
  if (value.bytes.empty()) {
    value.bytes.swap(piece);
  } else {
    value.bytes += piece;
  }
  appended_[static_cast<std::size_t>(position)].waitingHigh = endsHigh;
}

void CopyBuffer::AppendBytes(int position, std::string_view bytes) {
  const std::size_t waiting = WaitingSurrogate(position);
  const std::size_t adding = (waiting ? kReplacement.size() : 0) + bytes.size();
  Value& value = ChunkTarget(position, waiting, adding);
  // Bytes cannot complete a pair, so a waiting high surrogate becomes U+FFFD.
  if (waiting) value.bytes += kReplacement;
  value.bytes += bytes;
  Appended& state = appended_[static_cast<std::size_t>(position)];
  state.waitingHigh = false;
  // Raw bytes in a Text value are validated later, in SettleAppends.
  if (value.kind == Value::Kind::Text) state.unchecked = true;
}

void CopyBuffer::AppendNull(int position) {
  const auto at = static_cast<std::size_t>(position);
  // Only the first append in an edit makes the field Null; a Null after other pieces returns here
  // and leaves the value as it is.
  if (appended_[at].edit == edit_) return;
  appended_[at] = Appended{edit_, false, false};
  appendedIn_ = edit_;
  values_[at].SetNull();
}

void CopyBuffer::SettleAppends() {
  for (std::size_t i = 0; i < appended_.size(); ++i) {
    Appended& state = appended_[i];
    // Only fields appended to in the current edit are visited.
    if (state.edit != edit_) continue;
    Value& value = values_[i];
    if (const std::size_t waiting = WaitingSurrogate(static_cast<int>(i))) {
      // Three waiting bytes are replaced by the three bytes of U+FFFD.
      value.bytes.replace(value.bytes.size() - waiting, waiting, kReplacement);
    }
    state.waitingHigh = false;
    // A field that fails keeps unchecked set, so calling Check again in the same edit throws
    // again.
    if (state.unchecked && value.kind == Value::Kind::Text && !IsUtf8(value.bytes))
      Throw(dao::errConversion, schema_.fields[i].name + ": the bytes appended are not UTF-8 text");
    state.unchecked = false;
  }
}

}  // namespace engine
