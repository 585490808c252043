// The fixture of the engine's integration tests: OLE started, the engine
// created through the class registry, a temporary folder, and at the end
// proof that no engine object, BSTR or SAFEARRAY was left alive.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/Ole.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"

namespace enginetest {

// A VARIANT's value as text through VariantChangeType ("" for Null).
std::string AsText(const VARIANT& value);

// What the sqlite3 command-line tool prints (output and errors together) for
// sql run on the database file at path: the file as a program outside the
// engine sees it, with the engine's text collation loaded
// (libdaocollation.so). Both arguments reach the tool as they are, whatever
// characters they hold.
std::string Sqlite3(const std::string& path, const std::string& sql);

// Runs sql with the sqlite3 tool on the file at path and kills the tool
// before it closes the file: what it wrote stays in the file's -wal (or, in
// rollback-journal mode, in its hot -journal) as a crash leaves it.
void Sqlite3ThenKill(const std::string& path, const std::string& sql);

// The bytes of the file at path ("<unreadable>" when it cannot be read).
std::string FileBytes(const std::string& path);

// Polls condition until it holds (true) or bound passes (false): for what
// another session or the engine's own thread does in its time.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(30));

// The DAO error number of an HRESULT (0 when it is not a DAO error).
inline unsigned Dao(HRESULT hr) { return dao::DaoErrorNumber(hr); }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  ComPtr<dao::Workspace> DefaultWorkspace();
  ComPtr<dao::Database> CreateDatabase(const std::string& name);
  ComPtr<dao::Database> OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false);
  // A workspace of its own (another session), and a database opened in one.
  ComPtr<dao::Workspace> NewWorkspace(const std::string& name);
  ComPtr<dao::Database> OpenDatabaseIn(dao::Workspace* workspace, const std::string& name);
  // DBEngine's setting (SetDataAccessOption with a SetOption number).
  void SetOption(SHORT option, long value);
  // Each row's fields, joined by '|', from where the recordset stands to its
  // end.
  std::vector<std::string> FieldRows(dao::Recordset* rs, std::initializer_list<const char*> fields);
  // The TextField of every row of Table1 that the recordset walks to.
  std::vector<std::string> Texts(dao::Recordset* rs);
  // Table1 as the direct program defines it: a counter "IntField" and a
  // 30-character "TextField".
  void DefineTable1(dao::Database* db);
  // A table with one field per (name, type, size) of fields.
  void DefineTable(dao::Database* db, const std::string& name,
                   std::initializer_list<std::tuple<std::string, SHORT, LONG>> fields);
  ComPtr<dao::Recordset> OpenTable(dao::Database* db, const std::string& name);
  // The definition of the table called name (null, and the test failed, when
  // there is none).
  ComPtr<dao::TableDef> TableDefOf(dao::Database* db, const std::string& name);
  // An index on fields ("K;-K2") appended to tdf's Indexes; the answer of
  // Append.
  HRESULT AddIndex(dao::TableDef* tdf, const std::string& name, const std::string& fields, bool primary,
                   bool unique);
  // AddNew, Collect("TextField") = text, Update.
  void AddRow(dao::Recordset* rs, const std::string& text);
  std::string Collect(dao::Recordset* rs, const std::string& field);
  bool Eof(dao::Recordset* rs);
  bool Bof(dao::Recordset* rs);
  long LastErrorNumber();
  std::string LastErrorDescription();
  // Every Error's description, first to last.
  std::vector<std::string> ErrorDescriptions();

  // OLE for the test's thread: started before and ended after all below.
  const OleSession ole_;
  ComPtr<dao::DBEngine> engine_;
  std::filesystem::path folder_;
  // An optional argument left out.
  const OwnedVariant omitted_ = OwnedVariant::Omitted();

 private:
  long bstrs_ = 0;
  long arrays_ = 0;
};

// Objects of the engine alive now.
long EngineLiveObjects();

}  // namespace enginetest
