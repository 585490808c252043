// engine_seek_bench [--rows 10000] [--seeks 10000]
//
// Seek "=" on a unique text index through DAO's interfaces, for a profiler:
// a table of `rows` rows whose texts are the speed test's ("Entry # 1", ...;
// ASCII, a common prefix) is indexed on its text, then `seeks` Seeks find
// rows by their text as written and by their text in capitals. Each stage is
// a function of its own, so that `valgrind --tool=callgrind` gives the
// instructions of a Seek as the stage's inclusive count over `seeks` (the
// two stages are kept apart: no inlining, no folding of identical code).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/Ole.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "speedtest/enginebench/DaoRun.h"

namespace {

namespace fs = std::filesystem;

using enginebench::Check;

constexpr const char* kTable = "Keys";
constexpr const char* kTextField = "TextField";

// The speed test's table (a counter and a 30-character text) with a unique
// index "ByText" on the text, filled with `rows` rows.
void MakeIndexedTable(dao::Database* db, std::int64_t rows) {
  const ComPtr<dao::TableDef> tdf = enginebench::SpeedTestTableDef(db, kTable);
  ComPtr<dao::Index> index;
  Check(tdf->CreateIndex(OwnedVariant::Text("ByText").get(), index.Out()), "CreateIndex");
  Check(index->put_Fields(OwnedVariant::Text(kTextField).get()), "Index.Fields");
  Check(index->put_Unique(VARIANT_TRUE), "Index.Unique");
  ComPtr<dao::Indexes> indexes;
  Check(tdf->get_Indexes(indexes.Out()), "Indexes");
  Check(indexes->Append(index.get()), "Indexes.Append");
  enginebench::AppendTableDef(db, tdf.get());

  const ComPtr<dao::Recordset> rs = enginebench::OpenTable(db, kTable);
  const OwnedVariant key = OwnedVariant::Text(kTextField);
  for (std::int64_t i = 1; i <= rows; ++i) {
    Check(rs->AddNew(), "AddNew");
    Check(rs->put_Collect(key.get(), OwnedVariant::Text(enginebench::RowText(i)).get()), "Collect");
    Check(rs->Update(), "Update");
  }
  Check(rs->Close(), "Close");
}

// Seeks each key with "=" and counts the rows found.
[[gnu::noinline]] std::int64_t SeekKeys(dao::Recordset* rs, const std::vector<OwnedVariant>& keys) {
  const OwnedBstr equal("=");
  const OwnedVariant none = OwnedVariant::Omitted();
  const VARIANT& n = none.get();
  std::int64_t found = 0;
  for (const OwnedVariant& key : keys) {
    Check(rs->Seek(equal.get(), key.get(), n, n, n, n, n, n, n, n, n, n, n, n), "Seek");
    VARIANT_BOOL noMatch = VARIANT_TRUE;
    Check(rs->get_NoMatch(&noMatch), "NoMatch");
    if (!noMatch) ++found;
  }
  return found;
}

[[gnu::noinline, gnu::no_icf]] std::int64_t SeekAsWritten(dao::Recordset* rs, const std::vector<OwnedVariant>& keys) {
  return SeekKeys(rs, keys);
}

[[gnu::noinline, gnu::no_icf]] std::int64_t SeekInCapitals(dao::Recordset* rs, const std::vector<OwnedVariant>& keys) {
  return SeekKeys(rs, keys);
}

// The keys of `seeks` rows spread over 1..rows (a fixed sequence).
std::vector<OwnedVariant> Keys(std::int64_t rows, std::int64_t seeks, bool capitals) {
  std::vector<OwnedVariant> keys;
  keys.reserve(static_cast<std::size_t>(seeks));
  std::uint64_t state = 12345;
  for (std::int64_t i = 0; i < seeks; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    std::string text = enginebench::RowText(static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(rows)) + 1);
    if (capitals)
      for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    keys.push_back(OwnedVariant::Text(text));
  }
  return keys;
}

int Run(std::int64_t rows, std::int64_t seeks) {
  std::string pattern = (fs::temp_directory_path() / "engine_seek_bench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  const fs::path folder = pattern;
  int status = 0;
  {
    const enginebench::NewDatabase made = enginebench::CreateDatabaseThroughDao((folder / "Seek.mdb").string());
    const ComPtr<dao::Database>& db = made.db;
    MakeIndexedTable(db.get(), rows);
    const ComPtr<dao::Recordset> rs = enginebench::OpenTable(db.get(), kTable);
    Check(rs->put_Index(OwnedBstr("ByText").get()), "Index");
    const std::int64_t written = SeekAsWritten(rs.get(), Keys(rows, seeks, false));
    const std::int64_t capitals = SeekInCapitals(rs.get(), Keys(rows, seeks, true));
    std::printf("%lld rows, %lld seeks: %lld found as written, %lld in capitals\n", static_cast<long long>(rows),
                static_cast<long long>(seeks), static_cast<long long>(written), static_cast<long long>(capitals));
    if (written != seeks || capitals != seeks) status = 1;
    Check(rs->Close(), "Close");
    Check(db->Close(), "Database.Close");
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t rows = 10000;
  std::int64_t seeks = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--rows" || arg == "--seeks") && i + 1 < argc) {
      (arg == "--rows" ? rows : seeks) = std::max<std::int64_t>(1, std::atoll(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: engine_seek_bench [--rows 10000] [--seeks 10000]\n");
      return 2;
    }
  }
  const OleSession ole;
  if (!ole.Started()) {
    std::fprintf(stderr, "engine_seek_bench: OLE could not be started (0x%08X)\n",
                 static_cast<unsigned>(ole.Result()));
    return 1;
  }
  try {
    return Run(rows, seeks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "engine_seek_bench: %s\n", e.what());
    return 1;
  }
}
