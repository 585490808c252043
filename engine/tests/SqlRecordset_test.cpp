// Recordsets on DAO's SQL: a table of the dialect's cases run against a
// file made through SQL, closed and opened again; what each gives, or the
// error it raises.
#include "engine/tests/EngineFixture.h"
#include "platform/ole/Bstr.h"

namespace enginetest {
namespace {

// Builds Shop.mdb through SQL alone, closes it, and opens it again as db_, so every case reads a
// file that has been through a close. Some rows are edge cases. Customer 3 has a Null Since.
// Customer 4 has a Null City and a name whose quote is written doubled. The order for CustomerID 9
// has no customer.
class SqlRecordsetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    {
      // The inner block scopes this handle, so it is gone once Close has run and before the file
      // is opened again.
      auto db = CreateDatabase("Shop.mdb");
      // Tables are created before the inserts. OrderID is a COUNTER, so the Orders inserts name
      // the other columns. The join case expects the counter to rise in insert order: pen, Paper,
      // ink, orphan. A failing statement is named in the message together with the engine's last
      // error description.
      for (const char* sql : {
               "CREATE TABLE Customers (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(40), City TEXT(40), Since DATETIME, "
               "Vip BIT)",
               "CREATE TABLE Orders (OrderID COUNTER, CustomerID LONG, Amount CURRENCY, Item TEXT(30))",
               "INSERT INTO Customers VALUES (1, 'Ann', 'Oslo', #3/15/2019#, True)",
               "INSERT INTO Customers VALUES (2, 'Bob', 'Rome', #12/1/2020 14:30#, False)",
               "INSERT INTO Customers VALUES (3, 'Cyd', 'Oslo', Null, False)",
               "INSERT INTO Customers VALUES (4, 'Dee''s', Null, #1/2/2021#, True)",
               "INSERT INTO Orders (CustomerID, Amount, Item) VALUES (1, 10.5, 'pen')",
               "INSERT INTO Orders (CustomerID, Amount, Item) VALUES (1, 20, 'Paper')",
               "INSERT INTO Orders (CustomerID, Amount, Item) VALUES (2, 7.25, 'ink')",
               "INSERT INTO Orders (CustomerID, Amount, Item) VALUES (9, 1, 'orphan')",
           })
        EXPECT_EQ(db->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
      EXPECT_EQ(db->Close(), S_OK);
    }
    // db_ is the only handle the tests use: the reopened file.
    db_ = OpenDatabase("Shop.mdb");
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  // Every row the recordset gives, its fields' values as text joined by
  // '|', rows by ';'; or "error <n>".
  std::string Rows(const std::string& sql, SHORT type = dao::dbOpenSnapshot) {
    // Opens with the given type and omitted options. If the open fails, the DAO number of the
    // failure is the whole answer and no row is read.
    ComPtr<dao::Recordset> rs;
    const HRESULT hr =
        db_->OpenRecordset(OwnedBstr(sql).get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out());
    if (FAILED(hr)) return "error " + std::to_string(Dao(hr));
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(rs->get_Fields(fields.Out()), S_OK);
    // The field count is read once, and each row is read by ordinal 0..count-1 through Collect.
    SHORT count = 0;
    EXPECT_EQ(fields->get_Count(&count), S_OK);
    std::string rows;
    // An empty result gives "". The case whose whole condition is one quoted literal expects
    // exactly that.
    while (!Eof(rs.get())) {
      // ';' goes only between rows, so one row has none.
      if (!rows.empty()) rows += ';';
      for (SHORT i = 0; i < count; ++i) {
        OwnedVariant value;
        EXPECT_EQ(rs->get_Collect(OwnedVariant::I2(i).get(), value.Out()), S_OK);
        // '|' goes only between fields. A Null field becomes empty text, as in
        // "4|Dee's||2021-01-02|-1" where City is Null and the True of Vip reads -1.
        if (i) rows += '|';
        rows += AsText(value.get());
      }
      EXPECT_EQ(rs->MoveNext(), S_OK);
    }
    // Each recordset is closed before the next case opens one.
    EXPECT_EQ(rs->Close(), S_OK);
    return rows;
  }

  ComPtr<dao::Database> db_;
};

TEST_F(SqlRecordsetTest, TheDialectAgainstAReopenedFile) {
  // rows is the expected text in the format Rows builds.
  struct Case {
    const char* sql;
    const char* rows;
  };
  // Some traces. 'oslo' matches 'Oslo' because text compares without case. TOP 50 PERCENT of 4
  // rows gives 2. HAVING Count(...) = 0 keeps the customers with no orders. The CustomerIDs under
  // 9 are 1, 1 and 2, so ID > ALL gives 3 and 4. UNION drops duplicates, and ORDER BY 1 sorts
  // them. '[!j-z]?k' matches "ink", since 'i' lies outside j-z. The Sum is 10.5 + 20 + 7.25 =
  // 37.75, and the Avg is 37.75 / 3. Adding a month to December 2020 gives January 2021.
  const Case cases[] = {
      {"SELECT Name FROM Customers WHERE City = 'oslo' ORDER BY Name DESC", "Cyd;Ann"},
      {"SELECT DISTINCT City FROM Customers WHERE City Is Not Null ORDER BY City", "Oslo;Rome"},
      {"SELECT TOP 2 Name FROM Customers ORDER BY ID DESC", "Dee's;Cyd"},
      {"SELECT TOP 50 PERCENT ID FROM Customers ORDER BY ID", "1;2"},
      {"SELECT c.Name, o.Item FROM Customers AS c INNER JOIN Orders AS o ON c.ID = o.CustomerID ORDER BY o.OrderID",
       "Ann|pen;Ann|Paper;Bob|ink"},
      {"SELECT [Customers].[Name], Count(o.OrderID) AS N FROM Customers LEFT JOIN Orders o ON Customers.ID = "
       "o.CustomerID GROUP BY Customers.Name HAVING Count(o.OrderID) = 0 ORDER BY 1",
       "Cyd|0;Dee's|0"},
      {"SELECT Item FROM Orders WHERE CustomerID NOT IN (SELECT ID FROM Customers)", "orphan"},
      {"SELECT Name FROM Customers c WHERE EXISTS (SELECT * FROM Orders WHERE CustomerID = c.ID AND Amount > 8)",
       "Ann"},
      {"SELECT Name FROM Customers WHERE ID > ALL (SELECT CustomerID FROM Orders WHERE CustomerID < 9)", "Cyd;Dee's"},
      {"SELECT Name FROM Customers UNION SELECT Item FROM Orders WHERE Amount < 8 ORDER BY 1", "Ann;Bob;Cyd;Dee's;ink;orphan"},
      {"SELECT Item FROM Orders WHERE Item Like 'p*' OR Item Like '[!j-z]?k'", "pen;Paper;ink"},
      {"SELECT Name FROM Customers WHERE Since Between #1/1/2020# And #12/31/2021#", "Bob;Dee's"},
      {"SELECT Name FROM Customers WHERE Vip = True AND Name & '!' = 'Ann!'", "Ann"},
      {"SELECT 7 Mod 3, 7 \\ 2, 2 ^ 10, 7 / 2", "1|3|1024|3.5"},
      {"SELECT Mid(Name, 2), Left(City, 1), UCase(Name), Len(Name) FROM Customers WHERE ID = 2", "ob|R|BOB|3"},
      {"SELECT IIf(Vip, 'yes', 'no'), Format(Since, 'yyyy-mm-dd') FROM Customers WHERE ID = 1", "yes|2019-03-15"},
      {"SELECT Year(DateAdd('m', 1, Since)), Month(DateAdd('m', 1, Since)) FROM Customers WHERE ID = 2", "2021|1"},
      {"SELECT Sum(Amount), Avg(Amount), Min(Item), Max(Amount), First(Item), Last(Item) FROM Orders WHERE "
       "CustomerID < 9",
       "37.75|12.583333333333334|ink|20|pen|ink"},
      {"SELECT Name FROM Customers WHERE Name = ''';DROP TABLE Customers;--'", ""},
      {"SELECT * FROM Customers WHERE ID = 4", "4|Dee's||2021-01-02|-1"},
      {"SELECT Count(*) FROM Customers", "4"},
  };
  // Every case runs as a snapshot, Rows' default type, and a mismatch is reported with its SQL.
  for (const Case& c : cases) EXPECT_EQ(Rows(c.sql), c.rows) << c.sql;
  // And forward-only, the same rows.
  EXPECT_EQ(Rows("SELECT Name FROM Customers ORDER BY Name", dao::dbOpenForwardOnly), "Ann;Bob;Cyd;Dee's");
}

// Each query here fails at OpenRecordset. The numbers with no named constant are checked as they
// stand.
TEST_F(SqlRecordsetTest, ErrorsOfQueriesThatCannotRun) {
  // An unknown column gives errTooFewParameters rather than a field error. Naming an MSysDao
  // table, alone or in a join, gives 3112. A batch of two statements gives 3142.
  const std::pair<const char*, unsigned> cases[] = {
      {"SELECT * FROM Nowhere", dao::errInputTableNotFound},
      {"SELECT Nonsense FROM Customers", dao::errTooFewParameters},
      {"SELECT * FROM MSysDaoFields", 3112},
      {"SELECT * FROM Customers c INNER JOIN MSysDaoIndexes i ON c.Name = i.Name", 3112},
      {"SELECT * FROM Customers WHERE", 3145},
      {"SELECT Name FROM Customers WHERE ID = (1", dao::errQueryExpression},
      {"SELECT * FROM Customers; DELETE FROM Customers", 3142},
      {"SELECT Frobnicate(Name) FROM Customers", 3085},
  };
  for (const auto& [sql, error] : cases) EXPECT_EQ(Rows(sql), "error " + std::to_string(error)) << sql;
  // An action query is no recordset's source; a table-type recordset opens a table.
  ComPtr<dao::Recordset> rs;
  // With the type omitted, a DELETE is refused with errInputTableNotFound and never runs.
  EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("DELETE FROM Customers").get(), omitted_.get(), omitted_.get(), rs.Out())),
            dao::errInputTableNotFound);
  // Still 4 rows. Neither this DELETE nor the batch that contained one removed anything.
  EXPECT_EQ(Rows("SELECT Count(*) FROM Customers"), "4");
}

TEST_F(SqlRecordsetTest, ASnapshotOfAQueryKeepsTheRowsOfItsOpening) {
  ComPtr<dao::Recordset> rs;
  // The snapshot holds the two Oslo customers, Ann and Cyd.
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("SELECT Name FROM Customers WHERE City = 'Oslo' ORDER BY ID").get(),
                               OwnedVariant::I2(dao::dbOpenSnapshot).get(), omitted_.get(), rs.Out()),
            S_OK);
  SHORT type = 0;
  ASSERT_EQ(rs->get_Type(&type), S_OK);
  EXPECT_EQ(type, dao::dbOpenSnapshot);
  // After this UPDATE, all four customers are in Oslo in the table.
  ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE Customers SET City = 'Oslo'").get(), omitted_.get()), S_OK);
  // MoveLast comes first, so RecordCount covers every row of the snapshot. The count stays 2: the
  // rows are those present when the snapshot opened.
  ASSERT_EQ(rs->MoveLast(), S_OK);
  LONG count = 0;
  ASSERT_EQ(rs->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  // A snapshot is read-only, so AddNew is refused.
  EXPECT_EQ(Dao(rs->AddNew()), dao::errReadOnly);
  // A new query does see the UPDATE: 4 rows.
  EXPECT_EQ(Rows("SELECT Count(*) FROM Customers WHERE City = 'Oslo'"), "4");
}

TEST_F(SqlRecordsetTest, OldMembersListAndCopy) {
  ComPtr<dao::QueryDef> query;
  // The QueryDef Big is saved in the file, so it shows up in ListTables and opens by name below.
  ASSERT_EQ(db_->CreateQueryDef(OwnedVariant::Text("Big").get(),
                                OwnedVariant::Text("SELECT Item FROM Orders WHERE Amount > 8").get(), query.Out()),
            S_OK);
  ComPtr<dao::Recordset> rs;
  // Tables come first, then the query, in the order they were made. TableType reads 1 for each
  // table and 5 for the QueryDef.
  ASSERT_EQ(db_->ListTables(rs.Out()), S_OK);
  std::vector<std::string> names;
  while (!Eof(rs.get())) {
    names.push_back(Collect(rs.get(), "Name") + ":" + Collect(rs.get(), "TableType"));
    ASSERT_EQ(rs->MoveNext(), S_OK);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Customers:1", "Orders:1", "Big:5"}));
  // The name "orders" finds Orders, since names match without case. The first row describes
  // OrderID.
  ASSERT_EQ(db_->ListFields(OwnedBstr("orders").get(), rs.Out()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name") + "|" + Collect(rs.get(), "Type") + "|" + Collect(rs.get(), "SourceTable"),
            "OrderID|4|Orders");
  // An unknown table fails with errInputTableNotFound.
  EXPECT_EQ(Dao(db_->ListFields(OwnedBstr("Nowhere").get(), rs.Out())), dao::errInputTableNotFound);
  // A query's recordset copies back to a query of its SQL; a table's has none.
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Big").get(), omitted_.get(), omitted_.get(), rs.Out()), S_OK);
  ComPtr<dao::QueryDef> copy;
  // The copy's SQL equals Big's text exactly.
  ASSERT_EQ(rs->CopyQueryDef(copy.Out()), S_OK);
  OwnedBstr sql;
  ASSERT_EQ(copy->get_SQL(sql.Out()), S_OK);
  EXPECT_EQ(sql.Text(), "SELECT Item FROM Orders WHERE Amount > 8");
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Orders").get(), omitted_.get(), omitted_.get(), rs.Out()), S_OK);
  // A recordset opened on a table has no query to copy.
  EXPECT_EQ(Dao(rs->CopyQueryDef(copy.Out())), dao::errNotSupported);
  // The old CreateSnapshot and CreateDynaset open SQL as OpenRecordset does.
  ASSERT_EQ(db_->CreateSnapshot(OwnedBstr("SELECT Count(*) AS N FROM Orders").get(), omitted_.get(), rs.Out()), S_OK);
  // N is the alias the SQL gave Count(*), and Orders has 4 rows.
  EXPECT_EQ(Collect(rs.get(), "N"), "4");
}

}  // namespace
}  // namespace enginetest
