// Whether a write-ahead log (a "-wal" file) belongs to a database file, read
// from SQLite's documented file formats (sqlite.org/fileformat2.html).
//
// A log is a 32-byte header (magic, format version, page size, checkpoint
// sequence, two salts, a checksum of the header) and frames: a 24-byte frame
// header (page number, the database's size in pages on a commit frame, the
// header's salts, a checksum running over the header and every frame so far)
// and one page. SQLite replays the frames up to the last valid commit frame
// and ignores the rest; a log with a bad header is empty to it.
//
// Nothing in a log names its database, so the engine marks each file it
// makes with a random number in the header's user version (bytes 60-63,
// which SQLite never changes on its own); every committed frame of page 1 in
// the file's own log carries the same number. A log whose committed page 1
// carries another number, or whose pages are of another size, belongs to
// another database. A log without page 1 (a transaction that neither grew
// the file nor changed its schema) cannot be told apart, nor can one beside
// a file the engine did not make (user version 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// What the engine reads of a database file's first 100 bytes.
struct DatabaseHeader {
  bool valid = false;          // it begins "SQLite format 3" and its page size is one SQLite allows
  std::uint32_t pageSize = 0;
  std::uint32_t stamp = 0;     // the engine's mark (the user version); 0 when unmarked
};

inline constexpr std::size_t kDatabaseHeaderSize = 100;
inline constexpr std::size_t kStampOffset = 60;

DatabaseHeader ParseDatabaseHeader(const unsigned char* bytes, std::size_t size);

enum class LogOwner {
  Nobody,         // no frame SQLite would replay
  ThisDatabase,   // its committed page 1 carries the file's mark
  CannotTell,     // committed frames, but none that tells (see above)
  OtherPageSize,  // frames of pages of another size
  OtherDatabase,  // its committed page 1 carries another mark
  OtherFormat,    // a log version SQLite cannot read
};

// Reads the log open at fd (from its start, with pread) and tells whose it
// is; a failure to read counts as the end of the log.
LogOwner OwnerOfLog(int fd, const DatabaseHeader& database);

}  // namespace engine
