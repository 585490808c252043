// Tables of another engine file linked with ";DATABASE=path": read and
// written by the engine's recordsets and SQL, joined with the file's own
// tables, in the workspace's transactions, kept across close and reopen, and
// the other file's password, which reaches that file and nothing else.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/com/EngineOptions.h"
#include "engine/tests/EngineFixture.h"
#include "platform/dao/DaoConstants.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

// The password set on source.mdb; the last test proves that neither the front file nor its -wal
// holds these bytes.
constexpr const char* kPassword = "Other-Secret7";

// Before each test, source.mdb is built and closed holding Customers (Id primary key, rows 1 Ann
// Oslo, 2 Bob Rome, 3 Cy Lima), and front.mdb is created and left open as db_, where the links are
// made.
class FileLinkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    source_ = PathOf("source.mdb");
    ComPtr<dao::Database> source = CreateDatabase(source_);
    ASSERT_TRUE(source);
    DefineTable(source.get(), "Customers", {{"Id", dao::dbLong, 0}, {"Name", dao::dbText, 30}, {"City", dao::dbText, 30}});
    // The unique primary index on Id is what later refuses a duplicate Id (3022, errDuplicateKey)
    // and a missing Id (errKeyNull) written through a link.
    ASSERT_EQ(AddIndex(TableDefOf(source.get(), "Customers").get(), "PrimaryKey", "Id", true, true), S_OK);
    for (const char* row : {"(1, 'Ann', 'Oslo')", "(2, 'Bob', 'Rome')", "(3, 'Cy', 'Lima')"})
      ASSERT_EQ(Run(source.get(), std::string("INSERT INTO Customers VALUES ") + row), S_OK) << LastErrorDescription();
    // The source is closed before any link exists; tests that change it open it again themselves.
    ASSERT_EQ(source->Close(), S_OK);
    path_ = PathOf("front.mdb");
    db_ = CreateDatabase(path_);
    ASSERT_TRUE(db_);
  }
  // db_ is closed and its reference dropped before the base TearDown, which requires that no
  // engine object is still alive.
  void TearDown() override {
    if (db_) db_->Close();
    db_ = ComPtr<dao::Database>();
    EngineTest::TearDown();
  }

  // With dbFailOnError, a statement that is refused returns a failing HRESULT, which tests unwrap
  // through Dao().
  HRESULT Run(dao::Database* db, const std::string& sql) {
    return db->Execute(OwnedBstr(sql).get(), OwnedVariant::I4(dao::dbFailOnError).get());
  }
  // Link makes a TableDef with the given attributes, source table and connect string, then appends
  // it to db_'s TableDefs. When made is given, the caller keeps that TableDef.
  HRESULT Link(const std::string& name, const std::string& sourceTable, const std::string& connect,
               ComPtr<dao::TableDef>* made = nullptr, long attributes = 0) {
    ComPtr<dao::TableDef> local;
    // tdf is bound to the caller's holder when there is one, and to the local holder otherwise.
    ComPtr<dao::TableDef>& tdf = made ? *made : local;
    HRESULT hr = db_->CreateTableDef(OwnedVariant::Text(name).get(), OwnedVariant::I4(attributes).get(),
                                     OwnedVariant::Text(sourceTable).get(), OwnedVariant::Text(connect).get(), tdf.Out());
    if (FAILED(hr)) return hr;
    ComPtr<dao::TableDefs> tables;
    EXPECT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
    return tables->Append(tdf.get());
  }
  // On failure the EXPECT records the description, and the returned pointer is null.
  ComPtr<dao::Recordset> Open(dao::Database* db, const std::string& source, short type) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(db->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out()), S_OK)
        << source << ": " << LastErrorDescription();
    return rs;
  }
  HRESULT TryOpen(const std::string& source, short type) {
    ComPtr<dao::Recordset> rs;
    return db_->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out());
  }
  // The names and cities of the other file as a Database of its own reads them.
  Lines SourceRows(const std::string& connect = "") {
    ComPtr<dao::Database> source;
    EXPECT_EQ(engine_->OpenDatabase(OwnedBstr(source_).get(), OwnedVariant::Bool(false).get(),
                                    OwnedVariant::Bool(false).get(), OwnedVariant::Text(connect).get(), source.Out()),
              S_OK)
        << LastErrorDescription();
    // A marker row makes comparisons fail visibly when the file cannot be opened, rather than
    // reading a null Database.
    if (!source) return {"<not opened>"};
    Lines rows = FieldRows(Open(source.get(), "SELECT Name, City FROM Customers ORDER BY Id", dao::dbOpenSnapshot).get(),
                      {"Name", "City"});
    EXPECT_EQ(source->Close(), S_OK);
    return rows;
  }
  // get is a TableDef member such as get_Connect, called on the fresh TableDef of name.
  std::string TableDefText(const std::string& name, HRESULT (dao::TableDef::*get)(BSTR*)) {
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), name);
    if (!tdf) return "<none>";
    OwnedBstr text;
    EXPECT_EQ((tdf.get()->*get)(text.Out()), S_OK);
    return text.Text();
  }
  // The front file is closed and opened again, so anything read afterwards comes from what the
  // file kept.
  void Reopen() {
    ASSERT_EQ(db_->Close(), S_OK);
    db_ = OpenDatabase(path_);
    ASSERT_TRUE(db_);
  }
  // AddNew or Edit of the dynaset's current row, the fields put, Update.
  void Write(dao::Recordset* rs, bool add, std::initializer_list<std::pair<const char*, std::string>> values) {
    ASSERT_EQ(add ? rs->AddNew() : rs->Edit(), S_OK) << LastErrorDescription();
    for (const auto& [field, value] : values)
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(field).get(), OwnedVariant::Text(value).get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  }

  std::string source_, path_;
  ComPtr<dao::Database> db_;
};

// Orders gets the local rows (2, pen) and (3, ink) to join against the linked Customers.
TEST_F(FileLinkTest, ALinkIsReadWrittenJoinedAndKeptAsTheOtherFilesTable) {
  DefineTable(db_.get(), "Orders", {{"CustomerId", dao::dbLong, 0}, {"Item", dao::dbText, 30}});
  ASSERT_EQ(Run(db_.get(), "INSERT INTO Orders VALUES (2, 'pen')"), S_OK);
  ASSERT_EQ(Run(db_.get(), "INSERT INTO Orders VALUES (3, 'ink')"), S_OK);
  ComPtr<dao::TableDef> appended;
  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_, &appended), S_OK) << LastErrorDescription();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(appended->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  // The link copies the source table's three fields.
  EXPECT_EQ(count, 3);
  LONG attributes = 0;
  ASSERT_EQ(appended->get_Attributes(&attributes), S_OK);
  // The link counts as an attached table and not as an ODBC one.
  EXPECT_EQ(attributes & (dao::dbAttachedTable | dao::dbAttachedODBC), dao::dbAttachedTable);
  LONG records = 0;
  ASSERT_EQ(appended->get_RecordCount(&records), S_OK);
  // A linked TableDef reports -1 for RecordCount instead of a count.
  EXPECT_EQ(records, -1);
  EXPECT_EQ(TableDefText("Clients", &dao::TableDef::get_Connect), ";DATABASE=" + source_);
  EXPECT_EQ(TableDefText("Clients", &dao::TableDef::get_SourceTableName), "Customers");

  for (const short type : {dao::dbOpenDynaset, dao::dbOpenSnapshot, dao::dbOpenForwardOnly}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(FieldRows(Open(db_.get(), "Clients", type).get(), {"Id", "Name"}), (Lines{"1|Ann", "2|Bob", "3|Cy"}));
  }
  // A table-type recordset on a link is refused; dynaset, snapshot and forward-only recordsets
  // read it.
  EXPECT_EQ(Dao(TryOpen("Clients", dao::dbOpenTable)), 3219u);

  // A dynaset edits and adds rows of the other file; a duplicate key is
  // refused by the other file's index, as for a table of the file.
  ComPtr<dao::Recordset> rs = Open(db_.get(), "Clients", dao::dbOpenDynaset);
  // The dynaset starts on Id 1, so it is Ann's City that becomes Bergen.
  Write(rs.get(), false, {{"City", "Bergen"}});
  // Outside a transaction the other file has the row at once.
  EXPECT_EQ(SourceRows().front(), "Ann|Bergen");
  // Dee is added with no City, which is why SourceRows shows "Dee|".
  Write(rs.get(), true, {{"Id", "4"}, {"Name", "Dee"}});
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Id").get(), OwnedVariant::I4(2).get()), S_OK);
  // Id 2 already exists, so the source's primary index refuses the row; CancelUpdate then drops
  // the pending AddNew before Close.
  EXPECT_EQ(Dao(rs->Update()), 3022u);
  ASSERT_EQ(rs->CancelUpdate(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(SourceRows(), (Lines{"Ann|Bergen", "Bob|Rome", "Cy|Lima", "Dee|"}));

  // One query over the local and the linked table, and SQL that writes it.
  EXPECT_EQ(FieldRows(Open(db_.get(),
                      "SELECT o.Item, c.Name FROM Orders AS o INNER JOIN Clients AS c ON o.CustomerId = c.Id "
                      "ORDER BY o.Item",
                      dao::dbOpenSnapshot)
                     .get(),
                 {"Item", "Name"}),
            (Lines{"ink|Cy", "pen|Bob"}));
  // Orders names Ids 2 and 3, so Bob and Cy get Rio; Ann keeps Bergen, and Dee is deleted next.
  ASSERT_EQ(Run(db_.get(), "UPDATE Clients SET City = 'Rio' WHERE Id IN (SELECT CustomerId FROM Orders)"), S_OK)
      << LastErrorDescription();
  ASSERT_EQ(Run(db_.get(), "DELETE FROM Clients WHERE Id = 4"), S_OK) << LastErrorDescription();
  EXPECT_EQ(SourceRows(), (Lines{"Ann|Bergen", "Bob|Rio", "Cy|Rio"}));

  // The link is kept in the file, its rows are not.
  Reopen();
  EXPECT_EQ(FieldRows(Open(db_.get(), "SELECT Name FROM Clients WHERE Id = 1", dao::dbOpenSnapshot).get(), {"Name"}),
            Lines{"Ann"});
  ASSERT_EQ(db_->Close(), S_OK);
  // After close, the front file's bytes do not contain "Bergen": the rows stay in the source, and
  // only the link is kept.
  EXPECT_EQ(FileBytes(path_).find("Bergen"), std::string::npos);
  db_ = OpenDatabase(path_);
  ASSERT_TRUE(db_);

  // Deleting the definition takes the link away, not the other file's table.
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
  // Deleting the TableDef removes only the link; the source still has its three rows.
  ASSERT_EQ(tables->Delete(OwnedBstr("Clients").get()), S_OK) << LastErrorDescription();
  EXPECT_NE(TryOpen("Clients", dao::dbOpenDynaset), S_OK);
  EXPECT_EQ(SourceRows().size(), 3u);
}

TEST_F(FileLinkTest, TheWorkspacesTransactionsAreTheOtherFiles) {
  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  const Lines before = SourceRows();
  // Each change writes in three ways: a dynaset Edit of Id 1, an SQL UPDATE of Id 2 and an SQL
  // DELETE of Id 3.
  const auto change = [&](const std::string& city) {
    ComPtr<dao::Recordset> rs = Open(db_.get(), "SELECT * FROM Clients WHERE Id = 1", dao::dbOpenDynaset);
    Write(rs.get(), false, {{"City", city}});
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(Run(db_.get(), "UPDATE Clients SET City = '" + city + "' WHERE Id = 2"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Run(db_.get(), "DELETE FROM Clients WHERE Id = 3"), S_OK) << LastErrorDescription();
  };
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  change("Nowhere");
  // Rollback undoes all three writes in the other file.
  ASSERT_EQ(db_->Rollback(), S_OK) << LastErrorDescription();
  EXPECT_EQ(SourceRows(), before);

  ASSERT_EQ(db_->BeginTrans(), S_OK);
  change("Paris");
  // A statement the other file refuses undoes itself only.
  EXPECT_EQ(Dao(Run(db_.get(), "INSERT INTO Clients (Id, Name) VALUES (1, 'Twin')")), 3022u);
  ASSERT_EQ(db_->CommitTrans(), S_OK) << LastErrorDescription();
  EXPECT_EQ(SourceRows(), (Lines{"Ann|Paris", "Bob|Paris"}));
}

// A front file's links to two tables of one back file (or the same table
// twice), written in one transaction: one transaction of the back file's.
TEST_F(FileLinkTest, LinksToOneFileWriteInOneTransactionOfIt) {
  // Two links point at the same source table.
  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  ASSERT_EQ(Link("SameClients", "Customers", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  ASSERT_EQ(Run(db_.get(), "UPDATE Clients SET City = 'Paris' WHERE Id = 1"), S_OK) << LastErrorDescription();
  ASSERT_EQ(Run(db_.get(), "UPDATE SameClients SET City = 'Bern' WHERE Id = 2"), S_OK) << LastErrorDescription();
  // Inside the transaction, one link already reads the other link's uncommitted write, because
  // both write in the same transaction of the source.
  EXPECT_EQ(FieldRows(Open(db_.get(), "SELECT City FROM SameClients WHERE Id = 1", dao::dbOpenSnapshot).get(), {"City"}),
            Lines{"Paris"});
  ASSERT_EQ(db_->Rollback(), S_OK) << LastErrorDescription();
  // A single Rollback undoes the writes made through both links.
  EXPECT_EQ(SourceRows(), (Lines{"Ann|Oslo", "Bob|Rome", "Cy|Lima"}));

  ASSERT_EQ(db_->BeginTrans(), S_OK);
  ASSERT_EQ(Run(db_.get(), "UPDATE Clients SET City = 'Paris' WHERE Id = 1"), S_OK) << LastErrorDescription();
  ASSERT_EQ(Run(db_.get(), "UPDATE SameClients SET City = 'Bern' WHERE Id = 2"), S_OK) << LastErrorDescription();
  ASSERT_EQ(db_->CommitTrans(), S_OK) << LastErrorDescription();
  EXPECT_EQ(SourceRows(), (Lines{"Ann|Paris", "Bob|Bern", "Cy|Lima"}));
}

// On the source itself, Name is made Required and City gets a validation rule and text, all before
// the link is made.
TEST_F(FileLinkTest, TheOtherFilesKeysAndRulesHoldForRowsWrittenThroughALink) {
  {
    ComPtr<dao::Database> source = OpenDatabase(source_);
    ASSERT_TRUE(source);
    ComPtr<dao::TableDef> tdf = TableDefOf(source.get(), "Customers");
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    ComPtr<dao::Field> name, city;
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text("Name").get(), name.Out()), S_OK);
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text("City").get(), city.Out()), S_OK);
    ASSERT_EQ(name->put_Required(VARIANT_TRUE), S_OK) << LastErrorDescription();
    ASSERT_EQ(city->put_ValidationRule(OwnedBstr("<> 'Atlantis'").get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(city->put_ValidationText(OwnedBstr("No such city.").get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(source->Close(), S_OK);
  }
  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  const Lines before = SourceRows();
  // The refused statements, traced: Id 1 is taken; no Id means a Null key; no Name breaks
  // Required; the 33-letter name is longer than Name's 30 characters; Atlantis breaks the City
  // rule.
  const struct {
    const char* sql;
    unsigned error;
  } kRefused[] = {
      {"INSERT INTO Clients (Id, Name) VALUES (1, 'Twin')", dao::errDuplicateKey},
      {"INSERT INTO Clients (Name) VALUES ('Keyless')", dao::errKeyNull},
      {"INSERT INTO Clients (Id) VALUES (9)", dao::errRequiredNull},
      {"INSERT INTO Clients (Id, Name) VALUES (9, 'A name longer than thirty letters')", dao::errFieldTooSmall},
      {"UPDATE Clients SET Name = Null WHERE Id = 2", dao::errRequiredNull},
      {"UPDATE Clients SET City = 'Atlantis' WHERE Id = 1", dao::errFieldValidation},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.sql);
    EXPECT_EQ(Dao(Run(db_.get(), refused.sql)), refused.error) << LastErrorDescription();
  }
  // The last refused statement is the City one, so the description is the field's ValidationText.
  EXPECT_EQ(LastErrorDescription(), "No such city.");
  // A dynaset's row meets the same rules.
  ComPtr<dao::Recordset> rs = Open(db_.get(), "Clients", dao::dbOpenDynaset);
  // The first row (Id 1) is edited to Atlantis and refused; CancelUpdate drops the edit before
  // Close.
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("City").get(), OwnedVariant::Text("Atlantis").get()), S_OK);
  EXPECT_EQ(Dao(rs->Update()), dao::errFieldValidation);
  ASSERT_EQ(rs->CancelUpdate(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(SourceRows(), before);
}

TEST_F(FileLinkTest, ARowAddedThroughALinkTakesTheOtherFilesCounter) {
  {
    ComPtr<dao::Database> source = OpenDatabase(source_);
    ASSERT_TRUE(source);
    // Table1's counter numbers a and b as 1 and 2 in the source.
    DefineTable1(source.get());
    ComPtr<dao::Recordset> table = OpenTable(source.get(), "Table1");
    AddRow(table.get(), "a");
    AddRow(table.get(), "b");
    ASSERT_EQ(table->Close(), S_OK);
    ASSERT_EQ(source->Close(), S_OK);
  }
  ASSERT_EQ(Link("Counted", "Table1", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  ComPtr<dao::Recordset> rs = Open(db_.get(), "Counted", dao::dbOpenDynaset);
  // The row added through the link takes 3 from the source's counter.
  AddRow(rs.get(), "c");
  // The caller owns the LastModified SAFEARRAY; it is destroyed once put_Bookmark has used it, or
  // the leak check would fail.
  SAFEARRAY* added = nullptr;
  ASSERT_EQ(rs->get_LastModified(&added), S_OK);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(rs->put_Bookmark(&added), S_OK) << LastErrorDescription();
  SafeArrayDestroy(added);
  EXPECT_EQ(Collect(rs.get(), "IntField"), "3");
  // The row edited is the one the bookmark moved to, Id 3.
  Write(rs.get(), false, {{"TextField", "cc"}});
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(FieldRows(Open(db_.get(), "SELECT IntField, TextField FROM Counted ORDER BY IntField", dao::dbOpenSnapshot).get(),
                 {"IntField", "TextField"}),
            (Lines{"1|a", "2|b", "3|cc"}));
}

TEST_F(FileLinkTest, RefreshLinkReadsTheColumnsTheSourceGained) {
  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_), S_OK) << LastErrorDescription();
  {
    ComPtr<dao::Database> source = OpenDatabase(source_);
    ASSERT_TRUE(source);
    // Vip is added after the link exists, so until RefreshLink runs the link still has only three
    // fields.
    ASSERT_EQ(Run(source.get(), "ALTER TABLE Customers ADD COLUMN Vip INTEGER"), S_OK) << LastErrorDescription();
    ASSERT_EQ(Run(source.get(), "UPDATE Customers SET Vip = 7 WHERE Id = 3"), S_OK) << LastErrorDescription();
    ASSERT_EQ(source->Close(), S_OK);
  }
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "Clients");
  ASSERT_TRUE(tdf);
  ASSERT_EQ(tdf->RefreshLink(), S_OK) << LastErrorDescription();
  ComPtr<dao::Fields> fields;
  // The TableDef is fetched again, and its fields now include Vip, four in all.
  ASSERT_EQ(TableDefOf(db_.get(), "Clients")->get_Fields(fields.Out()), S_OK);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(FieldRows(Open(db_.get(), "SELECT Id, Vip FROM Clients WHERE Vip > 0", dao::dbOpenSnapshot).get(), {"Id", "Vip"}),
            Lines{"3|7"});
}

TEST_F(FileLinkTest, AnOtherFilesPasswordOpensItAndIsKeptNowhere) {
  // The engine's hash settings are made small before any password is set or checked in this test.
  SetOption(engine::kOptionHashOperations, 1);
  SetOption(engine::kOptionHashMemoryKiB, 8);
  {
    ComPtr<dao::Database> source = OpenDatabase(source_);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->NewPassword(OwnedBstr("").get(), OwnedBstr(kPassword).get()), S_OK) << LastErrorDescription();
    ASSERT_EQ(source->Close(), S_OK);
  }
  // gone.mdb is copied after the password was set, so it has the same password; it is removed
  // before the reopen below.
  std::filesystem::copy_file(source_, PathOf("gone.mdb"));
  const struct {
    const char* what;
    std::string connect;
    std::string table;
    unsigned error;
    std::string description;
  } kRefused[] = {
      {"no such file", ";DATABASE=" + PathOf("nowhere.mdb"), "Customers", 3024,
       "Could not find file '" + PathOf("nowhere.mdb") + "'."},
      {"no password", ";DATABASE=" + source_, "Customers", 3031, "Not a valid password."},
      {"a wrong password", ";DATABASE=" + source_ + ";PWD=Wrong-Secret", "Customers", 3031, "Not a valid password."},
      {"no such table", ";DATABASE=" + source_ + ";PWD=" + kPassword, "Suppliers", 3011, "Couldn't find object."},
  };
  // Each refused link must fail with its number, its description must begin with the listed text
  // (rfind at 0), and the wrong password must never appear in the description.
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    EXPECT_EQ(Dao(Link("Refused", refused.table, refused.connect)), refused.error);
    EXPECT_EQ(LastErrorDescription().rfind(refused.description, 0), 0u) << LastErrorDescription();
    EXPECT_EQ(LastErrorDescription().find("Wrong-Secret"), std::string::npos) << LastErrorDescription();
  }

  ASSERT_EQ(Link("Clients", "Customers", ";DATABASE=" + source_ + ";PWD=" + kPassword), S_OK) << LastErrorDescription();
  // Linking gone.mdb succeeds because the file still exists at this point.
  ASSERT_EQ(Link("Lost", "Customers", ";DATABASE=" + PathOf("gone.mdb") + ";PWD=" + kPassword), S_OK)
      << LastErrorDescription();
  ASSERT_EQ(Link("Sealed", "Customers", ";DATABASE=" + source_ + ";PWD=" + kPassword, nullptr, dao::dbAttachSavePWD),
            S_OK)
      << LastErrorDescription();
  // Neither Connect string shows the PWD part, not even the one saved with dbAttachSavePWD.
  EXPECT_EQ(TableDefText("Sealed", &dao::TableDef::get_Connect), ";DATABASE=" + source_);
  EXPECT_EQ(TableDefText("Clients", &dao::TableDef::get_Connect), ";DATABASE=" + source_);
  ComPtr<dao::Recordset> rs = Open(db_.get(), "Clients", dao::dbOpenDynaset);
  Write(rs.get(), false, {{"City", "Bergen"}});
  ASSERT_EQ(rs->Close(), S_OK);
  // Opening the source directly now needs ";PWD=" with the password.
  EXPECT_EQ(SourceRows(std::string(";PWD=") + kPassword).front(), "Ann|Bergen");

  ASSERT_EQ(db_->Close(), S_OK);
  db_ = ComPtr<dao::Database>();
  // The password's bytes are not found in the front file or its -wal.
  for (const std::string& file : {path_, path_ + "-wal"}) EXPECT_EQ(FileBytes(file).find(kPassword), std::string::npos) << file;
  // Reopened, a link kept without the password asks for it again at its
  // first use; one kept sealed (dbAttachSavePWD) opens the file; a file gone
  // since fails at its use.
  std::filesystem::remove(PathOf("gone.mdb"));
  db_ = OpenDatabase(path_);
  ASSERT_TRUE(db_);
  // A link kept without the password fails with the same 3031 as a missing password, while Sealed
  // still reads Bergen.
  EXPECT_EQ(Dao(TryOpen("Clients", dao::dbOpenDynaset)), 3031u) << LastErrorDescription();
  EXPECT_EQ(FieldRows(Open(db_.get(), "SELECT City FROM Sealed WHERE Id = 1", dao::dbOpenSnapshot).get(), {"City"}),
            Lines{"Bergen"});
  // Lost fails at first use with the 3024 of a missing file, and its description names the path.
  EXPECT_EQ(Dao(TryOpen("Lost", dao::dbOpenSnapshot)), 3024u);
  EXPECT_EQ(LastErrorDescription(), "Could not find file '" + PathOf("gone.mdb") + "'.");
}

}  // namespace
}  // namespace enginetest
