// Workgroups and logins: accounts kept in the workgroup file that SystemDB
// names, logins checked against it, passwords kept only as slow hashes.
#include <dlfcn.h>

#include "engine/com/EngineOptions.h"
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

long HashComputations() {
  void* library = dlopen("libdaoengine.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!library) return -1;
  auto count = reinterpret_cast<long (*)()>(dlsym(library, "DaoEngineHashComputations"));
  const long computed = count ? count() : -1;
  dlclose(library);
  return computed;
}

class SecurityTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseEngine(engine_.get());
  }

  // An engine of the fixture's workgroup, with cheap hashes and no delays.
  void UseEngine(dao::DBEngine* engine) {
    ASSERT_EQ(engine->put_SystemDB(OwnedBstr(Workgroup()).get()), S_OK);
    for (const auto& [option, value] : {std::pair{engine::kOptionHashOperations, 1L},
                                        std::pair{engine::kOptionHashMemoryKiB, 8L},
                                        std::pair{engine::kOptionLoginDelay, 0L}})
      ASSERT_EQ(engine->SetDataAccessOption(option, OwnedVariant::I4(value).get()), S_OK);
  }

  std::string Workgroup() const { return PathOf("workgroup/System.mdw"); }

  HRESULT Login(const std::string& user, const std::string& password, dao::DBEngine* engine = nullptr) {
    ComPtr<dao::Workspace> workspace;
    const HRESULT hr = (engine ? engine : engine_.get())
                           ->CreateWorkspace(OwnedBstr("Login").get(), OwnedBstr(user).get(),
                                             OwnedBstr(password).get(), workspace.Out());
    EXPECT_EQ(SUCCEEDED(hr), workspace.get() != nullptr);
    return hr;
  }
};

TEST_F(SecurityTest, BuiltInLoginNeedsNoFile) {
  OwnedBstr path;
  ASSERT_EQ(engine_->get_SystemDB(path.Out()), S_OK);
  EXPECT_EQ(Utf8FromBstr(path.get()), Workgroup());

  EXPECT_EQ(Login("admin", ""), S_OK);
  EXPECT_EQ(Login("Admin", ""), S_OK);
  EXPECT_EQ(Dao(Login("admin", "secret")), 3029u);
  EXPECT_EQ(Dao(Login("nobody", "")), 3029u);
  EXPECT_EQ(Dao(Login("Admins", "")), 3029u) << "a group does not log in";
  CreateDatabase("Plain.mdb");
  EXPECT_FALSE(std::filesystem::exists(Workgroup())) << "nothing of security was used";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data"));
}

TEST_F(SecurityTest, SystemDbDefaultsBelowTheDataFolder) {
  ComPtr<dao::DBEngine> engine;
  ASSERT_EQ(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                             reinterpret_cast<void**>(engine.Out())),
            S_OK);
  OwnedBstr path;
  ASSERT_EQ(engine->get_SystemDB(path.Out()), S_OK);
  EXPECT_EQ(Utf8FromBstr(path.get()), (folder_ / "data/tempix/System.mdw").string());
}

TEST_F(SecurityTest, DefaultLoginIsCheckedAtUse) {
  ASSERT_EQ(engine_->put_DefaultPassword(OwnedBstr("wrong").get()), S_OK);
  ComPtr<dao::Database> db;
  EXPECT_EQ(Dao(DefaultWorkspace()->CreateDatabase(OwnedBstr(PathOf("A.mdb")).get(),
                                                   OwnedBstr(dao::dbLangGeneral).get(), omitted_.get(), db.Out())),
            3029u);
  EXPECT_EQ(Dao(engine_->SetDefaultWorkspace(OwnedBstr("admin").get(), OwnedBstr("wrong").get())), 3029u);
  EXPECT_EQ(engine_->SetDefaultWorkspace(OwnedBstr("admin").get(), OwnedBstr("").get()), S_OK);
  CreateDatabase("A.mdb");
}

TEST_F(SecurityTest, FailedLoginsHashAlike) {
  const long before = HashComputations();
  ASSERT_GE(before, 0);
  EXPECT_EQ(Dao(Login("admin", "wrong")), 3029u);
  const long wrongPassword = HashComputations() - before;
  EXPECT_EQ(Dao(Login("stranger", "wrong")), 3029u);
  const long unknownUser = HashComputations() - before - wrongPassword;
  EXPECT_EQ(wrongPassword, 1);
  EXPECT_EQ(unknownUser, wrongPassword);
}

}  // namespace
}  // namespace enginetest
