// The wrapper over the real DAO engine, in a temporary folder: the path that
// the benchmark takes, from the engine to a filled table walked both ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/OleLifetime.h"
#include "dao/DDWrapper.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/OwnedVariant.h"

namespace {

const char* const Locale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing six X characters in place, so Template must be a writable
    // buffer ending in them.
    std::string Template = (std::filesystem::temp_directory_path() / "dao-wrapper-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    FFolder = Template;
    // The BSTR count is taken after the OLE session member exists, so TearDown's check measures
    // only what the test itself leaves alive.
    FBstrs = OleLiveBstrCount();
  }
  void TearDown() override {
    // As the benchmark frees them: the database, the workspace, the engine.
    Database.reset();
    Workspace.reset();
    Engine.reset();
    // The BSTR count is checked only after all three wrappers are freed, so BSTRs the wrappers
    // still hold are not counted as leaks.
    EXPECT_EQ(OleLiveBstrCount(), FBstrs) << "BSTRs still alive";
    std::filesystem::remove_all(FFolder);
  }

  std::string PathOf(const char* Name) const { return (FFolder / Name).string(); }

  // The default workspace of a new engine and a new database in it.
  void Open(const char* Name) {
    Engine = std::make_unique<TDDdbEngine>();
    // Item with Variant(0) picks the first workspace by position.
    Workspace = Engine->Workspaces().Item(Variant(0));
    Database = Workspace->CreateDatabase(PathOf(Name), Locale, 32);
  }

  // "Table1" as the benchmark defines it.
  void DefineTable() {
    auto TableDef = Database->CreateTableDef("Table1", 0, "", "");
    auto IntField = TableDef->CreateField("IntField", 4, 4);
    // The fill loop never writes IntField, yet the walk expects it to equal the row number. These
    // attributes must therefore make the engine number the rows.
    IntField->SetAttributes(16);
    auto TextField = TableDef->CreateField("TextField", 10, 30);
    // The fields are appended to the table definition before the table definition is appended to
    // the database.
    TableDef->Fields().Append(*IntField);
    TableDef->Fields().Append(*TextField);
    Database->TableDefs().Append(*TableDef);
  }

  // The value of a field of the current row, read through its interface.
  static Variant ValueOf(TDDRecordset& Recordset, const char* Name) {
    auto Field = Recordset.Fields().Item(Variant(Name));
    OwnedVariant Returned;
    // Reads through the raw DAO interface rather than a wrapper getter, then converts the result
    // into a program Variant.
    ComCheck(Field->DaoField()->get_Value(Returned.Out()));
    VARIANT Raw = Returned.Detach();
    Variant Value;
    FromComVariant(Raw, Value);
    return Value;
  }

  TOleSession Ole;
  std::unique_ptr<TDDdbEngine> Engine;
  std::unique_ptr<TDDWorkspace> Workspace;
  std::unique_ptr<TDDDatabase> Database;

 private:
  std::filesystem::path FFolder;
  long FBstrs = 0;
};

TEST_F(EngineTest, FillsTheTableAndWalksItBothWays) {
  constexpr int32_t Rows = 500;
  Open("Tempix.MDB");
  DefineTable();

  auto Recordset = Database->OpenRecordset("Table1", 1, 0);
  const long FieldWrappers = TDDField::LiveForTesting();
  for (int32_t I = 1; I <= Rows; ++I) {
    Recordset->AddNew();
    Recordset->Fields().Item(Variant("TextField"))->SetValue(Variant("Entry #" + std::to_string(I)));
    Recordset->Update();
  }
  EXPECT_EQ(TDDField::LiveForTesting(), FieldWrappers);
  Recordset->Close();
  Recordset.reset();

  Recordset = Database->OpenRecordset("Table1", 1, 0);
  int32_t Row = 0;
  // Row counts up from 1, so the nth row read must hold "Entry #n": rows come back in insertion
  // order.
  while (!Recordset->EOF()) {
    ++Row;
    Variant Text = ValueOf(*Recordset, "TextField");
    ASSERT_TRUE(Text.IsText());
    EXPECT_EQ(Text.Text(), "Entry #" + std::to_string(Row));
    EXPECT_EQ(ValueOf(*Recordset, "IntField").Raw().lVal, Row);
    Recordset->MoveNext();
  }
  EXPECT_EQ(Row, Rows);
  Recordset->Close();

  Recordset = Database->OpenRecordset("Table1", 1, 0);
  // Row is 500 after the forward walk. The backward walk expects "Entry #500" down to "Entry #1"
  // and must end with Row at 0.
  Recordset->MoveLast();
  while (!Recordset->BOF()) {
    EXPECT_EQ(ValueOf(*Recordset, "TextField").Text(), "Entry #" + std::to_string(Row));
    --Row;
    Recordset->MovePrevious();
  }
  EXPECT_EQ(Row, 0);
  Recordset->Close();
}

TEST_F(EngineTest, ASecondDatabaseOfTheSameNameIsRefused) {
  Open("Tempix.MDB");
  try {
    // The file Open just made already exists, so this call must throw EComException. The test pins
    // the message's exact padded format.
    Workspace->CreateDatabase(PathOf("Tempix.MDB"), Locale, 32);
    ADD_FAILURE() << "the second database was created";
  } catch (const EComException& Error) {
    EXPECT_EQ(Error.Message(), "COM Exception - Facility [      10] - Code [    3204]");
  }
}

TEST_F(EngineTest, AnEmptyTableIsAtItsEndAtOnce) {
  Open("Empty.MDB");
  DefineTable();
  auto Recordset = Database->OpenRecordset("Table1", 1, 0);
  // An empty table reports both EOF and BOF as soon as it is opened.
  EXPECT_TRUE(Recordset->EOF());
  EXPECT_TRUE(Recordset->BOF());
  Recordset->Close();
}

}  // namespace
