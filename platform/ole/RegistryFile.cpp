// Reading and rewriting the class registry file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/ole/RegistryFile_internal.h"

namespace ole_internal {

namespace {

// An open file descriptor, closed on destruction.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting whether the close succeeded.
  bool Close() {
    // fd_ becomes -1 before the close, so the destructor never closes the descriptor a second
    // time, even when this close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Strips spaces, tabs and carriage returns at both ends; the '\r' covers files written with CRLF
// line endings, which getline keeps.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Reads one registry line; false for blank, comment and malformed lines.
bool ParseLine(std::string_view line, CLSID* clsid, std::string* library) {
  line = TrimmedView(line);
  if (line.empty() || line.front() == '#') return false;
  // The class ends at the first space or tab; everything after it, trimmed, is the library, so a
  // path with inner spaces survives.
  const std::size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos) return false;
  if (!GuidFromString(line.substr(0, space), clsid)) return false;
  *library = std::string(TrimmedView(line.substr(space)));
  return !library->empty();
}

// A missing or unreadable file gives no lines, so a lookup finds nothing and an update starts from
// an empty registry.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// write may take fewer bytes than asked, so the loop resumes after what was written; interrupted
// calls are retried.
bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> FindRegisteredLibrary(const std::string& registryPath, const CLSID& clsid) {
  std::optional<std::string> found;
  for (const std::string& line : ReadLines(registryPath)) {
    CLSID lineClass;
    std::string library;
    if (ParseLine(line, &lineClass, &library) && lineClass == clsid) found = library;  // the last line wins
  }
  return found;
}

HRESULT UpdateRegistry(const std::string& registryPath, const CLSID& clsid, const std::string* libraryPath) {
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(registryPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, error);

  // The lock is a file of its own because the registry is replaced by rename; it is released when
  // lock is closed on each return.
  FileDescriptor lock(::open((registryPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock.valid()) return E_FAIL;
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return E_FAIL;

  std::ostringstream text;
  for (const std::string& line : ReadLines(registryPath)) {
    CLSID lineClass;
    std::string library;
    // Every line of clsid is dropped, duplicates included; all other lines, comments too, are
    // kept.
    if (ParseLine(line, &lineClass, &library) && lineClass == clsid) continue;
    text << line << '\n';
  }
  if (libraryPath != nullptr) text << GuidToString(clsid) << ' ' << *libraryPath << '\n';

  const std::string temporary = registryPath + ".tmp-" + std::to_string(::getpid());
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return E_FAIL;
  // fsync before the rename puts the new contents on disk before the registry name points at them.
  const bool written = WriteAll(file.get(), text.str()) && ::fsync(file.get()) == 0;
  // Close is evaluated first, so the descriptor is closed whatever happened; on any failure the
  // temporary file is removed and the old registry stays.
  if (!file.Close() || !written || std::rename(temporary.c_str(), registryPath.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace ole_internal
