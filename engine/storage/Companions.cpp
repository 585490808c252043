/*
 * Checks the -wal, -shm and -journal entries beside a database file before SQLite creates or opens
 * it. RefuseTakenName refuses a new name when the file or any of those entries exists.
 * RefuseForeignCompanions first checks the kind of each entry in kCompanions and whether the
 * engine ever makes it. It then hands the -wal to OwnerOfLog together with the file's header.
 * Every check only looks, through lstat or a read-only descriptor, and reports a refusal by
 * throwing a DaoException.
 */
#include "engine/storage/Companions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/storage/DatabaseFormat.h"
#include "engine/storage/Errors.h"
#include "engine/storage/WriteAheadLog.h"

namespace engine {
namespace {

// One entry per companion: the suffix added to the file's path, the role named in messages, and
// engineMakes, which decides whether the entry's mere presence is refused.
struct Companion {
  const char* suffix;
  const char* role;
  bool engineMakes;  // whether the engine's files ever have one
};
constexpr Companion kCompanions[] = {
    {"-wal", "write-ahead log", true},
    {"-shm", "write-ahead log index", true},
    {"-journal", "rollback journal", false},
};

// What lies at path, without following a symbolic link; false when nothing.
bool Look(const std::string& path, struct stat& info) {
  // lstat means a symbolic link counts as present even when its target is gone, and it is judged
  // as a link, not as what it leads to.
  if (::lstat(path.c_str(), &info) == 0) return true;
  const int error = errno;
  if (error == ENOENT) return false;
  // Any failure but ENOENT, such as EACCES on the folder, stops the check with 3051 instead of
  // being taken as absence.
  Throw(dao::errCannotOpenFile, path + " cannot be looked at (" + std::strerror(error) + ")");
}

// Called only for entries that S_ISREG rejected, so anything that is neither a link nor a folder
// (a FIFO, a socket, a device) is a "special file".
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "symbolic link";
  if (S_ISDIR(mode)) return "folder";
  return "special file";
}

// A file opened for reading, closed when it goes.
class ReadOnlyFile {
 public:
  // O_NOFOLLOW makes a link fail to open and leaves fd_ at -1, which RefuseForeignLog reads as
  // nothing to check.
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

void RefuseForeignLog(const DatabasePath& path) {
  const std::string log = path.Companion("-wal");
  // A descriptor of its own: SQLite holds no lock on the log itself.
  const ReadOnlyFile file(log);
  // A log the engine cannot read is one SQLite cannot read either: it says so.
  if (file.Fd() < 0) return;
  // An unreadable or too-short file gives a header that is not valid; OwnerOfLog receives it as it
  // is.
  const DatabaseHeader database = ReadDatabaseHeader(path.file);
  const std::string untouched = "; the engine leaves it untouched: move it away to open the file without it";
  switch (OwnerOfLog(file.Fd(), database)) {
    case LogOwner::OtherDatabase:
      Throw(dao::errCannotOpenFile, log + " is the write-ahead log of another database" + untouched);
    case LogOwner::OtherPageSize:
      Throw(dao::errCannotOpenFile, log + " is the write-ahead log of another database: its pages are not of this "
                                        "file's " + std::to_string(database.pageSize) + " bytes" + untouched);
    case LogOwner::OtherFormat:
      Throw(dao::errCannotOpenFile, log + " is a write-ahead log of a format SQLite cannot read" + untouched);
    // These three let the open go on: no log, the file's own log, or a log whose owner cannot be
    // decided.
    case LogOwner::Nobody:
    case LogOwner::ThisDatabase:
    case LogOwner::CannotTell:
      return;
  }
}

}  // namespace

void RefuseTakenName(const DatabasePath& path) {
  struct stat info {};
  // Throw is noreturn, so the first entry found ends the check; when that entry is the file
  // itself, its path is the whole detail.
  if (Look(path.file, info)) Throw(dao::errDatabaseExists, path.file);
  for (const Companion& companion : kCompanions) {
    const std::string name = path.Companion(companion.suffix);
    if (Look(name, info))
      Throw(dao::errDatabaseExists,
            name + " is left from a database of that name; the engine neither uses nor deletes it");
  }
}

void RefuseForeignCompanions(const DatabasePath& path) {
  struct stat info {};
  for (const Companion& companion : kCompanions) {
    const std::string name = path.Companion(companion.suffix);
    if (!Look(name, info)) continue;
    // The kind is tested before engineMakes, so a folder named -journal is reported as a folder,
    // not as a journal.
    if (!S_ISREG(info.st_mode))
      Throw(dao::errCannotOpenFile,
            name + " is a " + KindOf(info.st_mode) + ", not the " + companion.role + " of this database");
    if (!companion.engineMakes)
      Throw(dao::errCannotOpenFile,
            name + " is a " + companion.role + ", which the engine's files (always in WAL mode) never have: it was left by "
                   "another database or program, and replaying it could damage this file; the engine leaves it "
                   "untouched: move it away to open the file without it");
  }
  // Runs only after every companion has passed, so any -wal that reaches OwnerOfLog was seen as a
  // plain file.
  RefuseForeignLog(path);
}

}  // namespace engine
