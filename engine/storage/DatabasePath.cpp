/*
 * Turns a database name into absolute paths for its file and its folder. Absolute prefixes the
 * current folder. NewDatabasePath resolves only the folder with realpath and appends the leaf
 * unresolved, since the file need not exist yet. ExistingDatabasePath resolves the whole name, so
 * a link to the file leads to its target. Each lookup failure is turned into a DAO error by
 * ThrowLookup.
 */
#include "engine/storage/DatabasePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// name made absolute against the current folder.
std::string Absolute(const std::string& name) {
  // The NUL check comes before any system call, because c_str would cut the name at the NUL and
  // the OS would see a different path.
  if (name.empty()) Throw(dao::errInvalidPath, "no file name");
  if (name.find('\0') != std::string::npos) ThrowInvalidName(name);
  if (name.front() == '/') return name;
  std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
  if (!current) {
    const int error = errno;
    Throw(dao::errInvalidPath, name + ": the current folder cannot be read (" + Reason(error) + ")");
  }
  std::string absolute = current.get();
  // getcwd gives "/srv/db" with no trailing slash, so "x.mdb" becomes "/srv/db/x.mdb"; at the root
  // it gives "/", which needs no slash added.
  if (absolute.back() != '/') absolute += '/';
  return absolute + name;
}

// The folder part of an absolute path ("/" for a file at the root).
std::string FolderOf(const std::string& absolute) {
  const auto slash = absolute.rfind('/');
  // "/srv/db/x.mdb" gives "/srv/db"; "/x.mdb", whose only slash is at 0, gives "/".
  return slash == 0 ? std::string("/") : absolute.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The failure of looking up path (errno error) in DAO's words.
[[noreturn]] void ThrowLookup(int error, const std::string& name, const std::string& path) {
  // Both permission errors concern a folder on the way, since realpath needs search permission on
  // every folder it passes through.
  if (error == EACCES || error == EPERM)
    Throw(dao::errCannotOpenFile, name + ": no permission to look into its folder (" + Reason(error) + ")");
  if (error == ELOOP) Throw(dao::errCannotOpenFile, name + ": too many symbolic links (" + Reason(error) + ")");
  Throw(dao::errInvalidPath, path + " (" + Reason(error) + ")");
}

std::string Resolved(const std::string& path, const std::string& name) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) ThrowLookup(errno, name, path);
  return resolved.get();
}

}  // namespace

DatabasePath NewDatabasePath(const std::string& name) {
  const std::string absolute = Absolute(name);
  // The leaf is empty for "x/", and is "." or ".." for names ending in those; each of these names
  // a folder.
  const std::string leaf = absolute.substr(absolute.rfind('/') + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") Throw(dao::errInvalidPath, name + " names a folder, not a file");
  DatabasePath path;
  path.folder = Resolved(FolderOf(absolute), name);
  // realpath succeeds on any existing entry, a plain file included, so the result must be checked
  // to be a folder.
  if (!IsFolder(path.folder)) Throw(dao::errInvalidPath, FolderOf(absolute) + " is not a folder");
  path.file = Join(path.folder, leaf);
  return path;
}

DatabasePath ExistingDatabasePath(const std::string& name) {
  const std::string absolute = Absolute(name);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(absolute.c_str(), nullptr), &std::free);
  if (!resolved) {
    const int error = errno;
    // ENOENT is split by whether the folder exists: only when it does is the file itself the
    // missing part. A link whose target is gone also ends up here.
    if (error == ENOENT && IsFolder(FolderOf(absolute))) Throw(dao::errFileNotFound, name);
    if (error == ENOENT) Throw(dao::errInvalidPath, FolderOf(absolute) + " does not exist");
    ThrowLookup(error, name, absolute);
  }
  DatabasePath path;
  path.file = resolved.get();
  path.folder = FolderOf(path.file);
  struct stat info {};
  if (::stat(path.file.c_str(), &info) != 0) ThrowLookup(errno, name, path.file);
  // realpath also succeeds for folders and devices; these are refused here as not being a database
  // file.
  if (!S_ISREG(info.st_mode)) Throw(dao::errUnrecognizedFormat, name + " is not a file");
  return path;
}

}  // namespace engine
