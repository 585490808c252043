// Members that several DAO objects share with the same arguments: written
// once, called by each class with its typed twin (so the interface is still
// asked for after the arguments are converted).
//
// Internal to the wrapper: included by the family sources only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "dao/DDProperty.h"
#include "dao/DDTableDef.h"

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

}  // namespace ddcall
