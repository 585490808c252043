/*
 * Opens one stored value for piecewise reading through SQLite's read-only incremental blob handle.
 * When the open fails with plain SQLITE_ERROR, the row's typeof() is asked, so that a Null or a
 * number is told apart from a real failure. The destructor closes the handle, and a move hands it
 * to the new reader.
 */
#include "engine/storage/BlobReader.h"

#include <string_view>
#include <utility>

#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace engine {

BlobReader::BlobReader(sqlite3* db, const BlobAddress& at) : db_(db) {
  const int rc = sqlite3_blob_open(db, "main", at.table.c_str(), at.column.c_str(), at.rowid, 0, &blob_);
  if (rc == SQLITE_OK) {
    kind_ = Kind::Stored;
    size_ = sqlite3_blob_bytes(blob_);
    return;
  }
  blob_ = nullptr;  // SQLite leaves none on failure
  // Masking keeps the primary result code, so only SQLITE_ERROR is looked into; any other failure
  // throws at once.
  if ((rc & 0xFF) != SQLITE_ERROR) ThrowSqlite(db, rc);
  Explain(db, at, rc);
}

void BlobReader::Explain(sqlite3* db, const BlobAddress& at, int code) {
  // SQLite's words for the open's failure, before the query below replaces
  // them.
  const std::string failure = sqlite3_errmsg(db);
  // typeof() reads the value's type from the record's header without
  // loading the value.
  Statement type(db, "SELECT typeof(" + QuoteName(at.column) + ") FROM " + QuoteName(at.table) + " WHERE " +
                         at.rowidName + " = ?1");
  type.Bind(1, at.rowid);
  // No row at that rowid means the record was deleted.
  if (!type.Step()) Throw(dao::errRecordDeleted, at.table);
  const std::string_view name = type.TextAt(0);
  if (name == "null") {
    kind_ = Kind::Null;
  } else if (name == "integer" || name == "real") {
    kind_ = Kind::Other;
  } else {
    // A text or blob that still would not open is reported with the open's own code and the
    // message saved before the query.
    Throw(SqliteErrorNumber(db, code), failure);
  }
}

// std::exchange leaves the source without a handle, so only one destructor closes it.
BlobReader::BlobReader(BlobReader&& other) noexcept
    : db_(other.db_), blob_(std::exchange(other.blob_, nullptr)), kind_(other.kind_), size_(other.size_) {}

BlobReader::~BlobReader() { sqlite3_blob_close(blob_); }

void BlobReader::Read(std::int64_t offset, std::size_t count, void* into) const {
  if (count == 0) return;
  const int rc = sqlite3_blob_read(blob_, into, static_cast<int>(count), static_cast<int>(offset));
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

}  // namespace engine
