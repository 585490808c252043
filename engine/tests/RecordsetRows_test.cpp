// What is made from a recordset's rows: GetRows' arrays, clones and their
// bookmarks, Requery, recordsets opened through Filter and Sort, and the
// positions DAO reports (AbsolutePosition, PercentPosition).
#include "engine/tests/EngineFixture.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"

namespace enginetest {
namespace {

class RecordsetRowsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Rows.mdb");
    Run("CREATE TABLE T (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(20), Qty LONG)");
    // Each pass builds one insert: for i = 3 it runs INSERT INTO T VALUES (3, 'c', 30), so T holds
    // IDs 1 to 5, Names 'a' to 'e' and Qty ten times the ID.
    for (int i = 1; i <= 5; ++i)
      Run(std::string("INSERT INTO T VALUES (").append(std::to_string(i)).append(", '")
              .append(1, static_cast<char>('a' + i - 1)).append("', ").append(std::to_string(i * 10)).append(")"));
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }
  void Run(const std::string& sql) {
    // A failed ASSERT here only returns from Run, not from the calling test, so the SQL and the
    // engine's error text are streamed with it to show which statement failed.
    ASSERT_EQ(db_->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  }
  ComPtr<dao::Recordset> Open(const std::string& source, SHORT type) {
    ComPtr<dao::Recordset> rs;
    // EXPECT rather than ASSERT because ASSERT can't be used in a function that returns a value; a
    // failed open is recorded, and the test goes on with whatever rs holds.
    EXPECT_EQ(db_->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), omitted_.get(), rs.Out()), S_OK)
        << source << ": " << LastErrorDescription();
    return rs;
  }
  // The Names from the current row to the end.
  std::string Names(dao::Recordset* rs) {
    std::string names;
    while (!Eof(rs)) {
      names += Collect(rs, "Name");
      // A failed MoveNext ends the walk with "!" appended, so a stuck recordset shows up in the
      // compared text instead of looping forever.
      if (FAILED(rs->MoveNext())) return names + "!";
    }
    return names;
  }
  // GetRows(n) as "fields x rows: v,v;v,v", or "error n".
  std::string GetRows(dao::Recordset* rs, long n) {
    OwnedVariant rows;
    const HRESULT hr = rs->GetRows(OwnedVariant::I4(n).get(), rows.Out());
    if (FAILED(hr)) return "error " + std::to_string(Dao(hr));
    SAFEARRAY* array = rows.get().parray;
    LONG fields = -1, count = -1;
    // Dimension 1 runs over fields and dimension 2 over rows, and both upper bounds are
    // zero-based, so one is added to each for the counts; count starts at -1, so an array with no
    // rows reads "3x0:".
    SafeArrayGetUBound(array, 1, &fields);
    SafeArrayGetUBound(array, 2, &count);
    std::string text = std::to_string(fields + 1);
    text.append("x").append(std::to_string(count + 1)).append(":");
    // The first dimension varies fastest, so with 3 fields row 1, field 2 is values[1 * 3 + 2] =
    // values[5].
    const auto* values = static_cast<const VARIANT*>(array->pvData);
    for (LONG row = 0; row <= count; ++row) {
      if (row) text.append(";");
      for (LONG field = 0; field <= fields; ++field) {
        if (field) text.append(",");
        text.append(AsText(values[row * (fields + 1) + field]));
      }
    }
    return text;
  }
  ComPtr<dao::Database> db_;
};

TEST_F(RecordsetRowsTest, GetRowsGivesFieldsByRowsAndMovesOn) {
  // Forward-only is included here because GetRows only moves forward.
  for (SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset, dao::dbOpenSnapshot, dao::dbOpenForwardOnly}) {
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> rs = Open("T", type);
    // GetRows(2) returns the first two rows and leaves the third row current, as the next line
    // checks.
    EXPECT_EQ(GetRows(rs.get(), 2), "3x2:1,a,10;2,b,20");
    EXPECT_EQ(Collect(rs.get(), "Name"), "c");
    EXPECT_EQ(GetRows(rs.get(), 10), "3x3:3,c,30;4,d,40;5,e,50");  // fewer at the end
    EXPECT_TRUE(Eof(rs.get()));
    EXPECT_EQ(GetRows(rs.get(), 10), "3x0:");  // none after EOF
    EXPECT_EQ(GetRows(rs.get(), -1), "error 3001");
  }
}

TEST_F(RecordsetRowsTest, ClonesShareRowsAndBookmarksButNotTheirPlace) {
  // Forward-only is left out: the test moves back with MoveFirst and uses bookmarks.
  for (SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset, dao::dbOpenSnapshot}) {
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> rs = Open("T", type);
    ASSERT_EQ(rs->MoveLast(), S_OK);
    ComPtr<dao::Recordset> clone;
    ASSERT_EQ(rs->Clone(clone.Out()), S_OK);
    EXPECT_EQ(Collect(clone.get(), "Name"), "<error 3021>");  // no current record yet
    ASSERT_EQ(clone->MoveFirst(), S_OK);
    EXPECT_EQ(Collect(clone.get(), "Name"), "a");
    EXPECT_EQ(Collect(rs.get(), "Name"), "e");
    SAFEARRAY* mark = nullptr;
    ASSERT_EQ(rs->get_Bookmark(&mark), S_OK);
    ASSERT_EQ(clone->put_Bookmark(&mark), S_OK);
    // get_Bookmark hands back a new array on each call, so each one is destroyed after it is used
    // and mark is filled again further down.
    SafeArrayDestroy(mark);
    EXPECT_EQ(Collect(clone.get(), "Name"), "e");
    ComPtr<dao::Recordset> other = Open("T", type);
    ASSERT_EQ(rs->get_Bookmark(&mark), S_OK);
    // A bookmark taken from rs is refused by a recordset opened on its own, even over the same
    // table and type, while the clone accepts it.
    EXPECT_EQ(Dao(other->put_Bookmark(&mark)), dao::errInvalidBookmark);
    SafeArrayDestroy(mark);
    EXPECT_EQ(clone->Close(), S_OK);
    EXPECT_EQ(Collect(rs.get(), "Name"), "e");
  }
  // A dynaset's clone sees a row deleted through the original as deleted.
  ComPtr<dao::Recordset> rs = Open("T", dao::dbOpenDynaset);
  ComPtr<dao::Recordset> clone;
  ASSERT_EQ(rs->Clone(clone.Out()), S_OK);
  // rs stays on its first row, 'a', so that is the row deleted; the clone's walk from MoveFirst
  // then starts at 'b'.
  ASSERT_EQ(rs->Delete(), S_OK);
  ASSERT_EQ(clone->MoveFirst(), S_OK);
  EXPECT_EQ(Names(clone.get()), "bcde");
}

TEST_F(RecordsetRowsTest, FilterSortAndRequery) {
  // The WHERE drops 'a' (Qty 10), so this recordset holds b to e.
  ComPtr<dao::Recordset> rs = Open("SELECT * FROM T WHERE Qty > 10", dao::dbOpenDynaset);
  ASSERT_EQ(rs->put_Filter(OwnedBstr("Name <> 'c'").get()), S_OK);
  ASSERT_EQ(rs->put_Sort(OwnedBstr("Qty DESC").get()), S_OK);
  EXPECT_EQ(Names(rs.get()), "bcde");  // this one's rows stay as they were
  ComPtr<dao::Recordset> derived;
  ASSERT_EQ(rs->OpenRecordset(omitted_.get(), omitted_.get(), derived.Out()), S_OK) << LastErrorDescription();
  // The derived recordset applies both settings: 'c' filtered out and Qty descending gives e (50),
  // d (40), b (20).
  EXPECT_EQ(Names(derived.get()), "edb");
  // What is no condition or no order is refused when set.
  EXPECT_EQ(Dao(rs->put_Filter(OwnedBstr("Qty > 1) OR (1 = 1").get())), dao::errQueryExpression);
  // A Sort that carries a second statement is refused with 3142.
  EXPECT_EQ(Dao(rs->put_Sort(OwnedBstr("Qty; DELETE FROM T").get())), 3142u);
  ComPtr<dao::Recordset> table = Open("T", dao::dbOpenTable);
  // A table-type recordset refuses Filter altogether.
  EXPECT_EQ(Dao(table->put_Filter(OwnedBstr("Qty > 1").get())), dao::errNotSupported);

  // Requery runs the source again: rows changed since are seen.
  Run("INSERT INTO T VALUES (6, 'f', 60)");
  ASSERT_EQ(rs->Requery(omitted_.get()), S_OK);
  // Row 6 is now seen, and this recordset's own rows are still not filtered or sorted.
  EXPECT_EQ(Names(rs.get()), "bcdef");
  // restartable starts TRUE, so the expected FALSE can only come from get_Restartable.
  VARIANT_BOOL restartable = VARIANT_TRUE;
  ASSERT_EQ(table->get_Restartable(&restartable), S_OK);
  EXPECT_EQ(restartable, VARIANT_FALSE);
  EXPECT_EQ(Dao(table->Requery(omitted_.get())), dao::errNotSupported);

  // Requery with a query definition takes its SQL and parameters.
  ComPtr<dao::QueryDef> query;
  ASSERT_EQ(db_->CreateQueryDef(OwnedVariant::Text("").get(),
                                OwnedVariant::Text("PARAMETERS Least LONG; SELECT * FROM T WHERE Qty >= Least").get(),
                                query.Out()),
            S_OK);
  ComPtr<dao::Parameters> parameters;
  ComPtr<dao::Parameter> least;
  ASSERT_EQ(query->get_Parameters(parameters.Out()), S_OK);
  ASSERT_EQ(parameters->get_Item(OwnedVariant::Text("Least").get(), least.Out()), S_OK);
  ASSERT_EQ(least->put_Value(OwnedVariant::I4(40).get()), S_OK);
  VARIANT dispatch{};
  dispatch.vt = VT_DISPATCH;
  dispatch.pdispVal = query.get();
  // The variant gets its own reference to the QueryDef, kept apart from the one query holds, so
  // each owner releases only its own.
  query->AddRef();
  const OwnedVariant byQuery = OwnedVariant::Adopt(dispatch);
  ASSERT_EQ(rs->Requery(byQuery.get()), S_OK) << LastErrorDescription();
  // With Least at 40 only Qty 40, 50 and 60 pass: d, e, f.
  EXPECT_EQ(Names(rs.get()), "def");
  // A Filter over it keeps its parameters and their values.
  ASSERT_EQ(rs->put_Filter(OwnedBstr("Name <> 'e'").get()), S_OK);
  ASSERT_EQ(rs->OpenRecordset(omitted_.get(), omitted_.get(), derived.Out()), S_OK) << LastErrorDescription();
  // The rows d, e, f lose 'e' to the Filter, and the Sort set earlier, Qty descending, still
  // applies after both Requerys: f (60), then d (40).
  EXPECT_EQ(Names(derived.get()), "fd");
}

TEST_F(RecordsetRowsTest, AbsoluteAndPercentPositions) {
  for (SHORT type : {dao::dbOpenDynaset, dao::dbOpenSnapshot}) {
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> rs = Open("T", type);
    // position starts at -2, so any value read later can only come from the getter.
    LONG position = -2;
    // Beyond the rows, read before or not yet: refused, the current row kept.
    EXPECT_EQ(Collect(rs.get(), "Name"), "a");
    EXPECT_EQ(Dao(rs->put_AbsolutePosition(9)), dao::errInvalidArgument);
    EXPECT_EQ(Collect(rs.get(), "Name"), "a");
    // AbsolutePosition is zero-based: 3 is the fourth row, 'd'.
    ASSERT_EQ(rs->put_AbsolutePosition(3), S_OK);
    EXPECT_EQ(Collect(rs.get(), "Name"), "d");
    ASSERT_EQ(rs->get_AbsolutePosition(&position), S_OK);
    EXPECT_EQ(position, 3);
    // With 5 rows the positions run from 0 to 4, so 5 is one past the last row.
    EXPECT_EQ(Dao(rs->put_AbsolutePosition(5)), dao::errInvalidArgument);
    ASSERT_EQ(rs->MoveLast(), S_OK);
    ASSERT_EQ(rs->put_PercentPosition(77.0F), S_OK);  // 5 rows: the fourth, read back as 80
    FLOAT percent = 0;
    ASSERT_EQ(rs->get_PercentPosition(&percent), S_OK);
    EXPECT_FLOAT_EQ(percent, 80.0F);
    // The first MoveNext reaches the fifth row; the second moves to EOF, where AbsolutePosition
    // reads -1 instead of failing.
    ASSERT_EQ(rs->MoveNext(), S_OK);
    ASSERT_EQ(rs->MoveNext(), S_OK);
    ASSERT_EQ(rs->get_AbsolutePosition(&position), S_OK);
    EXPECT_EQ(position, -1);
  }
}

}  // namespace
}  // namespace enginetest
