// Faults of the file system under the engine: a disk that fills up and files
// or folders that cannot be written. The call that cannot write fails with
// DAO's error, no later and never silently; what was committed before stays;
// the file stays sound and opens afterwards.
#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/TextConversion.h"
#include "reliability/support/DaoCall.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/EngineBounds.h"
#include "reliability/support/EntryTable.h"
#include "reliability/support/FileAudit.h"
#include "reliability/support/LiveCounts.h"
#include "reliability/support/TempFolder.h"

namespace reliability {
namespace {

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// The HRESULT that one word of a child's answers gives in Hex's form. A word
// that is no such number fails the test with the whole answer, which then
// tells what the child met instead.
std::optional<HRESULT> HexWord(const std::string& word, const std::string& answers) {
  const char* const end = word.data() + word.size();
  const char* const begin = word.rfind("0x", 0) == 0 ? word.data() + 2 : word.data();
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, 16);
  if (begin == end || error != std::errc() || stop != end) {
    ADD_FAILURE() << "'" << word << "' is not an HRESULT; the child answered: " << answers;
    return std::nullopt;
  }
  return static_cast<HRESULT>(value);
}

bool IsSkip(const std::string& answers) { return answers.rfind("skip", 0) == 0; }

// Limits the size of every file this process writes, for as long as it
// lives; writes beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

// A database with Table1 and rows 1..3, closed again.
void MakeThreeRows(const std::string& path) {
  const DaoSession session;
  ComPtr<dao::Database> database = session.CreateDatabase(path);
  DefineEntryTable(session, *database.get());
  ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
  for (int row = 1; row <= 3; ++row) AddEntry(session, *table.get(), row);
  session.Check(table->Close(), "Recordset.Close");
  session.Check(database->Close(), "Database.Close");
}

void ExpectSoundWithRows(const std::string& path, std::int64_t rows) {
  {
    const DaoSession session;
    const TableView view = InspectWithDao(session, path);
    EXPECT_TRUE(view.opened && view.fault.empty()) << view.fault;
    EXPECT_EQ(view.rows, rows);
  }
  const SqliteView file = InspectWithSqlite(path);
  EXPECT_EQ(file.integrity, "ok") << file.fault;
  EXPECT_EQ(file.rows, rows);
  EXPECT_EQ(LiveCounts::Now().engineObjects, 0);
}

TEST(FileSystemFault, FullDiskFailsTheCommitThatCannotWrite) {
  const TempFolder folder("fulldisk");
  const std::string path = folder.File("Full.mdb");
  std::int64_t committed = 0;
  HRESULT failure = S_OK;
  {
    const DaoSession session;
    ComPtr<dao::Database> database = session.CreateDatabase(path);
    DefineEntryTable(session, *database.get());
    ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
    dao::Workspace& workspace = session.Workspace();
    {
      const FileSizeLimit limit(512 * 1024);
      // Transactions of 500 rows until one cannot be written; each call's
      // own answer tells which.
      for (std::int64_t row = 1; failure == S_OK && row < 1000000; row += 500) {
        failure = workspace.BeginTrans();
        for (std::int64_t r = row; failure == S_OK && r < row + 500; ++r) {
          failure = table->AddNew();
          if (failure == S_OK)
            failure = table->put_Collect(OwnedVariant::Text(kTextField).get(), OwnedVariant::Text(EntryText(r)).get());
          if (failure == S_OK) failure = table->Update();
        }
        if (failure == S_OK) failure = workspace.CommitTrans();
        if (failure == S_OK) committed = row + 499;
      }
      ASSERT_NE(dao::DaoErrorNumber(failure), 0u) << "the full disk gave " << Hex(failure) << " after " << committed
                                                  << " rows";
      // Whatever was left open is given up; the engine must say so calmly.
      HRESULT rolledBack = workspace.Rollback();
      EXPECT_TRUE(SUCCEEDED(rolledBack) || dao::DaoErrorNumber(rolledBack) != 0) << Hex(rolledBack);
    }
    EXPECT_GT(committed, 0);
    HRESULT closed = table->Close();
    EXPECT_TRUE(SUCCEEDED(closed) || dao::DaoErrorNumber(closed) != 0) << Hex(closed);
    closed = database->Close();
    EXPECT_TRUE(SUCCEEDED(closed) || dao::DaoErrorNumber(closed) != 0) << Hex(closed);
  }
  ExpectSoundWithRows(path, committed);
}

TEST(FileSystemFault, FullDiskFailsTheImplicitCommitNotLater) {
  const TempFolder folder("fulldisk");
  const std::string path = folder.File("Full.mdb");
  std::int64_t written = 0;
  HRESULT failure = S_OK;
  {
    const DaoSession session;
    ComPtr<dao::Database> database = session.CreateDatabase(path);
    DefineEntryTable(session, *database.get());
    ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
    {
      const FileSizeLimit limit(256 * 1024);
      for (std::int64_t row = 1; failure == S_OK && row < 1000000; ++row) {
        failure = table->AddNew();
        if (failure == S_OK)
          failure = table->put_Collect(OwnedVariant::Text(kTextField).get(), OwnedVariant::Text(EntryText(row)).get());
        if (failure == S_OK) failure = table->Update();
        if (failure == S_OK) written = row;
      }
      ASSERT_NE(dao::DaoErrorNumber(failure), 0u) << "the full disk gave " << Hex(failure);
    }
    HRESULT closedTable = table->Close();
    EXPECT_TRUE(SUCCEEDED(closedTable) || dao::DaoErrorNumber(closedTable) != 0) << Hex(closedTable);
    HRESULT closed = database->Close();
    EXPECT_TRUE(SUCCEEDED(closed) || dao::DaoErrorNumber(closed) != 0) << Hex(closed);
  }
  // The rows of implicit commits that succeeded are there; the failed one's
  // rows are not, and nothing else is missing.
  const SqliteView file = InspectWithSqlite(path);
  EXPECT_EQ(file.integrity, "ok") << file.fault;
  EXPECT_TRUE(file.fault.empty()) << file.fault;
  EXPECT_LE(file.rows, written);
  EXPECT_GE(file.rows, written - kImplicitCommitRows);
  ExpectSoundWithRows(path, file.rows);
}

// Runs body in a child process; its text comes back, with a note when the
// child died instead of ending.
std::string RunInChild(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    std::string text;
    try {
      text = body();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    }
    const ssize_t ignored = write(ends[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) text += " (the child died: status " + std::to_string(status) + ")";
  return text;
}

// body in a child that may not write what its owner may not. Run as root,
// the child becomes "nobody" (no groups of root's kept), but only after it
// has started OLE and created DAO's engine: those read the class registry and
// load the engine from the build tree, which may sit where nobody cannot go
// (a checkout under /root or a folder made by mktemp -d). What body touches
// afterwards, under folder, it touches as nobody. The answer is "skip: ..."
// with the reason when the child cannot drop root or cannot reach folder.
std::string RunUnprivileged(const std::string& folder, const std::function<std::string(const DaoSession&)>& body) {
  return RunInChild([&]() -> std::string {
    const DaoSession session;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      return std::string("skip: cannot become nobody: ") + std::strerror(errno);
    if (access(folder.c_str(), X_OK) != 0)
      return "skip: " + folder + " cannot be reached as user " + std::to_string(geteuid()) + ": " +
             std::strerror(errno) + " (TMPDIR sits in a folder closed to others?)";
    return body(session);
  });
}

// Fills a table on a 256 KiB tmpfs, mounted in a mount namespace of a child
// process's own, until a call fails; then opens the file with the engine and
// with SQLite. The answers, as words, or "skip" where no mount is allowed.
std::string FillFullTmpfs(const TempFolder& folder) {
  return RunInChild([&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=256k") != 0)
      return "skip: no mount namespace here";
    const std::string path = folder.File("Full.mdb");
    std::ostringstream out;
    std::int64_t written = 0;
    HRESULT failure = S_OK;
    {
      const DaoSession session;
      ComPtr<dao::Database> database;
      failure = session.TryCreateDatabase(path, database);
      if (SUCCEEDED(failure)) {
        DefineEntryTable(session, *database.get());
        ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
        for (std::int64_t row = 1; failure == S_OK && row < 1000000; ++row) {
          failure = table->AddNew();
          if (failure == S_OK)
            failure = table->put_Collect(OwnedVariant::Text(kTextField).get(), OwnedVariant::Text(EntryText(row)).get());
          if (failure == S_OK) failure = table->Update();
          if (failure == S_OK) written = row;
        }
        table->Close();
        database->Close();
      }
    }
    out << "failure " << Hex(failure) << " written " << written;
    const DaoSession session;
    const TableView view = InspectWithDao(session, path);
    const SqliteView file = InspectWithSqlite(path);
    out << " engine " << (view.opened && view.fault.empty() ? "sound" : "fault:" + view.fault) << " rows "
        << view.rows << " integrity " << file.integrity << " sqliterows " << file.rows;
    return out.str();
  });
}

// A real full disk: the call that cannot write gives DAO's error, and the
// file then opens, sound, holding only committed rows.
TEST(FileSystemFault, FullTmpfsFailsTheCallThatCannotWrite) {
  const TempFolder folder("tmpfs");
  const std::string answers = FillFullTmpfs(folder);
  if (IsSkip(answers)) GTEST_SKIP() << answers;
  std::istringstream words(answers);
  std::string word, failure, engineVerdict, integrity;
  std::int64_t written = -1, rows = -1, sqliteRows = -1;
  words >> word >> failure >> word >> written >> word >> engineVerdict >> word >> rows >> word >> integrity >> word >>
      sqliteRows;
  const std::optional<HRESULT> failed = HexWord(failure, answers);
  if (!failed) return;
  EXPECT_NE(dao::DaoErrorNumber(*failed), 0u) << answers;
  EXPECT_EQ(engineVerdict, "sound") << answers;
  EXPECT_EQ(integrity, "ok") << answers;
  EXPECT_EQ(rows, sqliteRows) << answers;
  EXPECT_LE(rows, written) << answers;
  EXPECT_GE(rows, written - kImplicitCommitRows) << answers;
}

// A full disk is DAO's 3026 "Not enough space on disk".
TEST(FileSystemFault, FullDiskGivesNotEnoughSpaceOnDisk) {
  const TempFolder folder("tmpfs");
  const std::string answers = FillFullTmpfs(folder);
  if (IsSkip(answers)) GTEST_SKIP() << answers;
  EXPECT_EQ(answers.substr(0, 18), "failure 0x800A0BD2") << answers;
}

// Opens the database in session, reads it, then tries to add a row: the
// answers of each step, one word each.
std::string OpenReadWrite(const DaoSession& session, const std::string& path, bool readOnlyOpen) {
  std::ostringstream out;
  ComPtr<dao::Database> database;
  const HRESULT opened = session.TryOpenDatabase(path, readOnlyOpen, database);
  out << "open " << Hex(opened);
  if (FAILED(opened)) return out.str();
  ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
  LONG count = -1;
  session.Check(table->get_RecordCount(&count), "RecordCount");
  out << " rows " << count;
  HRESULT hr = table->AddNew();
  out << " addnew " << Hex(hr);
  if (SUCCEEDED(hr)) {
    hr = table->put_Collect(OwnedVariant::Text(kTextField).get(), OwnedVariant::Text(EntryText(4)).get());
    out << " collect " << Hex(hr);
    hr = table->Update();
    out << " update " << Hex(hr);
    if (FAILED(hr)) table->CancelUpdate();
  }
  out << " close " << Hex(table->Close()) << " " << Hex(database->Close());
  return out.str();
}

// The first failing step of OpenReadWrite's answers must be AddNew or
// Update (or, when the open may refuse, the open), and must fail with DAO's
// error.
void ExpectRefusedAtFirstWrite(const std::string& answers, bool openMayRefuse = false) {
  std::istringstream words(answers);
  std::string step, value;
  std::string failedStep;
  unsigned failedNumber = 0;
  while (words >> step >> value) {
    if (step == "rows") {
      EXPECT_EQ(value, "3") << answers;
      continue;
    }
    if (step == "close") {
      words >> value;
      continue;
    }
    const std::optional<HRESULT> hr = HexWord(value, answers);
    if (!hr) return;
    if (FAILED(*hr) && failedStep.empty()) {
      failedStep = step;
      failedNumber = dao::DaoErrorNumber(*hr);
    }
  }
  EXPECT_TRUE(failedStep == "addnew" || failedStep == "update" || (openMayRefuse && failedStep == "open"))
      << "first failure at '" << failedStep << "': " << answers;
  EXPECT_NE(failedNumber, 0u) << "no DAO error: " << answers;
}

TEST(FileSystemFault, ReadOnlyOpenRefusesTheFirstWrite) {
  const TempFolder folder("readonly");
  const std::string path = folder.File("Locked.mdb");
  MakeThreeRows(path);
  const std::string answers = OpenReadWrite(DaoSession(), path, true);
  ExpectRefusedAtFirstWrite(answers);
  EXPECT_NE(answers.find("addnew 0x800A0BD3"), std::string::npos) << "AddNew gives 3027: " << answers;
  ExpectSoundWithRows(path, 3);
}

struct Protection {
  const char* label;
  mode_t file;
  mode_t folder;
};

// Every protection of file and folder, run by a user who may not write
// what they protect; ExpectAnswers judges each run's answers.
void ForEachProtection(const std::function<void(const std::string& answers)>& expectAnswers) {
  for (const Protection p : {Protection{"read-only file", 0444, 0755}, Protection{"read-only folder", 0644, 0555},
                             Protection{"both read-only", 0444, 0555}}) {
    const TempFolder folder("readonly");
    const std::string path = folder.File("Locked.mdb");
    MakeThreeRows(path);
    ASSERT_EQ(chmod(path.c_str(), p.file), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), p.folder), 0);
    const std::string answers =
        RunUnprivileged(folder.Path(), [&](const DaoSession& session) { return OpenReadWrite(session, path, false); });
    SCOPED_TRACE(p.label);
    if (IsSkip(answers)) GTEST_SKIP() << answers;
    expectAnswers(answers);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ExpectSoundWithRows(path, 3);
  }
}

TEST(FileSystemFault, ReadOnlyFileOrFolderIsRefusedWithDaoError) {
  ForEachProtection([](const std::string& answers) { ExpectRefusedAtFirstWrite(answers, true); });
}

// A file that can be read opens; the refusal belongs to the first write.
TEST(FileSystemFault, ReadOnlyFileOrFolderOpensAndRefusesTheFirstWrite) {
  ForEachProtection([](const std::string& answers) { ExpectRefusedAtFirstWrite(answers); });
}

// A folder that may not be written: CreateDatabase says so, with DAO's
// "Couldn't open file" and the reason, and leaves the folder as it was.
TEST(FileSystemFault, CreateInAReadOnlyFolderSaysWhy) {
  const TempFolder folder("readonly");
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  const std::string answers = RunUnprivileged(folder.Path(), [&](const DaoSession& session) -> std::string {
    ComPtr<dao::Database> database;
    const HRESULT hr = session.TryCreateDatabase(folder.File("New.mdb"), database);
    ComPtr<dao::Errors> errors;
    ComPtr<dao::Error> error;
    OwnedBstr description;
    if (FAILED(session.Engine().get_Errors(errors.Out())) ||
        FAILED(errors->get_Item(OwnedVariant::I2(0).get(), error.Out())) ||
        FAILED(error->get_Description(description.Out())))
      return Hex(hr) + " without a description";
    return Hex(hr) + " " + description.Text();
  });
  if (IsSkip(answers)) GTEST_SKIP() << answers;
  EXPECT_EQ(answers.substr(0, 10), Hex(dao::DaoHResult(dao::errCannotOpenFile))) << answers;
  EXPECT_NE(answers.find("Permission denied"), std::string::npos) << answers;
  EXPECT_NE(answers.find("New.mdb"), std::string::npos) << answers;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// What a create that may have been cut short left in its folder: "nothing",
// "whole" (the file, sound, with the engine's tables, that the engine
// opens, and at most its own -wal and -shm), or what is wrong.
std::string JudgeCreation(const TempFolder& folder, const std::string& name) {
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    entries.insert(entry.path().filename().string());
  if (entries.empty()) return "nothing";
  std::string listing;
  for (const auto& entry : entries) listing += " " + entry;
  if (!entries.count(name)) return "strays without a file:" + listing;
  for (const auto& entry : entries)
    if (entry != name && entry != name + "-wal" && entry != name + "-shm") return "a stray:" + listing;
  const std::string path = folder.File(name);
  const SqliteView file = InspectWithSqlite(path);
  if (file.integrity != "ok") return "not sound (" + file.integrity + file.fault + "):" + listing;
  if (!file.catalogPresent) return "without the engine's tables:" + listing;
  const DaoSession session;
  const TableView view = InspectWithDao(session, path);
  if (!view.opened || !view.fault.empty()) return "the engine cannot open it (" + view.fault + "):" + listing;
  return "whole";
}

constexpr unsigned kDiskFull = 3026;

// Whether a create ended, failed or was killed, and what it left.
struct CreationEnd {
  std::string answer;  // the child's report, with a note when it died
  std::string left;    // JudgeCreation's verdict
  std::string How() const {
    if (answer.find("the child died") != std::string::npos) return "killed";
    return answer.rfind("made", 0) == 0 ? "made" : "failed";
  }
};

// Creates name in folder in a child process whose files may grow to limit
// bytes; beyond it a write raises SIGXFSZ (which kills) or, when
// ignoreSignal, fails with EFBIG.
CreationEnd CreateUnderFileSizeLimit(const TempFolder& folder, const std::string& name, const std::string& locale,
                                     rlim_t limit, bool ignoreSignal) {
  CreationEnd end;
  end.answer = RunInChild([&]() -> std::string {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const DaoSession session;
    if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &size);
    ComPtr<dao::Database> database;
    const HRESULT hr = session.Workspace().CreateDatabase(OwnedBstr(folder.File(name)).get(), OwnedBstr(locale).get(),
                                                          OwnedVariant::Omitted().get(), database.Out());
    if (FAILED(hr)) return "failed " + Hex(hr);
    return "made, closed " + Hex(database->Close());
  });
  end.left = JudgeCreation(folder, name);
  return end;
}

// The byte limits to try: every 512 bytes from 0 past the largest file a
// create writes (the new file, its -shm and the first frames of its -wal),
// and each side of those files' sizes.
std::vector<rlim_t> CreationLimits() {
  const TempFolder folder("limits");
  {
    const DaoSession session;
    ComPtr<dao::Database> database = session.CreateDatabase(folder.File("Size.mdb"));
    session.Check(database->Close(), "Database.Close");
  }
  const rlim_t file = std::filesystem::file_size(folder.File("Size.mdb"));
  constexpr rlim_t kShm = 32768;
  const rlim_t top = std::max(file, kShm) + 8192;
  std::vector<rlim_t> limits;
  for (rlim_t limit = 0; limit <= top; limit += 512) limits.push_back(limit);
  for (const rlim_t edge : {file, kShm})
    for (const rlim_t near : {edge - 1, edge + 1}) limits.push_back(near);
  return limits;
}

// A kill or a full disk at any moment of a create leaves no file and no
// companion, or the whole new file; a create that fails says so with 3026
// and leaves nothing at all.
TEST(FileSystemFault, CreationCutShortLeavesNothingOrAWholeFile) {
  const std::vector<rlim_t> limits = CreationLimits();
  const std::string german = ";LANGID=0x0407;CP=1252;COUNTRY=0";
  for (const std::string& locale : {std::string(dao::dbLangGeneral), german}) {
    for (const bool ignoreSignal : {false, true}) {
      std::set<std::string> outcomes;
      for (const rlim_t limit : limits) {
        const TempFolder folder("creation");
        const CreationEnd end = CreateUnderFileSizeLimit(folder, "New.mdb", locale, limit, ignoreSignal);
        SCOPED_TRACE(locale + (ignoreSignal ? ", writes fail" : ", SIGXFSZ kills") + ", limit " +
                     std::to_string(limit) + ": " + end.answer);
        EXPECT_TRUE(end.left == "nothing" || end.left == "whole") << end.left;
        if (end.How() == "failed") {
          EXPECT_EQ(end.answer, "failed " + Hex(MakeDaoHResult(kDiskFull)));
          EXPECT_EQ(end.left, "nothing");
        }
        if (end.How() == "made") {
          EXPECT_EQ(end.left, "whole");
        }
        outcomes.insert(end.How() + " " + end.left);
      }
      // The limits reach both ends: creates cut short and creates made.
      EXPECT_TRUE(outcomes.count("made whole")) << locale;
      EXPECT_TRUE(outcomes.count(ignoreSignal ? "failed nothing" : "killed nothing")) << locale;
    }
  }
}

// The same on a real full disk: a tmpfs of a child's own, too small for a
// new file and its companions at first, then large enough.
TEST(FileSystemFault, CreationOnAFullDiskLeavesNothingOrAWholeFile) {
  std::set<std::string> outcomes;
  for (int kilobytes = 4; kilobytes <= 64; kilobytes += 4) {
    const TempFolder folder("tmpfs");
    const std::string answer = RunInChild([&]() -> std::string {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k").c_str()) != 0)
        return "skip: no mount namespace here";
      std::string text;
      {
        const DaoSession session;
        ComPtr<dao::Database> database;
        const HRESULT hr = session.TryCreateDatabase(folder.File("New.mdb"), database);
        text = FAILED(hr) ? "failed " + Hex(hr) : "made, closed " + Hex(database->Close());
      }
      return text + "; " + JudgeCreation(folder, "New.mdb");
    });
    if (answer.rfind("skip", 0) == 0) GTEST_SKIP() << answer;
    SCOPED_TRACE(std::to_string(kilobytes) + " KiB: " + answer);
    const bool failed = answer.rfind("failed", 0) == 0;
    EXPECT_EQ(answer.substr(answer.find("; ") + 2), failed ? "nothing" : "whole");
    if (failed) {
      EXPECT_EQ(answer.substr(0, 17), "failed " + Hex(MakeDaoHResult(kDiskFull)));
    }
    outcomes.insert(failed ? "failed" : "made");
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"failed", "made"}));
}

}  // namespace
}  // namespace reliability
