/*
 * Decides how SQLite opens a database file. The open is read-write only when both the file and its
 * folder pass access(W_OK); otherwise, or when the caller asked, it is read-only. A read-only open
 * in a folder that cannot be written, with no -wal companion, becomes an immutable "file:" URI.
 * NewFileAccess skips every check, for a file the engine has just made.
 */
#include "engine/storage/FileAccess.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace engine {
namespace {

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// Any failure other than ENOENT, such as EACCES on the folder, counts as present, so a -wal that
// cannot be checked rules out the immutable open.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0 || errno != ENOENT; }

// "file:" URI for an absolute path with SQLite's immutable parameter; the
// characters a URI gives meaning to are escaped.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file://";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

FileAccess ChooseFileAccess(const DatabasePath& path, bool readOnlyAsked) {
  const bool folderWritable = MayWrite(path.folder);
  FileAccess access;
  access.readOnly = readOnlyAsked || !folderWritable || !MayWrite(path.file);
  access.name = path.file;
  access.flags = (access.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
  // A -wal file holds committed changes that an immutable open would skip.
  if (access.readOnly && !folderWritable && !Exists(path.Companion("-wal"))) {
    access.name = ImmutableUri(path.file);
    access.flags |= SQLITE_OPEN_URI;
  }
  return access;
}

FileAccess NewFileAccess(const DatabasePath& path) {
  return FileAccess{false, path.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW};
}

}  // namespace engine
