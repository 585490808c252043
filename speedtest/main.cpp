// speedtest: the side-by-side speed comparison of Tempix (the DAO wrapper),
// Rapalo (DAO's interfaces directly), the best C program (the limit),
// SQLite's C API used plainly (the reference), SQLiteCpp, SOCI and Qt SQL;
// with --instructions, their instructions per row under callgrind. See
// Options.h for the command line.
#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "speedtest/ChartWriter.h"
#include "speedtest/Comparison.h"
#include "speedtest/Contenders.h"
#include "speedtest/InProcessContender.h"
#include "speedtest/InstructionRuns.h"
#include "speedtest/InstructionTable.h"
#include "speedtest/MachineInfo.h"
#include "speedtest/Options.h"
#include "speedtest/ReportWriters.h"
#include "speedtest/Targets.h"
#include "platform/postgres/PostgresServer.h"

namespace {

using namespace speedtest;

// Reads the /proc/self/exe link, which is Linux only, to get this program's own path. It is used
// to find sibling programs and is handed to Comparison and CountInstructions.
std::filesystem::path SelfProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// Installed, the programs sit beside speedtest; in the build tree, where the
// build put them.
std::filesystem::path DefaultProgram(const char* BuiltAt, std::string_view Name) {
  // Prefers the program beside this binary if it exists, or if no build path was compiled in. For
  // example, with BuiltAt "" it returns Beside even when that file is missing. Otherwise it
  // returns the build tree's path.
  const std::filesystem::path Beside = SelfProgram().parent_path() / Name;
  if (BuiltAt[0] == '\0' || std::filesystem::exists(Beside))
    return Beside;
  return BuiltAt;
}

#ifndef SPEEDTEST_TEMPIX_PROGRAM
// An empty default means DefaultProgram looks only beside this binary.
#define SPEEDTEST_TEMPIX_PROGRAM ""
#endif
#ifndef SPEEDTEST_RAPALO_PROGRAM
#define SPEEDTEST_RAPALO_PROGRAM ""
#endif
#ifndef SPEEDTEST_BESTC_PROGRAM
#define SPEEDTEST_BESTC_PROGRAM ""
#endif
inline constexpr std::string_view BestCProgramName = "speedtest_bestc";

// Child mode: runs the one named contender in this process and prints its report on stdout,
// flushed.
int RunContender(const ContenderOptions& Options, int Argc, char** Argv) {
  // Kept optional so that only the Qt SQL contender constructs a QCoreApplication.
  std::optional<QCoreApplication> Application;
  if (Options.Name == QtSqlName)
    Application.emplace(Argc, Argv);  // Qt SQL loads its driver as a plugin
  const ContenderReport Report = RunInProcessContender(Options.Name, Options.Records);
  std::cout << WriteContenderReport(Report) << '\n' << std::flush;
  return 0;
}

// Throws a runtime_error naming the file if it cannot be opened, or if the stream is bad after
// closing. On success it logs the path to stderr.
void WriteFile(const std::filesystem::path& File, const std::function<void(std::ostream&)>& Write) {
  std::ofstream Out(File);
  if (!Out)
    throw std::runtime_error("cannot write " + File.string());
  Write(Out);
  // Closing explicitly flushes the buffered output here, so that a failed flush shows in the
  // stream state before the second check.
  Out.close();
  if (!Out)
    throw std::runtime_error("cannot write " + File.string());
  std::cerr << "wrote " << File.string() << '\n';
}

// Gives the children the login of a server that speedtest started, in
// libpq's own variables (this process's environment, which only its own user
// reads; the server and its password go when speedtest ends).
void ExportLogin(const pgserver::Login& Login) {
  // Overwrite flag 1 replaces any libpq variables already set, so the children reach speedtest's
  // own server. This runs only when the server is owned. Otherwise the caller's PGHOST settings
  // stay in effect.
  setenv("PGHOST", Login.host.c_str(), 1);
  setenv("PGPORT", std::to_string(Login.port).c_str(), 1);
  setenv("PGUSER", Login.user.c_str(), 1);
  setenv("PGPASSWORD", Login.password.c_str(), 1);
  setenv("PGDATABASE", Login.database.c_str(), 1);
}

// Options is taken by value because a server failure is recorded into it. The comparison still
// runs after such a failure.
int RunComparison(ComparisonOptions Options, int Argc, char** Argv) {
  std::filesystem::create_directories(Options.OutFolder);
  std::optional<pgserver::AvailableServer> Server;
  if (AnyOnServer(Options.Contenders)) {
    try {
      Server.emplace();
      if (Server->Owned())
        ExportLogin(Server->LoginOf());
      std::cerr << "server contenders on " << (Server->Owned() ? "a server of speedtest's own at " : "PGHOST ")
                << Server->LoginOf().host << '\n';
    } catch (const std::exception& Error) {
      // The server's failure becomes a message in the options instead of ending the program.
      Options.ServerFailure = std::string("no PostgreSQL server: ") + Error.what();
    }
  }
  const MachineInfo Machine = DescribeMachine();
  std::cerr << "speedtest on " << Machine.Machine << '\n';

  Comparison Runner(Options, SelfProgram(), std::cerr);
  const std::vector<CountRuns> Measured = Runner.Run();

  std::vector<CountSummary> Summaries;
  bool AnyFailure = false;
  for (const CountRuns& Runs : Measured) {
    Summaries.push_back(Summarize(Runs));
    // Any contender failure at any record count is noted. The tables and files are still written,
    // and the exit status becomes 1 at the end.
    for (const ContenderRuns& Each : Runs.Contenders)
      AnyFailure = AnyFailure || !Each.Failure.empty();
  }
  std::cout << "speedtest on " << Machine.Machine << ", " << Machine.Date << "\n\n";
  for (const CountSummary& Summary : Summaries) {
    WriteTable(std::cout, Summary, Options.Runs);
    WriteTargets(std::cout, CheckTargets(Summary));
    std::cout << '\n';
  }
  const std::vector<TargetCheck> Memory = CheckMemoryTargets(Summaries);
  if (!Memory.empty()) {
    WriteTargets(std::cout, Memory);
    std::cout << '\n';
  }
  std::cout << std::flush;

  // The file name carries every record count. For example, counts 1000 and 100000 give
  // "speedtest-1000-100000".
  std::string Base = "speedtest";
  for (std::int64_t Records : Options.Records) {
    Base += '-';
    Base += std::to_string(Records);
  }
  const std::filesystem::path Out = Options.OutFolder;
  WriteFile(Out / (Base + ".csv"), [&](std::ostream& File) { WriteCsv(File, Summaries); });
  WriteFile(Out / (Base + ".json"),
            [&](std::ostream& File) { WriteJson(File, Summaries, Options.Runs, Machine); });

  // Qt starts only now, after the measurements, so that it adds nothing to
  // the memory of the forked contenders.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The setenv just above uses overwrite 0, which keeps any QT_QPA_PLATFORM the user set.
  // Otherwise "offscreen" lets Qt draw without a display.
  QApplication Application(Argc, Argv);
  DrawStageCharts(Out / (Base + ".png"), Summaries, Options.Runs, Machine);
  std::cerr << "wrote " << (Out / (Base + ".png")).string() << '\n';
  // The per-row chart is drawn only when more than one record count was measured.
  if (Summaries.size() > 1) {
    DrawPerRowCharts(Out / (Base + "-per-row.png"), Summaries, Options.Runs, Machine);
    std::cerr << "wrote " << (Out / (Base + "-per-row.png")).string() << '\n';
  }
  if (AnyFailure)
    std::cerr << "speedtest: some contenders failed; see the table\n";
  return AnyFailure ? 1 : 0;
}

int RunInstructionCounts(const InstructionOptions& Options) {
  const std::filesystem::path Valgrind = FindValgrind();
  const MachineInfo Machine = DescribeMachine();
  std::cerr << "speedtest --instructions on " << Machine.Machine << '\n';
  const InstructionCounts Counts = CountInstructions(Options, SelfProgram(), Valgrind, std::cerr);
  // The same lambda writes both stdout and the file, so the two are identical.
  const auto Write = [&](std::ostream& Out) {
    Out << "speedtest --instructions on " << Machine.Machine << ", " << Machine.Date << "\n\n";
    WriteInstructionTable(Out, Counts);
    Out << '\n';
    WriteTargets(Out, CheckInstructionTargets(Counts));
  };
  Write(std::cout);
  std::cout << std::flush;
  std::filesystem::create_directories(Options.Which.OutFolder);
  // The name uses the first two record counts. For example, 1000 and 100000 give
  // speedtest-instructions-1000-100000.txt.
  WriteFile(Options.Which.OutFolder / ("speedtest-instructions-" + std::to_string(Counts.Records[0]) + "-" +
                                       std::to_string(Counts.Records[1]) + ".txt"),
            Write);
  // This is checked only after the table is written, so the file exists even when a contender
  // failed. The function returns 1 at the first failure.
  for (const ContenderInstructions& Each : Counts.Contenders)
    if (!Each.Failure.empty()) {
      std::cerr << "speedtest: some contenders failed; see the table\n";
      return 1;
    }
  return 0;
}

}  // namespace

// Dispatches in order: help, one contender, instruction counts, and otherwise the comparison. An
// invalid_argument prints the usage and exits 2. Any other exception exits 1.
int main(int Argc, char** Argv) {
  try {
    // Argv + 1 skips the program's own name.
    const std::vector<std::string_view> Arguments(Argv + 1, Argv + Argc);
    const ParsedCommandLine Parsed =
        ParseCommandLine(Arguments, DefaultProgram(SPEEDTEST_TEMPIX_PROGRAM, TempixName),
                         DefaultProgram(SPEEDTEST_RAPALO_PROGRAM, RapaloName),
                         DefaultProgram(SPEEDTEST_BESTC_PROGRAM, BestCProgramName));
    if (std::holds_alternative<HelpRequest>(Parsed)) {
      std::cout << Usage;
      return 0;
    }
    if (const auto* One = std::get_if<ContenderOptions>(&Parsed))
      return RunContender(*One, Argc, Argv);
    if (const auto* Counting = std::get_if<InstructionOptions>(&Parsed))
      return RunInstructionCounts(*Counting);
    return RunComparison(std::get<ComparisonOptions>(Parsed), Argc, Argv);
  } catch (const std::invalid_argument& Error) {
    std::cerr << "speedtest: " << Error.what() << '\n' << Usage;
    return 2;
  } catch (const std::exception& Error) {
    std::cerr << "speedtest: " << Error.what() << '\n';
    return 1;
  }
}
