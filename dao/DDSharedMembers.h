// Members that several DAO objects share with the same arguments: written
// once, called by each class with its typed twin (so the interface is still
// asked for after the arguments are converted).
//
// Internal to the wrapper: included by the family sources only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "com/Marshal.h"
#include "com/Variant.h"
#include "dao/DDCall.h"
#include "dao/DDDatabase.h"
#include "dao/DDProperty.h"
#include "dao/DDRecordset.h"
#include "dao/DDTableDef.h"
#include "platform/ole/OwnedBstr.h"

namespace ddcall {

// CreateProperty(Name VT_BSTR, Type VT_I4, Value as ToComVariant, DDL VT_BOOL).
template <class Twin>
std::unique_ptr<TDDProperty> CreateProperty(Twin&& DaoOf, std::string_view Name, int32_t Type, const Variant& Value,
                                            bool DDL) {
  return Create<TDDProperty>([&](dao::Property** Out) {
    ComArg NameArg(Name);
    ComArg TypeArg(Type);
    ComArg ValueArg(Value);
    ComArg DdlArg(DDL);
    return DaoOf()->CreateProperty(NameArg.get(), TypeArg.get(), ValueArg.get(), DdlArg.get(), Out);
  });
}

// CreateField(Name VT_BSTR, Type VT_I4, Size VT_I4).
template <class Twin>
std::unique_ptr<TDDField> CreateField(Twin&& DaoOf, std::string_view Name, int32_t Type, int32_t Size) {
  return Create<TDDField>([&](dao::Field** Out) {
    ComArg NameArg(Name);
    ComArg TypeArg(Type);
    ComArg SizeArg(Size);
    return DaoOf()->CreateField(NameArg.get(), TypeArg.get(), SizeArg.get(), Out);
  });
}

// OpenRecordset(Type VT_I4, Options VT_I4) of a table definition, query
// definition or recordset.
template <class Twin>
std::unique_ptr<TDDRecordset> OpenRecordset(Twin&& DaoOf, int32_t Type, int32_t Options) {
  return Create<TDDRecordset>([&](dao::Recordset** Out) {
    ComArg TypeArg(Type);
    ComArg OptionsArg(Options);
    return DaoOf()->OpenRecordset(TypeArg.get(), OptionsArg.get(), Out);
  });
}

// OpenDatabase(Name BSTR, Exclusive VT_BOOL, ReadOnly VT_BOOL, Connect
// VT_BSTR) of the engine or a workspace.
template <class Twin>
std::unique_ptr<TDDDatabase> OpenDatabase(Twin&& DaoOf, std::string_view Name, bool Exclusive, bool ReadOnly,
                                          std::string_view Connect) {
  return Create<TDDDatabase>([&](dao::Database** Out) {
    OwnedBstr NameText(Name);
    ComArg ExclusiveArg(Exclusive);
    ComArg ReadOnlyArg(ReadOnly);
    ComArg ConnectArg(Connect);
    return DaoOf()->OpenDatabase(NameText.get(), ExclusiveArg.get(), ReadOnlyArg.get(), ConnectArg.get(), Out);
  });
}

// CreateDatabase(Name BSTR, Locale BSTR, Options VT_I4) of the engine or a
// workspace.
template <class Twin>
std::unique_ptr<TDDDatabase> CreateDatabase(Twin&& DaoOf, std::string_view Name, std::string_view Locale,
                                            int32_t Options) {
  return Create<TDDDatabase>([&](dao::Database** Out) {
    OwnedBstr NameText(Name);
    OwnedBstr LocaleText(Locale);
    ComArg OptionsArg(Options);
    return DaoOf()->CreateDatabase(NameText.get(), LocaleText.get(), OptionsArg.get(), Out);
  });
}

}  // namespace ddcall
