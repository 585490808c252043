/*
 * Scripted fakes of DAO's object tree for tests: an engine hands out workspaces, databases, table
 * definitions, fields and table-type recordsets, each built on a stub so that unserved members
 * fail with E_NOTIMPL. Every fake refers to one FakeDaoWorld, which is the shared state. Each
 * served call goes through Call, which logs a line and can be made to fail by prefix, and Fail
 * stores the error that ErrorsFake later reports. Recordset updates append to world.rows and
 * CreateDatabase records names in world.files, so this state persists across all objects made from
 * the same world.
 */
#include "direct/tests/FakeDao.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "direct/tests/DaoStubs.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/TextConversion.h"

namespace rapalo::testing {
namespace {

// Wraps the UTF-8 form of a BSTR in double quotes, so an empty name stays visible in transcript
// lines.
std::string Quoted(BSTR text) { return '"' + Utf8FromBstr(text) + '"'; }

// Passes a new object's initial reference to the caller through out. When out is null it releases
// that reference so the object does not leak, and reports E_POINTER.
template <class I>
HRESULT Give(I* object, I** out) {
  if (out == nullptr) {
    object->Release();
    return E_POINTER;
  }
  *out = object;
  return S_OK;
}

class FieldFake final : public FieldStub {
 public:
  FieldFake(FakeDaoWorld& world, std::string name) : world_(world), name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  HRESULT put_Attributes(LONG attributes) override {
    return world_.Call("Field.Attributes(" + name_ + ") = " + std::to_string(attributes));
  }
  HRESULT put_Size(LONG size) override { return world_.Call("Field.Size(" + name_ + ") = " + std::to_string(size)); }

 private:
  FakeDaoWorld& world_;
  std::string name_;
};

class FieldsFake final : public FieldsStub {
 public:
  explicit FieldsFake(FakeDaoWorld& world) : world_(world) {}
  HRESULT Append(IDispatch* object) override {
    // The field is named only when it is one of these fakes; any other object is logged as "?".
    const auto* field = dynamic_cast<FieldFake*>(object);
    return world_.Call("Fields.Append(" + (field ? field->Name() : std::string("?")) + ")");
  }

 private:
  FakeDaoWorld& world_;
};

class TableDefFake final : public TableDefStub {
 public:
  TableDefFake(FakeDaoWorld& world, std::string name) : world_(world), name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  HRESULT CreateField(VARIANT name, VARIANT type, VARIANT size, dao::Field** out) override {
    // The call is logged before the field exists, so a scripted failure returns without creating
    // it.
    if (HRESULT hr = world_.Call("TableDef.CreateField(" + DescribeVariant(name) + ", " + DescribeVariant(type) +
                                 ", " + DescribeVariant(size) + ")");
        FAILED(hr))
      return hr;
    // The field's name is read from name.bstrVal, so the caller is expected to pass the name as a
    // VT_BSTR.
    return Give<dao::Field>(new FieldFake(world_, Utf8FromBstr(name.bstrVal)), out);
  }
  HRESULT get_Fields(dao::Fields** out) override {
    if (HRESULT hr = world_.Call("TableDef.Fields"); FAILED(hr)) return hr;
    return Give<dao::Fields>(new FieldsFake(world_), out);
  }

 private:
  FakeDaoWorld& world_;
  std::string name_;
};

class TableDefsFake final : public TableDefsStub {
 public:
  explicit TableDefsFake(FakeDaoWorld& world) : world_(world) {}
  HRESULT Append(IDispatch* object) override {
    const auto* table = dynamic_cast<TableDefFake*>(object);
    return world_.Call("TableDefs.Append(" + (table ? table->Name() : std::string("?")) + ")");
  }

 private:
  FakeDaoWorld& world_;
};

// A table-type recordset over world.rows. position -1 is BOF, rows.size()
// is EOF; an empty table is at both.
class RecordsetFake final : public RecordsetStub {
 public:
  explicit RecordsetFake(FakeDaoWorld& world) : world_(world) {}

  // AddNew drops any value collected before, so an Update right after AddNew appends an empty
  // string row.
  HRESULT AddNew() override {
    if (HRESULT hr = world_.Call("Recordset.AddNew()"); FAILED(hr)) return hr;
    adding_ = true;
    value_.clear();
    return S_OK;
  }
  HRESULT put_Collect(VARIANT item, VARIANT value) override {
    if (HRESULT hr = world_.Call("Recordset.Collect(" + DescribeVariant(item) + ") = " + DescribeVariant(value));
        FAILED(hr))
      return hr;
    // A Collect without a pending AddNew is still logged, then fails with the same error that
    // Update gives.
    if (!adding_) return world_.Fail(dao::errUpdateWithoutAddNew, "Update or CancelUpdate without AddNew or Edit.");
    // Only a BSTR value for the item named TextField is accepted; any other item or value type
    // reports item-not-found.
    if (item.vt != VT_BSTR || Utf8FromBstr(item.bstrVal) != "TextField" || value.vt != VT_BSTR)
      return world_.Fail(dao::errItemNotFound, "Item not found in this collection.");
    value_ = Utf8FromBstr(value.bstrVal);
    return S_OK;
  }
  HRESULT Update() override {
    if (HRESULT hr = world_.Call("Recordset.Update()"); FAILED(hr)) return hr;
    if (!adding_) return world_.Fail(dao::errUpdateWithoutAddNew, "Update or CancelUpdate without AddNew or Edit.");
    // The new row goes to the shared world.rows, so other recordsets from the same world see it;
    // position_ is not moved.
    world_.rows.push_back(value_);
    adding_ = false;
    return S_OK;
  }
  HRESULT Close() override { return world_.Call("Recordset.Close()"); }
  // EOF holds when the table is empty or position_ has reached rows.size(); rows added after
  // opening push EOF further out.
  HRESULT get_EOF(VARIANT_BOOL* eof) override {
    if (HRESULT hr = world_.Call("Recordset.EOF"); FAILED(hr)) return hr;
    *eof = (Size() == 0 || position_ >= Size()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_BOF(VARIANT_BOOL* bof) override {
    if (HRESULT hr = world_.Call("Recordset.BOF"); FAILED(hr)) return hr;
    *bof = (Size() == 0 || position_ < 0) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // With two rows and position 0, MoveNext goes to 1 and then to 2, which is EOF; a third MoveNext
  // fails with no current record and leaves position_ at 2.
  HRESULT MoveNext() override { return Step("Recordset.MoveNext()", position_ >= Size(), position_ + 1); }
  // From position 0, MovePrevious goes to -1, which is BOF; the next MovePrevious fails.
  HRESULT MovePrevious() override { return Step("Recordset.MovePrevious()", position_ < 0, position_ - 1); }
  // MoveLast on an empty table fails; otherwise it lands on rows.size() - 1 from wherever the
  // cursor was.
  HRESULT MoveLast() override { return Step("Recordset.MoveLast()", Size() == 0, Size() - 1); }

 private:
  long Size() const { return static_cast<long>(world_.rows.size()); }
  // Shared by the moves: the call is logged first, then an empty table or a move past BOF or EOF
  // fails without changing position_.
  HRESULT Step(const char* call, bool noCurrentRecord, long to) {
    if (HRESULT hr = world_.Call(call); FAILED(hr)) return hr;
    if (noCurrentRecord || Size() == 0) return world_.Fail(dao::errNoCurrentRecord, "No current record.");
    position_ = to;
    return S_OK;
  }

  FakeDaoWorld& world_;
  // Starts at 0 rather than the BOF value -1, so a fresh recordset over a non-empty table sits on
  // its first row.
  long position_ = 0;
  bool adding_ = false;
  std::string value_;
};

class DatabaseFake final : public DatabaseStub {
 public:
  explicit DatabaseFake(FakeDaoWorld& world) : world_(world) {}

  HRESULT CreateTableDef(VARIANT name, VARIANT attributes, VARIANT source, VARIANT connect,
                         dao::TableDef** out) override {
    if (HRESULT hr = world_.Call("Database.CreateTableDef(" + DescribeVariant(name) + ", " +
                                 DescribeVariant(attributes) + ", " + DescribeVariant(source) + ", " +
                                 DescribeVariant(connect) + ")");
        FAILED(hr))
      return hr;
    return Give<dao::TableDef>(new TableDefFake(world_, Utf8FromBstr(name.bstrVal)), out);
  }
  HRESULT get_TableDefs(dao::TableDefs** out) override {
    if (HRESULT hr = world_.Call("Database.TableDefs"); FAILED(hr)) return hr;
    return Give<dao::TableDefs>(new TableDefsFake(world_), out);
  }
  HRESULT OpenRecordset(BSTR name, VARIANT type, VARIANT options, dao::Recordset** out) override {
    if (HRESULT hr = world_.Call("Database.OpenRecordset(" + Quoted(name) + ", " + DescribeVariant(type) + ", " +
                                 DescribeVariant(options) + ")");
        FAILED(hr))
      return hr;
    return Give<dao::Recordset>(new RecordsetFake(world_), out);
  }

 private:
  FakeDaoWorld& world_;
};

class WorkspaceFake final : public WorkspaceStub {
 public:
  explicit WorkspaceFake(FakeDaoWorld& world) : world_(world) {}
  HRESULT CreateDatabase(BSTR name, BSTR locale, VARIANT option, dao::Database** out) override {
    if (HRESULT hr = world_.Call("Workspace.CreateDatabase(" + Quoted(name) + ", " + Quoted(locale) + ", " +
                                 DescribeVariant(option) + ")");
        FAILED(hr))
      return hr;
    // world.files remembers every name created through any workspace of this world, so a second
    // CreateDatabase with the same name fails with database-already-exists after its call has been
    // logged.
    if (!world_.files.insert(Utf8FromBstr(name)).second) {
      *out = nullptr;
      return world_.Fail(dao::errDatabaseExists, "Database already exists.");
    }
    return Give<dao::Database>(new DatabaseFake(world_), out);
  }

 private:
  FakeDaoWorld& world_;
};

class WorkspacesFake final : public WorkspacesStub {
 public:
  explicit WorkspacesFake(FakeDaoWorld& world) : world_(world) {}
  // Any item key gives a fresh WorkspaceFake; the key is only logged.
  HRESULT get_Item(VARIANT item, dao::Workspace** out) override {
    if (HRESULT hr = world_.Call("Workspaces.Item(" + DescribeVariant(item) + ")"); FAILED(hr)) return hr;
    return Give<dao::Workspace>(new WorkspaceFake(world_), out);
  }

 private:
  FakeDaoWorld& world_;
};

class ErrorFake final : public ErrorStub {
 public:
  ErrorFake(unsigned number, std::string description) : number_(number), description_(std::move(description)) {}
  HRESULT get_Number(LONG* number) override {
    *number = static_cast<LONG>(number_);
    return S_OK;
  }
  HRESULT get_Description(BSTR* description) override {
    *description = BstrFromUtf8(description_);
    return S_OK;
  }

 private:
  unsigned number_;
  std::string description_;
};

class ErrorsFake final : public ErrorsStub {
 public:
  explicit ErrorsFake(FakeDaoWorld& world) : world_(world) {}
  HRESULT get_Count(SHORT* count) override {
    *count = world_.errorNumber == 0 ? 0 : 1;
    return S_OK;
  }
  HRESULT get_Item(VARIANT item, dao::Error** out) override {
    // Only a VT_I2 index of 0 finds the entry. Other keys, or an empty collection, return the
    // item-not-found HRESULT directly without storing it in the world.
    if (world_.errorNumber == 0 || item.vt != VT_I2 || item.iVal != 0) return dao::DaoHResult(dao::errItemNotFound);
    return Give<dao::Error>(new ErrorFake(world_.errorNumber, world_.errorDescription), out);
  }

 private:
  FakeDaoWorld& world_;
};

class DBEngineFake final : public DBEngineStub {
 public:
  explicit DBEngineFake(FakeDaoWorld& world) : world_(world) {}
  HRESULT get_Workspaces(dao::Workspaces** out) override {
    if (HRESULT hr = world_.Call("DBEngine.Workspaces"); FAILED(hr)) return hr;
    return Give<dao::Workspaces>(new WorkspacesFake(world_), out);
  }
  // Reading Errors is not passed to Call, so it is never logged and cannot be scripted to fail.
  HRESULT get_Errors(dao::Errors** out) override { return Give<dao::Errors>(new ErrorsFake(world_), out); }

 private:
  FakeDaoWorld& world_;
};

}  // namespace

HRESULT FakeDaoWorld::Call(std::string line) {
  // failCall is a prefix: for example, failCall "Recordset.Move" fails both the MoveNext and the
  // MovePrevious lines. An empty failCall fails nothing.
  const bool fails = !failCall.empty() && std::string_view(line).substr(0, failCall.size()) == failCall;
  // The line is logged even when the call is made to fail, so the transcript ends with the failing
  // call.
  if (keepTranscript) transcript.push_back(std::move(line));
  return fails ? Fail(failNumber, failDescription) : S_OK;
}

// Stores the error for ErrorsFake to report and returns the matching HRESULT; each failure
// overwrites the one before.
HRESULT FakeDaoWorld::Fail(unsigned number, std::string description) {
  errorNumber = number;
  errorDescription = std::move(description);
  return MakeDaoHResult(number);
}

ComPtr<dao::DBEngine> MakeFakeEngine(FakeDaoWorld& world) {
  // The new engine is wrapped with Adopt rather than given an added reference.
  return ComPtr<dao::DBEngine>::Adopt(new DBEngineFake(world));
}

// Formats a VARIANT for transcript lines: a VT_I2 holding 5 gives "VT_I2 5", and an omitted
// optional argument (VT_ERROR with DISP_E_PARAMNOTFOUND) is named. Other types show only their vt
// number.
std::string DescribeVariant(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY:
      return "VT_EMPTY";
    case VT_I2:
      return "VT_I2 " + std::to_string(v.iVal);
    case VT_I4:
      return "VT_I4 " + std::to_string(v.lVal);
    case VT_BSTR:
      return "VT_BSTR " + Quoted(v.bstrVal);
    case VT_ERROR:
      return v.scode == DISP_E_PARAMNOTFOUND ? "VT_ERROR DISP_E_PARAMNOTFOUND" : "VT_ERROR " + std::to_string(v.scode);
    default:
      return "VT_" + std::to_string(v.vt);
  }
}

}  // namespace rapalo::testing
