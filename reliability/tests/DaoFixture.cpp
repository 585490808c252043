/*
 * Gives each test a fresh database holding Table1 with rows 1..3 and an empty Target table with
 * six typed fields. After the test it closes everything and checks that DAO and SQLite both still
 * see exactly three rows in Table1. It also checks that no engine object is still alive and that
 * BSTR and SAFEARRAY counts match those taken before setup. It keeps a process-wide tally of
 * hostile inputs, printed once all tests end, and Answered judges an HRESULT against what a
 * hostile call may return.
 */
#include "reliability/tests/DaoFixture.h"

#include <atomic>
#include <cstdio>

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoErrors.h"
#include "reliability/support/EntryTable.h"
#include "reliability/support/FileAudit.h"
#include "platform/ole/OwnedVariant.h"

namespace reliability {
namespace {

// Atomic, so increments from several threads are not lost.
std::atomic<long> badInputs{0};

class BadInputFigures : public ::testing::Environment {
 public:
  void TearDown() override {
    if (BadInputsTried() > 0) std::printf("bad inputs tried: %ld, none crashed\n", BadInputsTried());
  }
};
// gtest takes ownership and runs TearDown once after the last test; the pointer is kept only so
// the registration runs during static initialisation.
const auto* const figures = ::testing::AddGlobalTestEnvironment(new BadInputFigures);

// Creates the field, configures it, then appends it to the table's Fields; Size and Attributes are
// set before Append.
void AddField(const DaoSession& session, dao::TableDef& table, const char* name, std::int16_t type,
              std::int32_t attributes = 0) {
  ComPtr<dao::Field> field;
  session.Check(table.CreateField(OwnedVariant::Text(name).get(), OwnedVariant::I2(type).get(),
                                  OwnedVariant::Omitted().get(), field.Out()),
                "CreateField");
  // Only text fields get a size (30); other types keep their defaults.
  if (type == dao::dbText) session.Check(field->put_Size(30), "Field.Size");
  if (attributes != 0) session.Check(field->put_Attributes(attributes), "Field.Attributes");
  ComPtr<dao::Fields> fields;
  session.Check(table.get_Fields(fields.Out()), "TableDef.Fields");
  session.Check(fields->Append(field.get()), "Fields.Append");
}

}  // namespace

void CountBadInput() { ++badInputs; }
long BadInputsTried() { return badInputs.load(); }

::testing::AssertionResult Answered(HRESULT hr, Allowed allowed) {
  char code[16];
  // Formats the code as eight hex digits, e.g. E_POINTER gives 0x80004003.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  if (SUCCEEDED(hr)) {
    if (allowed == Allowed::DaoErrorOrSuccess) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "succeeded (" << code << ") where DAO's error was due";
  }
  // Any failure carrying a DAO error number passes whatever allowed says; E_POINTER passes only
  // under Allowed::NullPointer.
  if (dao::DaoErrorNumber(hr) != 0) return ::testing::AssertionSuccess();
  if (allowed == Allowed::NullPointer && hr == E_POINTER) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed with " << code << ", which is no DAO error";
}

void DaoFixture::SetUp() {
  // Counts are taken before the session exists, so the comparison in TearDown covers everything
  // the fixture itself makes.
  before_ = LiveCounts::Now();
  session_.emplace();
  database_ = session_->CreateDatabase(DatabasePath());
  DefineEntryTable(*session_, Db());
  {
    // The inner scope releases the Table1 recordset before Target is built.
    ComPtr<dao::Recordset> table1 = OpenTable1();
    for (int row = 1; row <= 3; ++row) AddEntry(*session_, *table1.get(), row);
    session_->Check(table1->Close(), "Recordset.Close");
  }
  ComPtr<dao::TableDef> target;
  const OwnedVariant omitted = OwnedVariant::Omitted();
  session_->Check(Db().CreateTableDef(OwnedVariant::Text("Target").get(), omitted.get(), omitted.get(), omitted.get(),
                                      target.Out()),
                  "CreateTableDef");
  // Target ends up with an autoincrement Id plus one field each of text, long, double, date and
  // boolean.
  AddField(*session_, *target.get(), "Id", dao::dbLong, dao::dbAutoIncrField);
  AddField(*session_, *target.get(), "T", dao::dbText);
  AddField(*session_, *target.get(), "N", dao::dbLong);
  AddField(*session_, *target.get(), "D", dao::dbDouble);
  AddField(*session_, *target.get(), "W", dao::dbDate);
  AddField(*session_, *target.get(), "B", dao::dbBoolean);
  ComPtr<dao::TableDefs> tables;
  session_->Check(Db().get_TableDefs(tables.Out()), "Database.TableDefs");
  session_->Check(tables->Append(target.get()), "TableDefs.Append");
}

void DaoFixture::TearDown() {
  if (database_) {
    // The database may have been closed by the test; a closed one answers
    // Close with DAO's error, which is no concern here.
    database_->Close();
    database_.Reset();
  }
  // The session is reset only after the database is released, so its engine objects can reach
  // zero.
  session_.reset();
  // Table1 as the engine and SQLite see it once everything is closed.
  {
    // A separate session reopens the closed file, so the check reads what was actually written.
    const DaoSession check;
    const TableView view = InspectWithDao(check, DatabasePath());
    EXPECT_TRUE(view.tablePresent && view.fault.empty()) << view.fault;
    EXPECT_EQ(view.rows, 3) << "Table1 changed";
  }
  const SqliteView file = InspectWithSqlite(DatabasePath());
  EXPECT_EQ(file.integrity, "ok") << file.fault;
  EXPECT_EQ(file.rows, 3) << "Table1 changed";
  const LiveCounts after = LiveCounts::Now();
  // Engine objects must be zero outright, while BSTRs and SAFEARRAYs are compared with the counts
  // from before setup.
  EXPECT_EQ(after.engineObjects, 0) << after.Describe();
  EXPECT_EQ(after.bstrs, before_.bstrs) << after.Describe();
  EXPECT_EQ(after.safeArrays, before_.safeArrays) << after.Describe();
}

ComPtr<dao::Recordset> DaoFixture::OpenTable1() const { return OpenEntryTable(*session_, Db()); }

ComPtr<dao::Recordset> DaoFixture::OpenTarget() const {
  ComPtr<dao::Recordset> recordset;
  const OwnedVariant name = OwnedVariant::Text("Target");
  session_->Check(Db().OpenRecordset(name.get().bstrVal, OwnedVariant::I2(dao::dbOpenTable).get(),
                                     OwnedVariant::Omitted().get(), recordset.Out()),
                  "OpenRecordset Target");
  return recordset;
}

long DaoFixture::TargetRows() const {
  ComPtr<dao::Recordset> recordset = OpenTarget();
  LONG count = -1;
  // On a table-type recordset RecordCount gives the table's row count without moving through it.
  session_->Check(recordset->get_RecordCount(&count), "RecordCount");
  session_->Check(recordset->Close(), "Recordset.Close");
  return count;
}

}  // namespace reliability
