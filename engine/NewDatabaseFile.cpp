/*
 * Creates a new database file by writing the embedded image kImage in full, then syncing it. Any
 * failure after the create removes the file and throws an error chosen from errno.
 */
#include "engine/NewDatabaseFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Errors.h"

namespace engine {
namespace {

// An empty database with the engine's catalog, in write-ahead-log mode.
constexpr unsigned char kImage[] = {
#include "engine/NewFileImage.inc"
};

}  // namespace

void WriteNewDatabaseFile(const std::string& path) {
  // O_EXCL makes the create fail when anything exists at the path, so an existing file is never
  // overwritten.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) Throw(dao::errDatabaseExists, path);
    Throw(dao::errInvalidPath, path);
  }
  int failure = 0;
  // Loops over partial writes and retries after EINTR until the whole image is written or a real
  // error occurs.
  for (std::size_t done = 0; done < sizeof kImage && failure == 0;) {
    const ssize_t written = ::write(fd, kImage + done, sizeof kImage - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  if (failure == 0 && ::fdatasync(fd) != 0) failure = errno;
  ::close(fd);
  if (failure != 0) {
    ::unlink(path.c_str());
    const bool full = failure == ENOSPC || failure == EFBIG || failure == EDQUOT;
    // Running out of space or quota is reported as a full disk, and every other failure as an
    // invalid path.
    Throw(full ? kErrDiskFull : dao::errInvalidPath, path + ": " + std::strerror(failure));
  }
}

}  // namespace engine
