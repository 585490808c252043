// reliability_fill --rows N (--transaction T | --implicit [--idle-after K]) [--file NAME]
//
// Fills Table1 of a new database in the current folder through DAO's
// interfaces, as the programs do, and tells on standard output, one line at
// a time and unbuffered, how far it got:
//   "ready"            the database and its table exist
//   "committed <row>"  CommitTrans returned for the rows up to <row>
//                      (--transaction: T rows per explicit transaction)
//   "written <row>"    Update returned for <row>
// With --implicit it opens no transaction of its own: the rows go into the
// engine's implicit one.
//   "idle"             (--idle-after K) K rows are written; it makes no call
//                      any more and waits to be killed
//   "done"             the recordset and the database are closed
// The crash test kills it at a random moment and compares the file with
// what it was told.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "reliability/support/DaoSession.h"
#include "reliability/support/EntryTable.h"

namespace {

struct Options {
  std::int64_t rows = 0;
  std::int64_t transactionRows = 0;  // 0: implicit
  std::int64_t idleAfter = 0;        // 0: never
  std::string file = "Driver.mdb";
};

bool ReadCount(std::string_view text, std::int64_t* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value > 0;
}

bool Parse(int argc, char** argv, Options* options) {
  bool implicit = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--rows" && hasValue) {
      if (!ReadCount(argv[++i], &options->rows)) return false;
    } else if (arg == "--transaction" && hasValue) {
      if (!ReadCount(argv[++i], &options->transactionRows)) return false;
    } else if (arg == "--implicit") {
      implicit = true;
    } else if (arg == "--idle-after" && hasValue) {
      if (!ReadCount(argv[++i], &options->idleAfter)) return false;
    } else if (arg == "--file" && hasValue) {
      options->file = argv[++i];
    } else {
      return false;
    }
  }
  return options->rows > 0 && (implicit != (options->transactionRows > 0)) &&
         (options->idleAfter == 0 || implicit);
}

// One whole line straight to the pipe: nothing waits in a buffer to be lost.
void Tell(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Fill(const Options& options) {
  using namespace reliability;
  const DaoSession session;
  ComPtr<dao::Database> database = session.CreateDatabase(options.file);
  DefineEntryTable(session, *database.get());
  Tell("ready");
  ComPtr<dao::Recordset> recordset = OpenEntryTable(session, *database.get());
  dao::Workspace& workspace = session.Workspace();
  std::int64_t row = 1;
  while (row <= options.rows) {
    if (options.transactionRows > 0) {
      const std::int64_t last = std::min(options.rows, row + options.transactionRows - 1);
      session.Check(workspace.BeginTrans(), "BeginTrans");
      for (; row <= last; ++row) {
        AddEntry(session, *recordset.get(), row);
        Tell("written " + std::to_string(row));
      }
      session.Check(workspace.CommitTrans(), "CommitTrans");
      Tell("committed " + std::to_string(last));
    } else {
      AddEntry(session, *recordset.get(), row);
      Tell("written " + std::to_string(row));
      if (row == options.idleAfter) {
        Tell("idle");
        for (;;) pause();
      }
      ++row;
    }
  }
  session.Check(recordset->Close(), "Recordset.Close");
  session.Check(database->Close(), "Database.Close");
  Tell("done");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs("usage: reliability_fill --rows N (--transaction T | --implicit [--idle-after K]) [--file NAME]\n",
               stderr);
    return 2;
  }
  try {
    Fill(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "reliability_fill: %s\n", e.what());
    return 1;
  }
  return 0;
}
