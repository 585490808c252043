/*
 * Runs the speed test's four stages against a PostgreSQL table reached through the DAO engine. A
 * fresh engine file gets a pass-through query that drops and recreates the server's table, then a
 * linked TableDef named Table1 over ODBC. Engine calls go through a DaoCheck, which turns a failed
 * HRESULT into an exception carrying the engine's error list. The fill opens an append-only
 * dynaset inside one workspace transaction. The two walks each open a fresh dynaset and check that
 * they visited exactly Records rows, with RunTimer marking the end of Define, Fill, Forward and
 * Backward in that order.
 */
#include "speedtest/DaoOdbcContender.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/Ole.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "speedtest/RunTimer.h"
#include "speedtest/ServerWorkload.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "DaoOdbc.mdb";

// An unset variable and one set to an empty string both give Fallback, so PGPORT set but blank
// still yields 5432.
std::string Variable(const char* Name, const char* Fallback) {
  const char* Value = std::getenv(Name);
  return Value && *Value ? Value : Fallback;
}

// The server of libpq's variables as an ODBC connect text for the PostgreSQL
// driver. The password is only in this text, which goes to the engine.
std::string ServerConnect() {
  // With none of the variables set, the text names localhost, port 5432, and postgres as both
  // database and user.
  return "ODBC;DRIVER={PostgreSQL Unicode};SERVER=" + Variable("PGHOST", "localhost") +
         ";PORT=" + Variable("PGPORT", "5432") + ";DATABASE=" + Variable("PGDATABASE", "postgres") +
         ";UID=" + Variable("PGUSER", "postgres") + ";PWD=" + Variable("PGPASSWORD", "");
}

// Throws with what the engine's Errors collection says of a failed call.
class DaoCheck {
 public:
  explicit DaoCheck(dao::DBEngine* Engine) : Engine_(Engine) {}
  // A success code returns at once and a failure always throws. For each entry of the engine's
  // Errors collection that can be read, one "; number description" part is added; an entry whose
  // Number or Description fails is skipped.
  void operator()(HRESULT Result, const char* Call) const {
    if (SUCCEEDED(Result))
      return;
    std::string Message = std::string(Call) + " failed";
    ComPtr<dao::Errors> Errors;
    SHORT Count = 0;
    // Without an engine, as before CoCreateInstance has produced one, or when the collection can't
    // be read, the message is only the call's name plus " failed".
    if (Engine_ && SUCCEEDED(Engine_->get_Errors(Errors.Out())) && Errors && SUCCEEDED(Errors->get_Count(&Count)))
      for (SHORT Index = 0; Index < Count; ++Index) {
        ComPtr<dao::Error> Each;
        OwnedBstr Description;
        LONG Number = 0;
        if (SUCCEEDED(Errors->get_Item(OwnedVariant::I2(Index).get(), Each.Out())) && Each &&
            SUCCEEDED(Each->get_Number(&Number)) && SUCCEEDED(Each->get_Description(Description.Out())))
          Message += "; " + std::to_string(Number) + " " + Description.Text();
      }
    throw std::runtime_error(Message);
  }

 private:
  // Not owned: the engine must outlive every use of this check.
  dao::DBEngine* Engine_;
};

// Sends Statement to the server as it is, through a temporary pass-through
// query of the file.
void PassThrough(dao::Database& Database, const std::string& Connect, std::string_view Statement,
                 const DaoCheck& Check) {
  // Connect is set before Execute with dbSQLPassThrough, so the engine hands the SQL to the ODBC
  // source instead of parsing it itself; ReturnsRecords false marks it as a statement with no
  // rows.
  ComPtr<dao::QueryDef> Query;
  Check(Database.CreateQueryDef(OwnedVariant::Text("").get(), OwnedVariant::Omitted().get(), Query.Out()),
        "CreateQueryDef");
  Check(Query->put_Connect(OwnedBstr(Connect).get()), "QueryDef.Connect");
  Check(Query->put_ReturnsRecords(VARIANT_FALSE), "QueryDef.ReturnsRecords");
  Check(Query->put_SQL(OwnedBstr(Statement).get()), "QueryDef.SQL");
  Check(Query->Execute(OwnedVariant::I4(dao::dbSQLPassThrough).get()), "QueryDef.Execute");
}

// Opens the linked Table1 as a dynaset, the recordset kind a linked table allows. Options is
// dbAppendOnly for the fill and 0 for the walks.
ComPtr<dao::Recordset> OpenDynaset(dao::Database& Database, SHORT Options, const DaoCheck& Check) {
  ComPtr<dao::Recordset> Rows;
  Check(Database.OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(),
                               OwnedVariant::I2(Options).get(), Rows.Out()),
        "OpenRecordset");
  return Rows;
}

void Expect(std::int64_t Seen, std::int64_t Records, const char* Walk) {
  if (Seen != Records)
    throw std::runtime_error(std::string(Walk) + " walk saw " + std::to_string(Seen) + " rows instead of " +
                             std::to_string(Records));
}

}  // namespace

ContenderReport RunDaoOdbc(std::int64_t Records) {
  const OleSession Ole;
  RunTimer Timer(Records, FileName);
  ComPtr<dao::DBEngine> Engine;
  // Starts without an engine so that a CoCreateInstance failure throws with the call's name only.
  // Once the engine exists, the check is replaced so later failures carry the engine's error list.
  DaoCheck Check(nullptr);
  Check(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                         reinterpret_cast<void**>(Engine.Out())),
        "CoCreateInstance");
  Check = DaoCheck(Engine.get());
  ComPtr<dao::Workspace> Workspace;
  {
    ComPtr<dao::Workspaces> Workspaces;
    Check(Engine->get_Workspaces(Workspaces.Out()), "Workspaces");
    // Item 0 is the engine's default workspace, whose transaction wraps the fill below.
    Check(Workspaces->get_Item(OwnedVariant::I2(0).get(), Workspace.Out()), "Workspaces.Item");
  }
  ComPtr<dao::Database> Database;
  // Creates a new file in the current folder with the general sort order and the version 3.0
  // format.
  Check(Workspace->CreateDatabase(OwnedBstr(FileName).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                  OwnedVariant::I2(dao::dbVersion30).get(), Database.Out()),
        "CreateDatabase");
  const std::string Connect = ServerConnect();
  // The drop comes before the create, so a table already on the server is replaced and each run
  // starts empty.
  PassThrough(*Database.get(), Connect, serverwork::DropTable, Check);
  PassThrough(*Database.get(), Connect, serverwork::CreateTable, Check);
  {
    ComPtr<dao::TableDef> Link;
    // Attributes 0, plus a source table name and a Connect, make this a link to the server's
    // Table1 rather than a local table. It is part of the file only once appended to TableDefs.
    Check(Database->CreateTableDef(OwnedVariant::Text("Table1").get(), OwnedVariant::I4(0).get(),
                                   OwnedVariant::Text("Table1").get(), OwnedVariant::Text(Connect).get(), Link.Out()),
          "CreateTableDef");
    ComPtr<dao::TableDefs> Tables;
    Check(Database->get_TableDefs(Tables.Out()), "TableDefs");
    Check(Tables->Append(Link.get()), "TableDefs.Append");
  }
  Timer.EndStage(Stage::Define);

  {
    // Every row's Update falls inside one workspace transaction, committed after the recordset is
    // closed.
    Check(Workspace->BeginTrans(), "BeginTrans");
    ComPtr<dao::Recordset> Rows = OpenDynaset(*Database.get(), dao::dbAppendOnly, Check);
    const OwnedVariant Key = OwnedVariant::Text("TextField");
    // For each row, AddNew starts a record, Collect sets TextField by name to the row's text, and
    // Update sends it.
    for (std::int64_t Row = 1; Row <= Records; ++Row) {
      Check(Rows->AddNew(), "AddNew");
      Check(Rows->put_Collect(Key.get(), OwnedVariant::Text(workload::RowText(Row)).get()), "Collect");
      Check(Rows->Update(), "Update");
    }
    Check(Rows->Close(), "Close");
    Check(Workspace->CommitTrans(), "CommitTrans");
  }
  Timer.EndStage(Stage::Fill);

  {
    ComPtr<dao::Recordset> Rows = OpenDynaset(*Database.get(), 0, Check);
    std::int64_t Seen = 0;
    VARIANT_BOOL End = VARIANT_FALSE;
    // EOF is read before every step, so an empty table gives Seen 0 without any MoveNext. With 3
    // rows, three MoveNext calls take the cursor past the last row and Seen ends at 3.
    for (Check(Rows->get_EOF(&End), "EOF"); End == VARIANT_FALSE; Check(Rows->get_EOF(&End), "EOF")) {
      Check(Rows->MoveNext(), "MoveNext");
      ++Seen;
    }
    Check(Rows->Close(), "Close");
    Expect(Seen, Records, "the forward");
  }
  Timer.EndStage(Stage::Forward);
  {
    ComPtr<dao::Recordset> Rows = OpenDynaset(*Database.get(), 0, Check);
    std::int64_t Seen = 0;
    // MoveLast needs a current row, so with no records the walk is skipped and Seen stays 0.
    if (Records > 0) {
      Check(Rows->MoveLast(), "MoveLast");
      VARIANT_BOOL Start = VARIANT_FALSE;
      // The current row is counted before stepping back. With 3 rows, Seen reaches 3 just as
      // MovePrevious leaves the first row and BOF turns true.
      do {
        ++Seen;
        Check(Rows->MovePrevious(), "MovePrevious");
        Check(Rows->get_BOF(&Start), "BOF");
      } while (Start == VARIANT_FALSE);
    }
    Check(Rows->Close(), "Close");
    Expect(Seen, Records, "the backward");
  }
  Timer.EndStage(Stage::Backward);
  // The report is taken before the database is closed, so the close falls after the Backward stage
  // ends.
  ContenderReport Report = Timer.Finish();
  Check(Database->Close(), "Close");
  return Report;
}

}  // namespace speedtest
