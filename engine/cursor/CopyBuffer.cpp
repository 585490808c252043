#include "engine/cursor/CopyBuffer.h"

#include "platform/dao/DaoErrors.h"

namespace engine {

CopyBuffer::CopyBuffer(const TableSchema& schema) : schema_(schema), counter_(schema.CounterField()) {
  values_.resize(schema_.fields.size());
  for (const FieldDef& field : schema_.fields) {
    defaults_.push_back(DefaultValueOf(field));
    hasDefaults_ = hasDefaults_ || !defaults_.back().IsNull();
  }
  PlanChecks();
}

void CopyBuffer::PlanChecks() {
  for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
    if (static_cast<int>(i) == counter_) continue;
    const FieldDef& field = schema_.fields[i];
    if (field.required) checks_.push_back({static_cast<int>(i), FieldCheck::Kind::NotNull, dao::errRequiredNull, field.name});
    if (IsTextType(field.type) && !field.allowZeroLength)
      checks_.push_back({static_cast<int>(i), FieldCheck::Kind::NotEmpty, dao::errZeroLengthString, field.name});
  }
  for (const auto& index : schema_.indexes) {
    if (!index.required && !index.primary) continue;
    for (const auto& key : index.fields) {
      const int position = schema_.FieldIndex(key.name);
      if (position >= 0 && position != counter_)
        checks_.push_back({position, FieldCheck::Kind::NotNull, dao::errKeyNull, key.name});
    }
  }
}

void CopyBuffer::StartNew() {
  if (!hasDefaults_) {
    for (Value& value : values_) value.SetNull();
    return;
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (defaults_[i].IsNull()) {
      values_[i].SetNull();
    } else {
      values_[i] = defaults_[i];
    }
  }
}

}  // namespace engine
