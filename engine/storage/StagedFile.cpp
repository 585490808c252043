/*
 * Builds a database file beside its destination and puts it there only when complete: the
 * constructor reserves a hidden, uniquely named file, CopyFrom fills it with VACUUM INTO, Edit
 * changes it in one transaction, and Install syncs and renames it into place. Until Install
 * renames it, the destructor deletes it with any journal files.
 */
#include "engine/storage/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/storage/FileSteps.h"

namespace engine {

StagedFile::StagedFile(const DatabasePath& destination, const char* purpose) : destination_(destination) {
  const std::string leaf = destination.file.substr(destination.file.rfind('/') + 1);
  // Example: /data/a.db with purpose "compact" gives /data/.a.db.compact-XXXXXX, whose X's
  // mkostemp replaces.
  std::string name = destination.folder + (destination.folder == "/" ? "." : "/.") + leaf + "." + purpose + "-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) ThrowWriteFailure(destination, errno, "making a file");
  ::fchmod(fd, 0644);
  ::close(fd);
  name_ = std::move(name);
}

StagedFile::~StagedFile() {
  if (installed_) return;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((name_ + suffix).c_str());
  ::unlink(name_.c_str());
}

void StagedFile::CopyFrom(sqlite3* source) {
  Statement vacuum(source, "VACUUM INTO ?1");
  vacuum.Bind(1, name_);
  vacuum.Run();
}

void StagedFile::Edit(const std::function<void(Connection& copy)>& edit) {
  Connection copy(name_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  copy.Exec("BEGIN");
  edit(copy);
  copy.Exec("PRAGMA user_version = " + std::to_string(NewFileStamp()));
  copy.Exec("COMMIT");
  // WAL is set after COMMIT, as the journal mode cannot change inside a transaction.
  copy.Exec("PRAGMA journal_mode=WAL");
}

void StagedFile::Install() {
  const int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowWriteFailure(destination_, errno, "opening the new file to sync it");
  struct stat made {};
  // fstat keeps the file's device and inode, so a failure after the rename can tell whether the
  // destination still names this file.
  const int error = ::fsync(fd) == 0 && ::fstat(fd, &made) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0) ThrowWriteFailure(destination_, error, "syncing");
  RenameWithoutReplacing(name_, destination_);
  installed_ = true;
  try {
    SyncFolder(destination_);
  } catch (...) {
    // Not known to be durable: the name goes again, if it still holds this file.
    struct stat now {};
    if (::lstat(destination_.file.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
      ::unlink(destination_.file.c_str());
    throw;
  }
}

}  // namespace engine
