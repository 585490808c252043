#include "engine/session/Compaction.h"

#include "engine/session/WholeFile.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/FileSteps.h"
#include "engine/storage/StagedFile.h"

namespace engine {

void CompactDatabaseFile(const CompactRequest& request) {
  WholeFile source(request.source);
  if (const std::optional<std::string> hash = Catalog(source.get()).PasswordHash();
      hash && !VerifySecret(*hash, request.sourcePassword))
    Throw(kErrInvalidPassword, request.source + " is compacted only with its password (\";PWD=...\")");
  const DatabasePath destination = NewDatabasePath(request.destination);
  // The source's own name among them: it exists.
  RefuseTakenName(destination);
  StagedFile staged(destination, "compact");
  {
    Statement vacuum(source.get(), "VACUUM INTO ?1");
    vacuum.Bind(1, staged.Name());
    vacuum.Run();
  }
  source.Close();
  {
    Connection made(staged.Name(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    made.Exec("BEGIN");
    Catalog catalog(made.get());
    if (request.locale) catalog.SetProperty("Locale", *request.locale);
    if (request.version) catalog.SetProperty("Version", *request.version);
    if (request.setPassword) catalog.SetPasswordHash(request.passwordHash);
    // Its own mark: no log of the source's can pass for the new file's.
    made.Exec("PRAGMA user_version = " + std::to_string(NewFileStamp()));
    made.Exec("COMMIT");
    made.Exec("PRAGMA journal_mode=WAL");
  }
  staged.Install();
}

}  // namespace engine
