// MakeReplica: a new member of the source's replica set, written whole
// beside its name and named only when whole (storage/StagedFile.h).
#pragma once

#include <string>

namespace engine::replication {

struct ReplicaRequest {
  std::string source;       // a replicable file (3251 otherwise)
  std::string destination;  // a name no file has (3204 otherwise)
  std::string description;
  bool readOnly = false;    // dbRepMakeReadOnly
  bool partial = false;     // dbRepMakePartial: no rows until its filters are set and PopulatePartial runs
};

void MakeReplica(const ReplicaRequest& request);

}  // namespace engine::replication
