// A parameter of a query definition (Parameters): its name and type as the
// statement has them (SqlCalls.h), and its value, which the query
// definition keeps (ParameterValues.h). A parameter the statement does not
// declare answers Type dbText and takes a value of any type. The parameter
// keeps its query definition alive and answers as it does (3420 once it,
// or its database, is closed).
#pragma once

#include <vector>

#include "engine/com/ComObject.h"
#include "engine/com/Ref.h"
#include "engine/com/SqlCalls.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class QueryDefObject;

class ParameterObject : public ComObject<dao::Parameter> {
 public:
  static constexpr const char* kSource = "DAO.Parameter";

  ParameterObject(QueryDefObject* query, SqlParameter parameter);

  const std::string& ItemName() const { return parameter_.name; }
  void CheckOpen() const;

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT get_Value(VARIANT* pvar) override;
  HRESULT put_Value(VARIANT val) override;
  HRESULT get_Type(SHORT* ps) override;
  HRESULT put_Type(SHORT s) override;

 protected:
  ~ParameterObject() override = default;

 private:
  SHORT ShownType() const;

  Ref<QueryDefObject> query_;
  SqlParameter parameter_;
};

// The Parameters collection of query for the statement's parameters, for
// an out-pointer.
dao::Parameters* NewParameters(QueryDefObject* query, const std::vector<SqlParameter>& parameters);

}  // namespace engine
