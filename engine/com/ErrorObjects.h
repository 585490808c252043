// DBEngine.Errors: the last failure, as one Error object.
#pragma once

#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/com/ComErrors.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class ErrorObject : public ComObject<dao::Error> {
 public:
  static constexpr const char* kSource = "DAO.Error";

  explicit ErrorObject(ErrorRecord record) : record_(std::move(record)) {}
  const std::string& ItemName() const { return record_.description; }

  HRESULT get_Number(LONG* pl) override;
  HRESULT get_Source(BSTR* pbstr) override;
  HRESULT get_Description(BSTR* pbstr) override;
  HRESULT get_HelpFile(BSTR* pbstr) override;
  HRESULT get_HelpContext(LONG* pl) override;

 private:
  ErrorRecord record_;
};

using ErrorsCollection = CollectionObject<dao::Errors, dao::Error, ErrorObject>;

// The Errors collection as it stands now: empty before the first failure.
Ref<ErrorsCollection> MakeErrorsCollection();

}  // namespace engine
