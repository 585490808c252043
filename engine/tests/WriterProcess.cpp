// engine_test_writer FILE PREFIX ROWS [IDLE_AFTER]
//
// Another process writing a database, for the engine's tests: opens FILE
// (which holds Table1) in an engine of its own, adds ROWS rows to Table1
// outside any transaction, with TextField "PREFIX <n>", and tells on
// standard output, one line at a time and unbuffered:
//   "ready"         the recordset is open
//   "ok <n>"        the Update of row n answered S_OK
//   "failed <n> <number>"  it answered DAO's error number
//   "idle"          (with IDLE_AFTER) after that many rows it makes no call
//                   any more and waits to be killed
//   "done"          the recordset and the database are closed
// With PREFIX "sync:PARTNER" it synchronizes FILE with PARTNER instead
// (ROWS unused), between "ready" and "done" ("failed 0 <number>" when
// Synchronize fails), for a test that kills it in the middle.
// Exits 1 when anything but an Update fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/Ole.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"

namespace {

void Tell(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void Fail(const char* call, HRESULT hr) {
  std::fprintf(stderr, "engine_test_writer: %s failed: 0x%08X\n", call, static_cast<unsigned>(hr));
  std::exit(1);
}

void Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) Fail(call, hr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: engine_test_writer FILE PREFIX ROWS [IDLE_AFTER]\n", stderr);
    return 2;
  }
  const std::string file = argv[1];
  const std::string prefix = argv[2];
  const long rows = std::atol(argv[3]);
  const long idleAfter = argc == 5 ? std::atol(argv[4]) : -1;
  const OleSession ole;
  if (!ole.Started()) Fail("OleInitialize", ole.Result());
  ComPtr<dao::DBEngine> engine;
  Check(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                         reinterpret_cast<void**>(engine.Out())),
        "CoCreateInstance");
  const OwnedVariant omitted = OwnedVariant::Omitted();
  ComPtr<dao::Database> db;
  Check(engine->OpenDatabase(OwnedBstr(file).get(), OwnedVariant::Bool(false).get(), OwnedVariant::Bool(false).get(),
                             omitted.get(), db.Out()),
        "OpenDatabase");
  if (prefix.rfind("sync:", 0) == 0) {
    Tell("ready");
    const HRESULT hr = db->Synchronize(OwnedBstr(prefix.substr(5)).get(), omitted.get());
    if (FAILED(hr)) Tell("failed 0 " + std::to_string(dao::DaoErrorNumber(hr)));
    Check(db->Close(), "Database.Close");
    Tell("done");
    return 0;
  }
  ComPtr<dao::Recordset> rs;
  Check(db->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                          OwnedVariant::I2(0).get(), rs.Out()),
        "OpenRecordset");
  Tell("ready");
  const OwnedVariant field = OwnedVariant::Text("TextField");
  for (long row = 1;; ++row) {
    if (row - 1 == idleAfter) {
      Tell("idle");
      for (;;) pause();
    }
    if (row > rows) break;
    Check(rs->AddNew(), "AddNew");
    Check(rs->put_Collect(field.get(), OwnedVariant::Text(prefix + " " + std::to_string(row)).get()), "Collect");
    const HRESULT hr = rs->Update();
    if (SUCCEEDED(hr)) {
      Tell("ok " + std::to_string(row));
    } else {
      Tell("failed " + std::to_string(row) + " " + std::to_string(dao::DaoErrorNumber(hr)));
      Check(rs->CancelUpdate(), "CancelUpdate");
    }
  }
  Check(rs->Close(), "Recordset.Close");
  Check(db->Close(), "Database.Close");
  Tell("done");
  return 0;
}
