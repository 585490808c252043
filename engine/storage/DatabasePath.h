// What a database's name means on disk.
//
// A name is a file name, relative to the current folder unless it begins
// with "/", and nothing else. SQLite reads a name that begins with "file:"
// as a URI (Debian builds it to, for every open, whatever its flags say) and
// ":memory:" or "" as no file at all; the engine therefore hands SQLite only
// the absolute path made here, which begins with "/" and which SQLite can
// read as nothing but a path. ":memory:", "file:x.mdb" or "x.mdb?mode=memory"
// are files of those names in the current folder.
//
// The path's folder holds no symbolic link (SQLite resolves them itself and
// keeps the -wal and -shm beside the file they lead to: the engine looks for
// those files where SQLite will).
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct DatabasePath {
  std::string file;    // absolute
  std::string folder;  // absolute, the folder that holds file
  // The file SQLite keeps beside this one: "-wal", "-shm" or "-journal".
  std::string Companion(std::string_view suffix) const { return file + std::string(suffix); }
};

// For CreateDatabase: the folder must exist (3044); the file itself is not
// looked at. A name with NUL inside, or none at all, is 3125; one that names
// a folder ("x/", "..") is 3044.
DatabasePath NewDatabasePath(const std::string& name);

// For OpenDatabase: the file must exist (3024; 3044 when its folder does
// not); a symbolic link leads to the file it names, whose companions SQLite
// uses. No permission to look is 3051.
DatabasePath ExistingDatabasePath(const std::string& name);

}  // namespace engine
