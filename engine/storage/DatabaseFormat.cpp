/*
 * Reads a database file's size and its first kDatabaseHeaderSize bytes through SQLite's default
 * VFS, with no connection involved, and judges from them whether SQLite could read the file.
 * ReadFileStart does the reading. ReadDatabaseHeader hands the bytes to ParseDatabaseHeader.
 * RefuseUnrecognizedFormat tests them from the coarsest fault to the finest.
 */
#include "engine/storage/DatabaseFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

// The memcmp below compares up to sizeof kMagic bytes, so the terminating NUL is part of the
// match.
constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes

// The size of a file and its first bytes (zeros past its end).
struct FileStart {
  bool opened = false;
  sqlite3_int64 size = 0;
  unsigned char bytes[kDatabaseHeaderSize] = {};
};

FileStart ReadFileStart(const std::string& path) {
  FileStart start;
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  // With no default VFS, opened stays false, which both callers treat as a file that cannot be
  // read.
  if (vfs == nullptr) return start;
  const std::unique_ptr<std::remove_pointer_t<sqlite3_filename>, decltype(&sqlite3_free_filename)> name(
      sqlite3_create_filename(path.c_str(), "", "", 0, nullptr), &sqlite3_free_filename);
  if (!name) throw std::bad_alloc();
  // szOsFile is rounded up to whole max_align_t units plus one: with 120 bytes and 16-byte units
  // that is 8 units, 128 bytes. The vector zero-fills them, so pMethods stays null unless xOpen
  // sets it.
  std::vector<std::max_align_t> storage(static_cast<std::size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
  auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
  int opened = 0;
  if (vfs->xOpen(vfs, name.get(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &opened) == SQLITE_OK) {
    // A short read fills the rest with zeros.
    const int read = file->pMethods->xRead(file, start.bytes, sizeof start.bytes, 0);
    // Under SQLite's VFS contract a short read zero-fills the rest of the buffer, so a 40-byte
    // file yields 40 bytes followed by zeros; only the size tells them apart.
    start.opened = (read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ) &&
                   file->pMethods->xFileSize(file, &start.size) == SQLITE_OK;
  }
  // xClose runs whenever xOpen left pMethods set, even after a failed open, as SQLite's VFS rules
  // require.
  if (file->pMethods != nullptr) file->pMethods->xClose(file);
  return start;
}

}  // namespace

DatabaseHeader ReadDatabaseHeader(const std::string& path) {
  const FileStart start = ReadFileStart(path);
  // A file shorter than the header gives a default header even though its bytes were read.
  if (!start.opened || start.size < static_cast<sqlite3_int64>(kDatabaseHeaderSize)) return {};
  return ParseDatabaseHeader(start.bytes, sizeof start.bytes);
}

void RefuseUnrecognizedFormat(const DatabasePath& path) {
  const FileStart start = ReadFileStart(path.file);
  if (!start.opened) return;
  const std::string untouched = "; the engine leaves it untouched";
  const auto size = static_cast<std::size_t>(start.size);
  if (size == 0) Throw(dao::errUnrecognizedFormat, path.file + " is empty" + untouched);
  // At most size bytes are compared: a 5-byte file matching the magic's first 5 passes here and is
  // then refused as ending inside its header.
  if (std::memcmp(start.bytes, kMagic, std::min(size, sizeof kMagic)) != 0)
    Throw(dao::errUnrecognizedFormat, path.file + " is not an SQLite database" + untouched);
  if (size < kDatabaseHeaderSize)
    Throw(dao::errUnrecognizedFormat, path.file + " ends inside its header, after " + std::to_string(size) +
                                          " bytes" + untouched);
  const DatabaseHeader header = ParseDatabaseHeader(start.bytes, sizeof start.bytes);
  if (!header.valid)
    Throw(dao::errUnrecognizedFormat, path.file + " gives a page size SQLite does not allow" + untouched);
  // With a page size of 4096 and a 2000-byte file, the message reads "ends inside its first page,
  // after 2000 of 4096 bytes".
  if (size < header.pageSize)
    Throw(dao::errUnrecognizedFormat, path.file + " ends inside its first page, after " + std::to_string(size) +
                                          " of " + std::to_string(header.pageSize) + " bytes" + untouched);
}

}  // namespace engine
