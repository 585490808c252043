/*
 * Copies a database file into a new one and adjusts the copy before it takes its name. The source
 * is opened whole and its password checked, then a staged file under the destination receives the
 * copy. The source is closed before the copy's catalogue gets the requested locale, version and
 * password hash. Install comes last, so any failure before it leaves the destination name free.
 */
#include "engine/session/Compaction.h"

#include "engine/session/WholeFile.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/StagedFile.h"

namespace engine {

void CompactDatabaseFile(const CompactRequest& request) {
  WholeFile source(request.source);
  // A source without a stored hash skips the check, so any password passes.
  if (const std::optional<std::string> hash = Catalog(source.get()).PasswordHash();
      hash && !VerifySecret(*hash, request.sourcePassword))
    Throw(kErrInvalidPassword, request.source + " is compacted only with its password (\";PWD=...\")");
  const DatabasePath destination = NewDatabasePath(request.destination);
  // The source's own name among them: it exists.
  RefuseTakenName(destination);
  StagedFile staged(destination, "compact");
  staged.CopyFrom(source.get());
  source.Close();
  staged.Edit([&](Connection& copy) {
    Catalog catalog(copy.get());
    if (request.locale) catalog.SetProperty("Locale", *request.locale);
    if (request.version) catalog.SetProperty("Version", *request.version);
    if (request.setPassword) catalog.SetPasswordHash(request.passwordHash);
  });
  staged.Install();
}

}  // namespace engine
