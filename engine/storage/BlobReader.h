// BlobReader: one stored text or blob value read in pieces through SQLite's
// incremental blob I/O (sqlite3_blob_open, read-only), so that a long value
// is never loaded whole: Size() is its stored length in bytes, Read() copies
// a range of them. A text's bytes are as the file stores them (UTF-8 in a
// file whose encoding is UTF-8, as the engine's files are).
//
// The reader owns its handle and closes it when it goes. The handle holds a
// read of the connection while it lives (and is invalidated by a write to its
// row), so a reader lives within one call of the engine and never across a
// write. SQLite's statements do not see held rows (InsertBatch.h): the
// connection's owner settles them first (DatabaseFile::OpenBlob).
//
// Opening: a text or blob value opens (Kind::Stored); a Null gives
// Kind::Null and an integer or real, which has no bytes of its own,
// Kind::Other, neither holding a handle; a row that is not there 3167; any
// other failure is SQLite's, as a DAO number.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// Where a stored value lives: the table's field at a row. rowidName is the
// rowid's name in SQL (Schema.h's RowidName).
struct BlobAddress {
  std::string table;
  std::string column;
  std::string rowidName;
  std::int64_t rowid = 0;
};

class BlobReader {
 public:
  enum class Kind { Stored, Null, Other };

  BlobReader(sqlite3* db, const BlobAddress& at);
  BlobReader(BlobReader&& other) noexcept;
  BlobReader(const BlobReader&) = delete;
  BlobReader& operator=(const BlobReader&) = delete;
  BlobReader& operator=(BlobReader&&) = delete;
  ~BlobReader();

  Kind What() const { return kind_; }
  // The stored length in bytes; 0 unless Stored.
  std::int64_t Size() const { return size_; }
  // Copies bytes [offset, offset + count) into into; the range must lie
  // within Size().
  void Read(std::int64_t offset, std::size_t count, void* into) const;

 private:
  // The open failed with SQLITE_ERROR: a Null, a number, a missing row, or
  // SQLite's failure as it was.
  void Explain(sqlite3* db, const BlobAddress& at, int code);

  sqlite3* db_;
  sqlite3_blob* blob_ = nullptr;
  Kind kind_ = Kind::Null;
  std::int64_t size_ = 0;
};

}  // namespace engine
