// Properties of the definitions: user-defined ones kept in the file and read
// back after reopening, with DAO's errors for what may not be done; built-in
// ones set through the collection; tables' dates; an index's DistinctCount;
// fields' Attributes as DAO reports them.
#include <functional>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// There is no SetUp: each test makes its own file, through Define or directly.
class UserPropertiesTest : public EngineTest {
 protected:
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  // Table1 with an index "ByText" on TextField, and the query "Query1".
  void Define() {
    db_ = CreateDatabase("Props.mdb");
    DefineTable1(db_.get());
    auto tdf = TableDefOf(db_.get(), "Table1");
    ASSERT_EQ(AddIndex(tdf.get(), "ByText", "TextField", false, false), S_OK);
    ComPtr<dao::QueryDef> query;
    ASSERT_EQ(db_->CreateQueryDef(OwnedVariant::Text("Query1").get(), OwnedVariant::Text("SELECT * FROM Table1").get(),
                                  query.Out()),
              S_OK);
  }
  // Close, then a new OpenDatabase. Objects fetched from the old db_ belong to the closed
  // connection, so tests fetch them again afterwards.
  void Reopen() {
    ASSERT_EQ(db_->Close(), S_OK);
    db_ = OpenDatabase("Props.mdb");
  }

  // Uses EXPECT, not ASSERT, because it returns a value. On failure the result is empty.
  static ComPtr<dao::Properties> PropertiesOf(dao::DaoObject* object) {
    ComPtr<dao::Properties> properties;
    EXPECT_EQ(object->get_Properties(properties.Out()), S_OK);
    return properties;
  }
  // The property's value (3270 and all: the failure's number, as a text).
  std::string Value(dao::DaoObject* object, const std::string& name) {
    ComPtr<dao::Property> property;
    // A lookup failure returns its DAO number as text; a missing name gives 3270.
    const HRESULT hr = PropertiesOf(object)->get_Item(OwnedVariant::Text(name).get(), property.Out());
    if (FAILED(hr)) return "error " + std::to_string(Dao(hr));
    OwnedVariant value;
    EXPECT_EQ(property->get_Value(value.Out()), S_OK);
    return AsText(value.get());
  }
  // Either the lookup's failure or put_Value's answer is returned, so built-in checks surface
  // here.
  HRESULT Set(dao::DaoObject* object, const std::string& name, const VARIANT& value) {
    ComPtr<dao::Property> property;
    const HRESULT hr = PropertiesOf(object)->get_Item(OwnedVariant::Text(name).get(), property.Out());
    return FAILED(hr) ? hr : property->put_Value(value);
  }

  ComPtr<dao::Database> db_;
};

using Create = std::function<HRESULT(dao::DaoObject*, const VARIANT&, const VARIANT&, const VARIANT&, dao::Property**)>;

// Each kind of object that keeps user-defined properties, found anew in db.
struct Target {
  const char* what;
  // find takes the fixture and a database, so the same Target fetches the object again after
  // Reopen.
  std::function<ComPtr<dao::DaoObject>(UserPropertiesTest&, dao::Database*)> find;
  Create create;
};

// The static_cast requires the DaoObject to really be an Interface, so each Target pairs its
// finder with the matching CreateOn. The DDL argument is always False.
template <class Interface>
Create CreateOn() {
  return [](dao::DaoObject* object, const VARIANT& name, const VARIANT& type, const VARIANT& value,
            dao::Property** out) {
    const OwnedVariant ddl = OwnedVariant::Bool(false);
    return static_cast<Interface*>(object)->CreateProperty(name, type, value, ddl.get(), out);
  };
}

// The finders look up the names Define creates: Table1, TextField, ByText and Query1.
class TargetsTest : public UserPropertiesTest {
 public:
  ComPtr<dao::DaoObject> Table(dao::Database* db) {
    auto tdf = TableDefOf(db, "Table1");
    return ComPtr<dao::DaoObject>::Retain(tdf.get());
  }
  ComPtr<dao::DaoObject> Field(dao::Database* db) {
    auto tdf = TableDefOf(db, "Table1");
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    ComPtr<dao::Field> field;
    EXPECT_EQ(fields->get_Item(OwnedVariant::Text("TextField").get(), field.Out()), S_OK);
    return ComPtr<dao::DaoObject>::Retain(field.get());
  }
  ComPtr<dao::DaoObject> Index(dao::Database* db) {
    auto tdf = TableDefOf(db, "Table1");
    ComPtr<dao::Indexes> indexes;
    EXPECT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
    ComPtr<dao::Index> index;
    EXPECT_EQ(indexes->get_Item(OwnedVariant::Text("ByText").get(), index.Out()), S_OK);
    return ComPtr<dao::DaoObject>::Retain(index.get());
  }
  ComPtr<dao::DaoObject> Query(dao::Database* db) {
    ComPtr<dao::QueryDefs> queries;
    EXPECT_EQ(db->get_QueryDefs(queries.Out()), S_OK);
    ComPtr<dao::QueryDef> query;
    EXPECT_EQ(queries->get_Item(OwnedVariant::Text("Query1").get(), query.Out()), S_OK);
    return ComPtr<dao::DaoObject>::Retain(query.get());
  }

  // Order matters: index 1 is the TableDef and index 2 the Field, which the tests pick by
  // position. Each lambda casts to TargetsTest, which only holds because it is called with *this
  // of a TargetsTest.
  std::vector<Target> Targets() {
    return {
        {"Database", [](UserPropertiesTest&, dao::Database* db) { return ComPtr<dao::DaoObject>::Retain(db); },
         CreateOn<dao::Database>()},
        {"TableDef", [](UserPropertiesTest& t, dao::Database* db) { return static_cast<TargetsTest&>(t).Table(db); },
         CreateOn<dao::TableDef>()},
        {"Field", [](UserPropertiesTest& t, dao::Database* db) { return static_cast<TargetsTest&>(t).Field(db); },
         CreateOn<dao::Field>()},
        {"Index", [](UserPropertiesTest& t, dao::Database* db) { return static_cast<TargetsTest&>(t).Index(db); },
         CreateOn<dao::Index>()},
        {"QueryDef", [](UserPropertiesTest& t, dao::Database* db) { return static_cast<TargetsTest&>(t).Query(db); },
         CreateOn<dao::QueryDef>()},
    };
  }

  // CreateProperty(name, type, value) appended to the object's Properties:
  // the answer of Append.
  HRESULT Append(const Target& target, dao::DaoObject* object, const std::string& name, const VARIANT& type,
                 const VARIANT& value) {
    ComPtr<dao::Property> property;
    // If creating the property fails, that failure is returned and Append is not tried.
    const HRESULT made = target.create(object, OwnedVariant::Text(name).get(), type, value, property.Out());
    if (FAILED(made)) return made;
    return PropertiesOf(object)->Append(property.get());
  }
};

TEST_F(TargetsTest, UserDefinedPropertiesOfEveryObjectAreKeptInTheFileAndDeletedFromIt) {
  Define();
  for (const Target& target : Targets()) {
    auto object = target.find(*this, db_.get());
    ASSERT_TRUE(object) << target.what;
    EXPECT_EQ(Append(target, object.get(), "Note", OwnedVariant::I2(dao::dbText).get(),
                     OwnedVariant::Text(std::string("of the ") + target.what).get()),
              S_OK)
        << target.what << ": " << LastErrorDescription();
    // The value "42" is text for a dbLong property. After reopening it reads back as VT_I4, so it
    // was converted on creation.
    EXPECT_EQ(Append(target, object.get(), "Count", OwnedVariant::I2(dao::dbLong).get(), OwnedVariant::Text("42").get()),
              S_OK)
        << target.what;
  }
  Reopen();
  for (const Target& target : Targets()) {
    auto object = target.find(*this, db_.get());
    EXPECT_EQ(Value(object.get(), "Note"), std::string("of the ") + target.what);
    ComPtr<dao::Property> count;
    // "COUNT" finds "Count": property names match without case.
    ASSERT_EQ(PropertiesOf(object.get())->get_Item(OwnedVariant::Text("COUNT").get(), count.Out()), S_OK)
        << target.what;
    SHORT type = 0;
    VARIANT_BOOL inherited = VARIANT_TRUE;
    OwnedVariant value;
    ASSERT_EQ(count->get_Type(&type), S_OK);
    ASSERT_EQ(count->get_Inherited(&inherited), S_OK);
    ASSERT_EQ(count->get_Value(value.Out()), S_OK);
    EXPECT_EQ(type, dao::dbLong) << target.what;
    // Inherited is False: the property belongs to the object itself.
    EXPECT_EQ(inherited, VARIANT_FALSE) << target.what;
    EXPECT_EQ(value.get().vt, VT_I4) << target.what;
    // A new value is kept; the property is deleted from the file.
    ASSERT_EQ(count->put_Value(OwnedVariant::I4(7).get()), S_OK) << target.what;
    EXPECT_EQ(PropertiesOf(object.get())->Delete(OwnedBstr("Note").get()), S_OK) << target.what;
  }
  Reopen();
  for (const Target& target : Targets()) {
    auto object = target.find(*this, db_.get());
    EXPECT_EQ(Value(object.get(), "Count"), "7") << target.what;
    EXPECT_EQ(Value(object.get(), "Note"), "error 3270") << target.what;
  }
}

TEST_F(TargetsTest, WhatUserDefinedPropertiesRefuse) {
  Define();
  auto field = Field(db_.get());
  // Index 2 is the Field target.
  const Target target = Targets()[2];
  const OwnedVariant text = OwnedVariant::I2(dao::dbText);
  // Caption is appended first, so the first case collides with it as "caption".
  ASSERT_EQ(Append(target, field.get(), "Caption", text.get(), OwnedVariant::Text("Title").get()), S_OK);
  struct Case {
    const char* what;
    const char* name;
    SHORT type;
    OwnedVariant value;
    unsigned error;
  };
  const Case cases[] = {
      {"a name the object has", "caption", dao::dbText, OwnedVariant::Text("x"), dao::errNameInCollection},
      {"a built-in property's name", "Required", dao::dbBoolean, OwnedVariant::Bool(true), dao::errNameInCollection},
      {"Null", "Empty", dao::dbText, OwnedVariant::Null(), dao::errPropertyNull},
      {"a value the type cannot hold", "Number", dao::dbLong, OwnedVariant::Text("many"), dao::errConversion},
  };
  // Each case fails in CreateProperty or Append with its DAO number, and none leaves a property
  // behind.
  for (const Case& c : cases) {
    EXPECT_EQ(Dao(Append(target, field.get(), c.name, OwnedVariant::I2(c.type).get(), c.value.get())), c.error)
        << c.what;
  }
  auto properties = PropertiesOf(field.get());
  // Built-in properties cannot be deleted, and an unknown name gives errPropertyNotFound.
  EXPECT_EQ(Dao(properties->Delete(OwnedBstr("Required").get())), dao::errBuiltInProperty);
  EXPECT_EQ(Dao(properties->Delete(OwnedBstr("NoSuch").get())), dao::errPropertyNotFound);
  // An appended property keeps its name and type.
  ComPtr<dao::Property> caption;
  ASSERT_EQ(properties->get_Item(OwnedVariant::Text("Caption").get(), caption.Out()), S_OK);
  // Once appended, a property's name and type are fixed.
  EXPECT_EQ(Dao(caption->put_Name(OwnedBstr("Other").get())), dao::errPropertyAfterAppend);
  EXPECT_EQ(Dao(caption->put_Type(dao::dbLong)), dao::errPropertyAfterAppend);
  // An object not in the file yet has nowhere to keep one.
  ComPtr<dao::TableDef> fresh;
  ASSERT_EQ(db_->CreateTableDef(OwnedVariant::Text("New").get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                fresh.Out()),
            S_OK);
  // Index 1 is the TableDef target. A TableDef not yet appended to the database refuses the Append
  // with errInvalidOperation.
  EXPECT_EQ(Dao(Append(Targets()[1], fresh.get(), "Note", text.get(), OwnedVariant::Text("x").get())),
            dao::errInvalidOperation);
  Reopen();
  field = Field(db_.get());
  EXPECT_EQ(Value(field.get(), "Caption"), "Title");
  // Number was never appended, so it is missing after the reopen, while Caption survived.
  EXPECT_EQ(Value(field.get(), "Number"), "error 3270");
}

// A recordset's field shows its table field's user-defined properties,
// inherited: read-only there.
TEST_F(TargetsTest, ARecordsetFieldInheritsItsTableFieldsProperties) {
  Define();
  auto field = Field(db_.get());
  ASSERT_EQ(Append(Targets()[2], field.get(), "Caption", OwnedVariant::I2(dao::dbText).get(),
                   OwnedVariant::Text("Title").get()),
            S_OK);
  auto rs = OpenTable(db_.get(), "Table1");
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> rsField;
  ASSERT_EQ(fields->get_Item(OwnedVariant::Text("TextField").get(), rsField.Out()), S_OK);
  ComPtr<dao::Property> caption;
  ASSERT_EQ(PropertiesOf(rsField.get())->get_Item(OwnedVariant::Text("Caption").get(), caption.Out()), S_OK);
  VARIANT_BOOL inherited = VARIANT_FALSE;
  ASSERT_EQ(caption->get_Inherited(&inherited), S_OK);
  EXPECT_EQ(inherited, VARIANT_TRUE);
  // An inherited property is read-only on the recordset field, and its value stays "Title".
  EXPECT_EQ(Dao(caption->put_Value(OwnedVariant::Text("x").get())), dao::errCannotPerform);
  EXPECT_EQ(Value(rsField.get(), "Caption"), "Title");
  ASSERT_EQ(rs->Close(), S_OK);
}

// Built-in properties set through Properties go through the object's own
// member, with its checks.
TEST_F(TargetsTest, BuiltInPropertiesAreSetThroughTheirObjects) {
  Define();
  auto field = Field(db_.get());
  EXPECT_EQ(Set(field.get(), "Required", OwnedVariant::Bool(true).get()), S_OK);
  EXPECT_EQ(Set(field.get(), "ValidationText", OwnedVariant::Text("Say something").get()), S_OK);
  // A ValidationText of 256 characters is refused, while the shorter one above is kept.
  EXPECT_EQ(Dao(Set(field.get(), "ValidationText", OwnedVariant::Text(std::string(256, 'x')).get())),
            dao::errInvalidPropertyValue);
  // Type is fixed once the field is appended. DataUpdatable, and the database's Updatable, cannot
  // be set.
  EXPECT_EQ(Dao(Set(field.get(), "Type", OwnedVariant::I2(dao::dbLong).get())), dao::errPropertyAfterAppend);
  EXPECT_EQ(Dao(Set(field.get(), "DataUpdatable", OwnedVariant::Bool(true).get())), dao::errCannotPerform);
  EXPECT_EQ(Dao(Set(db_.get(), "Updatable", OwnedVariant::Bool(false).get())), dao::errCannotPerform);
  ComPtr<dao::Property> name;
  ASSERT_EQ(PropertiesOf(field.get())->get_Item(OwnedVariant::Text("Name").get(), name.Out()), S_OK);
  EXPECT_EQ(Dao(name->put_Name(OwnedBstr("Other").get())), dao::errPropertyAfterAppend);
  auto query = Query(db_.get());
  EXPECT_EQ(Set(query.get(), "SQL", OwnedVariant::Text("SELECT TextField FROM Table1").get()), S_OK);
  Reopen();
  field = Field(db_.get());
  // Required, ValidationText and the query's SQL were set through Properties and all survived the
  // reopen.
  EXPECT_EQ(Value(field.get(), "Required"), "-1");  // True
  EXPECT_EQ(Value(field.get(), "ValidationText"), "Say something");
  EXPECT_EQ(Value(Query(db_.get()).get(), "SQL"), "SELECT TextField FROM Table1");
}

// The pointer-to-member chooses DateCreated or LastUpdated. The value must be a VT_DATE, and its
// day number is returned.
double DateOf(HRESULT (dao::TableDef::*get)(VARIANT*), dao::TableDef* tdf) {
  OwnedVariant value;
  EXPECT_EQ((tdf->*get)(value.Out()), S_OK);
  EXPECT_EQ(value.get().vt, VT_DATE);
  return value.get().date;
}

TEST_F(UserPropertiesTest, TablesKeepTheirDatesAndTableRecordsetsAnswerThem) {
  db_ = CreateDatabase("Dates.mdb");
  DefineTable1(db_.get());
  auto tdf = TableDefOf(db_.get(), "Table1");
  const double created = DateOf(&dao::TableDef::get_DateCreated, tdf.get());
  const double updated = DateOf(&dao::TableDef::get_LastUpdated, tdf.get());
  EXPECT_GT(created, 40000.0);  // after 2009
  EXPECT_GE(updated, created);
  // A change of the definition moves LastUpdated alone.
  ASSERT_EQ(AddIndex(tdf.get(), "ByText", "TextField", false, false), S_OK);
  const double changed = DateOf(&dao::TableDef::get_LastUpdated, tdf.get());
  EXPECT_GE(changed, updated);
  // Adding the index leaves DateCreated unchanged.
  EXPECT_EQ(DateOf(&dao::TableDef::get_DateCreated, tdf.get()), created);
  // tdf is released before Close.
  tdf.Reset();
  ASSERT_EQ(db_->Close(), S_OK);
  db_ = OpenDatabase("Dates.mdb");
  tdf = TableDefOf(db_.get(), "Table1");
  EXPECT_EQ(DateOf(&dao::TableDef::get_DateCreated, tdf.get()), created);
  EXPECT_EQ(DateOf(&dao::TableDef::get_LastUpdated, tdf.get()), changed);
  auto rs = OpenTable(db_.get(), "Table1");
  OwnedVariant rsCreated, rsUpdated;
  ASSERT_EQ(rs->get_DateCreated(rsCreated.Out()), S_OK);
  ASSERT_EQ(rs->get_LastUpdated(rsUpdated.Out()), S_OK);
  // The table recordset reports exactly the TableDef's dates.
  EXPECT_EQ(rsCreated.get().date, created);
  EXPECT_EQ(rsUpdated.get().date, changed);
  ASSERT_EQ(rs->Close(), S_OK);
}

TEST_F(UserPropertiesTest, DistinctCountCountsTheIndexsKeys) {
  db_ = CreateDatabase("Distinct.mdb");
  DefineTable(db_.get(), "T", {{"A", dao::dbLong, 0}, {"B", dao::dbText, 10}});
  auto tdf = TableDefOf(db_.get(), "T");
  ASSERT_EQ(AddIndex(tdf.get(), "ByA", "A", false, false), S_OK);
  ASSERT_EQ(AddIndex(tdf.get(), "ByAB", "A;-B", false, false), S_OK);
  ASSERT_EQ(db_->Execute(OwnedBstr("INSERT INTO T (A, B) VALUES (1, 'x')").get(), omitted_.get()), S_OK);
  // With the first insert, the rows are (1,x), (1,X), (1,y), (2,x), (Null,x) and (Null,x).
  for (const char* row : {"(1, 'X')", "(1, 'y')", "(2, 'x')", "(Null, 'x')", "(Null, 'x')"}) {
    ASSERT_EQ(db_->Execute(OwnedBstr(std::string("INSERT INTO T (A, B) VALUES ") + row).get(), omitted_.get()), S_OK);
  }
  // Text keys compare as the index does: 'x' and 'X' are one.
  const std::pair<const char*, LONG> cases[] = {{"ByA", 3}, {"ByAB", 4}};
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  for (const auto& [name, expected] : cases) {
    ComPtr<dao::Index> index;
    ASSERT_EQ(indexes->get_Item(OwnedVariant::Text(name).get(), index.Out()), S_OK);
    LONG count = 0;
    ASSERT_EQ(index->get_DistinctCount(&count), S_OK);
    EXPECT_EQ(count, expected) << name;
    // The DistinctCount read through Properties equals the member's answer.
    EXPECT_EQ(Value(index.get(), "DistinctCount"), std::to_string(expected)) << name;
  }
}

TEST_F(UserPropertiesTest, FieldAttributesAsDaoReportsThem) {
  db_ = CreateDatabase("Attributes.mdb");
  DefineTable1(db_.get());  // IntField a counter, TextField a text
  auto tdf = TableDefOf(db_.get(), "Table1");
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> memo;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("Notes").get(), OwnedVariant::I2(dao::dbMemo).get(), omitted_.get(),
                             memo.Out()),
            S_OK);
  ASSERT_EQ(fields->Append(memo.get()), S_OK);
  ComPtr<dao::Field> number;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("Amount").get(), OwnedVariant::I2(dao::dbDouble).get(),
                             omitted_.get(), number.Out()),
            S_OK);
  ASSERT_EQ(fields->Append(number.get()), S_OK);
  ASSERT_EQ(AddIndex(tdf.get(), "Down", "-TextField", false, false), S_OK);
  auto rs = OpenTable(db_.get(), "Table1");
  ComPtr<dao::Fields> rsFields;
  ASSERT_EQ(rs->get_Fields(rsFields.Out()), S_OK);
  ComPtr<dao::Recordset> snapshot;
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(dao::dbOpenSnapshot).get(), omitted_.get(),
                               snapshot.Out()),
            S_OK);
  ComPtr<dao::Fields> snapshotFields;
  ASSERT_EQ(snapshot->get_Fields(snapshotFields.Out()), S_OK);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  ComPtr<dao::Index> down;
  ASSERT_EQ(indexes->get_Item(OwnedVariant::Text("Down").get(), down.Out()), S_OK);
  OwnedVariant indexFields;
  ASSERT_EQ(down->get_Fields(indexFields.Out()), S_OK);
  ComPtr<dao::Fields> downFields;
  // An index's Fields comes back as a VARIANT holding a dispatch pointer, so it is queried for the
  // Fields interface.
  ASSERT_EQ(indexFields.get().pdispVal->QueryInterface(dao::InterfaceId<dao::Fields>::value, reinterpret_cast<void**>(downFields.Out())),
            S_OK);

  struct Case {
    const char* what;
    dao::Fields* fields;
    const char* field;
    LONG attributes;
  };
  // A counter has dbAutoIncrField but not dbUpdatableField. A snapshot's field lacks
  // dbUpdatableField. An index field reports only dbDescending.
  const Case cases[] = {
      {"counter", fields.get(), "IntField", dao::dbFixedField | dao::dbAutoIncrField},
      {"text", fields.get(), "TextField", dao::dbVariableField | dao::dbUpdatableField},
      {"memo", fields.get(), "Notes", dao::dbVariableField | dao::dbUpdatableField},
      {"double", fields.get(), "Amount", dao::dbFixedField | dao::dbUpdatableField},
      {"table-type recordset's text", rsFields.get(), "TextField", dao::dbVariableField | dao::dbUpdatableField},
      {"snapshot's text", snapshotFields.get(), "TextField", dao::dbVariableField},
      {"descending index field", downFields.get(), "TextField", dao::dbDescending},
  };
  for (const Case& c : cases) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(c.fields->get_Item(OwnedVariant::Text(c.field).get(), field.Out()), S_OK) << c.what;
    LONG attributes = -1;
    ASSERT_EQ(field->get_Attributes(&attributes), S_OK) << c.what;
    EXPECT_EQ(attributes, c.attributes) << c.what;
  }
  // Both recordsets are closed before TearDown releases db_.
  ASSERT_EQ(snapshot->Close(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
