// phonebook [file [name...]]: opens the database file (phonebook.mdb by
// default), creating it with its table People the first time, adds one row
// per name given, and prints every row: "<Id> <Name>".
//
// The DAO engine is not linked: TDDdbEngine creates it through the class
// registry, where installing Tempix registered it.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "com/Exceptions.h"
#include "com/Marshal.h"
#include "com/OleLifetime.h"
#include "com/Variant.h"
#include "dao/DDWrapper.h"
#include "platform/dao/DaoConstants.h"
#include "platform/ole/OwnedVariant.h"

namespace {

const Variant Name("Name");
const Variant Id("Id");

std::unique_ptr<TDDDatabase> OpenOrCreate(TDDWorkspace& Workspace, const std::string& File) {
  if (std::filesystem::exists(File)) return Workspace.OpenDatabase(File, false, false, "");

  auto Database = Workspace.CreateDatabase(File, dao::dbLangGeneral, dao::dbVersion30);
  auto People = Database->CreateTableDef("People", 0, "", "");
  auto IdField = People->CreateField("Id", dao::dbLong, 4);
  IdField->SetAttributes(dao::dbAutoIncrField);
  auto NameField = People->CreateField("Name", dao::dbText, 50);
  People->Fields().Append(*IdField);
  People->Fields().Append(*NameField);
  Database->TableDefs().Append(*People);
  return Database;
}

// The value of a field of the current row, as DAO gives it.
Variant ValueOf(TDDRecordset& Rows, const Variant& Field) {
  OwnedVariant Value;
  ComCheck(Rows.Fields().Item(Field)->DaoField()->get_Value(Value.Out()));
  VARIANT Raw = Value.Detach();
  Variant Result;
  FromComVariant(Raw, Result);
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string File = argc > 1 ? argv[1] : "phonebook.mdb";
  try {
    TOleSession Ole;
    TDDdbEngine Engine;
    auto Workspace = Engine.Workspaces().Item(Variant(int32_t{0}));
    auto Database = OpenOrCreate(*Workspace, File);

    auto NewRows = Database->OpenRecordset("People", dao::dbOpenTable, 0);
    for (int i = 2; i < argc; ++i) {
      NewRows->AddNew();
      NewRows->Fields().Item(Name)->SetValue(Variant(argv[i]));
      NewRows->Update();
    }
    NewRows->Close();

    auto Rows = Database->OpenRecordset("People", dao::dbOpenTable, 0);  // on the first row, if any
    for (; !Rows->EOF(); Rows->MoveNext())
      std::cout << ValueOf(*Rows, Id).Raw().lVal << ' ' << ValueOf(*Rows, Name).Text() << '\n';
    Rows->Close();
    Database->Close();
  } catch (const std::exception& Error) {
    std::cerr << "phonebook: " << File << ": " << Error.what() << '\n';
    return 1;
  }
  return 0;
}
