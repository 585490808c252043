/*
 * Chooses how an existing database file is opened. ChooseFileAccess asks the operating system
 * whether the file and its folder may be written, and from the answers sets the read-only flag and
 * the SQLITE_OPEN_* flags. For a read-only file in a folder that cannot be written and that has no
 * -wal file beside it, the plain path is swapped for an escaped "file:" URI marked immutable.
 */
#include "engine/FileAccess.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Checks the process's own permission, and a path that does not exist also counts as not writable.
bool MayWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

std::filesystem::path FolderOf(const std::string& path) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  // When absolute fails, the parent path is empty, so "." is used instead.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// "file:" URI for path with SQLite's immutable parameter; the characters a
// URI gives meaning to are escaped.
std::string ImmutableUri(const std::string& path) {
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(path, error).string();
  std::string uri = "file://";
  // Falls back to the path as given when it cannot be made absolute.
  for (const char c : absolute.empty() ? path : absolute) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      // For example, '%' becomes "%25", '?' becomes "%3F" and '#' becomes "%23".
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

FileAccess ChooseFileAccess(const std::string& path, bool readOnlyAsked) {
  const std::filesystem::path folder = FolderOf(path);
  const bool folderWritable = MayWrite(folder);
  FileAccess access;
  access.readOnly = readOnlyAsked || !folderWritable || !MayWrite(path);
  access.name = path;
  access.flags = access.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  std::error_code error;
  // An error while checking for the -wal file is treated as if the file might be there, so the
  // database is not opened immutable.
  if (access.readOnly && !folderWritable && !std::filesystem::exists(path + "-wal", error) && !error) {
    access.name = ImmutableUri(path);
    access.flags |= SQLITE_OPEN_URI;
  }
  return access;
}

}  // namespace engine
