/*
 * Shared steps for writing a file beside its name. ThrowWriteFailure maps an errno from any
 * failing system call to DAO's errors. SyncFolder and RenameWithoutReplacing throw through it.
 * NewFileStamp gives each new file a nonzero mark.
 */
#include "engine/storage/FileSteps.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

bool DiskFull(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

}  // namespace

void ThrowWriteFailure(const DatabasePath& path, int error, const char* step) {
  const std::string reason = std::strerror(error);
  // The order matters: disk-full codes are checked first, then permission codes, and anything else
  // names the failed step.
  if (DiskFull(error)) Throw(kErrDiskFull, path.file + " (" + reason + ")");
  if (error == EACCES || error == EPERM || error == EROFS)
    Throw(dao::errCannotOpenFile, path.file + ": no permission to write in the folder " + path.folder + " (" + reason + ")");
  Throw(dao::errCannotOpenFile, path.file + ": " + step + " failed (" + reason + ")");
}

void SyncFolder(const DatabasePath& path) {
  const int folder = ::open(path.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) ThrowWriteFailure(path, errno, "opening the folder to sync it");
  // Some file systems cannot sync a folder (EINVAL): the file is written anyway.
  const int error = ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
  ::close(folder);
  if (error != 0) ThrowWriteFailure(path, error, "syncing the folder");
}

std::uint32_t NewFileStamp() {
  std::uint32_t stamp = 0;
  // Falls back to the clock and pid when getrandom fails or returns short; with GRND_NONBLOCK that
  // happens when no entropy is ready yet.
  if (::getrandom(&stamp, sizeof stamp, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof stamp)) {
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    stamp = static_cast<std::uint32_t>(now ^ (now >> 32) ^ (static_cast<std::uint64_t>(::getpid()) << 16));
  }
  // Zero is reserved, so a stamp of 0 becomes 1.
  return stamp == 0 ? 1 : stamp;
}

void RenameWithoutReplacing(const std::string& from, const DatabasePath& path) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.file.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  // A file system without RENAME_NOREPLACE: link, which never replaces,
  // then the old name goes.
  if (error == EINVAL || error == ENOSYS) {
    // link fails with EEXIST rather than replace the target. A failed unlink of the old name
    // afterwards is ignored, because the file already has its name.
    if (::link(from.c_str(), path.file.c_str()) == 0) {
      ::unlink(from.c_str());
      return;
    }
    error = errno;
  }
  // EEXIST from either renameat2 or link means the name was taken meanwhile.
  if (error == EEXIST) Throw(dao::errDatabaseExists, path.file);
  ThrowWriteFailure(path, error, "naming the file");
}

}  // namespace engine
