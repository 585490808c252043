// LongValue: a Memo's or Long Binary's value as the chunk members read it
// (GetChunk, FieldSize): Null, bytes in memory (a copy buffer's value, a
// snapshot's row), or a stored value read in pieces (BlobReader.h), so that
// no more of it is read than asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/storage/BlobReader.h"

namespace engine {

class LongValue {
 public:
  static LongValue Null() { return LongValue(); }
  // Borrows bytes, which must outlive it.
  static LongValue InMemory(std::string_view bytes) {
    LongValue value;
    value.bytes_ = bytes;
    value.null_ = false;
    return value;
  }
  // Borrows a reader of a stored text or blob (BlobReader::Kind::Stored),
  // which must outlive it.
  static LongValue Stored(const BlobReader& reader) {
    LongValue value;
    value.stored_ = &reader;
    value.null_ = false;
    return value;
  }

  bool IsNull() const { return null_; }
  // Its length in bytes (0 for Null).
  std::int64_t Size() const {
    return stored_ ? stored_->Size() : static_cast<std::int64_t>(bytes_.size());
  }
  // Copies bytes [offset, offset + count), which lie within Size().
  void Read(std::int64_t offset, std::size_t count, void* into) const {
    if (stored_) {
      stored_->Read(offset, count, into);
    } else if (count > 0) {
      std::memcpy(into, bytes_.data() + offset, count);
    }
  }

 private:
  LongValue() = default;

  const BlobReader* stored_ = nullptr;
  std::string_view bytes_;
  bool null_ = true;
};

}  // namespace engine
