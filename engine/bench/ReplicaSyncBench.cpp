// replica_sync_bench [--rows N] [--changed N] [--folder DIR]
//
// What an exchange between two replicas costs against copying the whole
// file: a table of --rows rows (default 1,000,000) is made replicable and
// copied by MakeReplica; --changed of its rows (default 10,000, spread over
// the table) are changed in the design master, and Synchronize
// (dbRepExportChanges) moves them to the replica. Prints the time of each
// stage (wall clock), the changeset's bytes and the file's bytes, and the
// time of copying the file whole (read, written and synced). Calls the
// replication room directly (engine/replication), in one process.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/replication/Exchange.h"
#include "engine/replication/MakeReplica.h"
#include "engine/replication/Replica.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace {

using engine::Connection;
using engine::Statement;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file copied to path whole, as a program without replication would
// send it: read, written, synced.
void CopyWhole(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    std::fprintf(stderr, "cannot copy %s\n", from.c_str());
    std::exit(1);
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
      std::fprintf(stderr, "cannot write %s\n", to.c_str());
      std::exit(1);
    }
  }
  fsync(out);
  close(in);
  close(out);
}

long Argument(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return std::atol(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = Argument(argc, argv, "--rows", 1000000);
  const long changed = Argument(argc, argv, "--changed", 10000);
  std::string folder = std::filesystem::temp_directory_path() / "replica_sync_bench";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--folder") folder = argv[i + 1];
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string master = folder + "/Master.mdb";
  const std::string replica = folder + "/Replica.mdb";
  try {
    double fill = Seconds([&] {
      Connection db(master, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
      db.Exec("PRAGMA journal_mode=WAL");
      db.Exec("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Name TEXT, Amount INTEGER)");
      db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
              ") INSERT INTO Big SELECT i, 'customer ' || i, i * 7 FROM n");
    });
    double replicable = Seconds([&] {
      Connection db(master, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
      db.Exec("BEGIN IMMEDIATE");
      engine::replication::MakeReplicable(db.get());
      db.Exec("COMMIT");
      db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    });
    double made = Seconds([&] {
      engine::replication::ReplicaRequest request;
      request.source = master;
      request.destination = replica;
      engine::replication::MakeReplica(request);
    });
    const long step = std::max(1L, rows / std::max(1L, changed));
    double change = Seconds([&] {
      Connection db(master, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
      db.Exec("UPDATE Big SET Amount = Amount + 1, Name = Name || ' (changed)' WHERE ID % " + std::to_string(step) +
              " = 0 AND ID <= " + std::to_string(step * changed));
    });
    engine::replication::ExchangeReport report;
    double exchange = Seconds([&] {
      report = engine::replication::Synchronize(master, replica, engine::replication::Direction::Export);
    });
    {
      Connection db(master, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
      db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const auto fileBytes = std::filesystem::file_size(master);
    double copy = Seconds([&] { CopyWhole(master, folder + "/Copy.mdb"); });
    std::printf("rows %ld, changed %ld\n", rows, changed);
    std::printf("fill (SQLite alone)           %8.3f s\n", fill);
    std::printf("Replicable (rows tracked)     %8.3f s\n", replicable);
    std::printf("MakeReplica (whole copy)      %8.3f s\n", made);
    std::printf("change (tracked UPDATE)       %8.3f s\n", change);
    std::printf("Synchronize (export)          %8.3f s  rows %zu, changeset %zu bytes\n", exchange, report.rowsSent,
                report.changesetBytes);
    std::printf("copy of the whole file        %8.3f s  file %ju bytes\n", copy, static_cast<std::uintmax_t>(fileBytes));
  } catch (const engine::DaoException& failure) {
    std::fprintf(stderr, "replica_sync_bench: %s\n", failure.what());
    return 1;
  }
  std::filesystem::remove_all(folder);
  return 0;
}
