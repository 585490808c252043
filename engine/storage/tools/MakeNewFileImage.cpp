// make_new_file_image OUTPUT: writes the image of a new database file (an
// empty SQLite database holding the engine's catalog and a new file's
// properties, marked for write-ahead logging) as the bytes of a C++ array initializer. The build
// runs it, so the image comes from the SQLite the engine is built with.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "engine/storage/CatalogTables.h"

namespace {

// Bytes 18 and 19 of an SQLite file's header: the format versions for
// writing and reading, 2 for write-ahead logging.
constexpr int kWriteVersionByte = 18;
constexpr int kReadVersionByte = 19;
constexpr unsigned char kWriteAheadLog = 2;

int Fail(sqlite3* db, const std::string& what) {
  std::fprintf(stderr, "make_new_file_image: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_close(db);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_new_file_image OUTPUT\n");
    return 2;
  }
  const std::string output = argv[1];
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return Fail(db, "open");
  for (const std::string_view sql : engine::kCatalogTables)
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "catalog");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO MSysDaoProperties(Name, Value) VALUES(?1, ?2)", -1, &insert, nullptr) !=
      SQLITE_OK)
    return Fail(db, "properties");
  for (const auto& property : engine::kNewFileProperties) {
    const bool bound =
        sqlite3_bind_text(insert, 1, property.name.data(), static_cast<int>(property.name.size()), SQLITE_STATIC) ==
            SQLITE_OK &&
        sqlite3_bind_text(insert, 2, property.value.data(), static_cast<int>(property.value.size()), SQLITE_STATIC) ==
            SQLITE_OK;
    const int rc = bound ? sqlite3_step(insert) : SQLITE_ERROR;
    sqlite3_reset(insert);
    if (rc != SQLITE_DONE) {
      sqlite3_finalize(insert);
      return Fail(db, "properties");
    }
  }
  sqlite3_finalize(insert);
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  if (!bytes || size <= kReadVersionByte) return Fail(db, "serialize");
  bytes[kWriteVersionByte] = kWriteAheadLog;
  bytes[kReadVersionByte] = kWriteAheadLog;

  const std::string partial = output + ".partial";
  FILE* out = std::fopen(partial.c_str(), "w");
  bool written = out != nullptr;
  if (out) {
    std::fprintf(out, "// Made by make_new_file_image at build time; not to be edited.\n");
    for (sqlite3_int64 i = 0; i < size; ++i) std::fprintf(out, "%d,%s", bytes[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "\n");
    written = std::ferror(out) == 0;
    written = std::fclose(out) == 0 && written;
  }
  sqlite3_free(bytes);
  sqlite3_close(db);
  if (!written || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::perror(("make_new_file_image: " + output).c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
