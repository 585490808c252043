#include "engine/storage/NewDatabaseFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/Errors.h"
#include "engine/storage/FileSteps.h"
#include "engine/storage/WriteAheadLog.h"

namespace engine {
namespace {

// An empty database with the engine's catalog, in write-ahead-log mode.
constexpr unsigned char kImage[] = {
#include "engine/storage/NewFileImage.inc"
};
static_assert(sizeof kImage > kStampOffset + 4);

// The file being written: an unnamed temporary, or the named one in its
// place. Closed, and a named one deleted, when it goes unless linked.
class Temporary {
 public:
  explicit Temporary(const DatabasePath& path) : path_(path) {
    fd_ = ::open(path.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd_ >= 0) return;
    const int error = errno;
    // EISDIR, EOPNOTSUPP, EINVAL: a kernel or file system without O_TMPFILE.
    if (error != EISDIR && error != EOPNOTSUPP && error != EINVAL) ThrowWriteFailure(path, error, "making a file");
    const std::string leaf = path.file.substr(path.file.rfind('/') + 1);
    std::string name = path.folder + (path.folder == "/" ? "." : "/.") + leaf + ".new-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowWriteFailure(path, errno, "making a file");
    name_ = std::move(name);
    ::fchmod(fd_, 0644);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    ::close(fd_);
    if (!name_.empty() && !linked_) ::unlink(name_.c_str());
  }

  int Fd() const { return fd_; }

  // Gives the file its name, never replacing what may have taken it
  // meanwhile (3204).
  void Link() {
    int error = 0;
    if (name_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.file.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
      error = errno;
      // Without /proc: the call that needs the right to look up any file.
      if (error == ENOENT && ::linkat(fd_, "", AT_FDCWD, path_.file.c_str(), AT_EMPTY_PATH) == 0) return;
      if (error == ENOENT) error = errno;
    } else {
      RenameWithoutReplacing(name_, path_);
      linked_ = true;
      return;
    }
    if (error == EEXIST) Throw(dao::errDatabaseExists, path_.file);
    ThrowWriteFailure(path_, error, "naming the new file");
  }

 private:
  const DatabasePath& path_;
  int fd_ = -1;
  std::string name_;
  bool linked_ = false;
};

void WriteAll(const DatabasePath& path, int fd, const unsigned char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, bytes + done, size - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno != EINTR) {
      ThrowWriteFailure(path, errno, "writing");
    }
  }
}

}  // namespace

MadeFile WriteNewDatabaseFile(const DatabasePath& path) {
  std::vector<unsigned char> image(kImage, kImage + sizeof kImage);
  const std::uint32_t stamp = NewFileStamp();
  for (std::size_t i = 0; i < 4; ++i) image[kStampOffset + i] = static_cast<unsigned char>(stamp >> (24 - 8 * i));

  MadeFile made;
  {
    Temporary file(path);
    WriteAll(path, file.Fd(), image.data(), image.size());
    if (::fdatasync(file.Fd()) != 0) ThrowWriteFailure(path, errno, "syncing");
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0) ThrowWriteFailure(path, errno, "reading back");
    made = {info.st_dev, info.st_ino};
    file.Link();
  }
  try {
    SyncFolder(path);
  } catch (...) {
    RemoveNewDatabaseFile(path, made);
    throw;
  }
  return made;
}

void RemoveNewDatabaseFile(const DatabasePath& path, const MadeFile& made) noexcept {
  // The companions first: a kill in between leaves the whole file, never
  // companions without it.
  for (const char* suffix : {"-wal", "-shm"}) ::unlink(path.Companion(suffix).c_str());
  struct stat info {};
  if (::lstat(path.file.c_str(), &info) == 0 && info.st_dev == made.device && info.st_ino == made.inode)
    ::unlink(path.file.c_str());
}

}  // namespace engine
