// Workgroups and logins: accounts kept in the workgroup file that SystemDB
// names, logins checked against it, passwords kept only as slow hashes.
#include <dlfcn.h>

#include <type_traits>

#include "engine/com/EngineOptions.h"
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Finds the engine library only if it is already loaded (RTLD_NOLOAD never loads it) and calls its
// exported counter; either lookup failing gives -1, which the one test using it rejects with
// ASSERT_GE. The dlclose drops just the reference this dlopen added, so the library stays loaded.
long HashComputations() {
  void* library = dlopen("libdaoengine.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!library) return -1;
  auto count = reinterpret_cast<long (*)()>(dlsym(library, "DaoEngineHashComputations"));
  const long computed = count ? count() : -1;
  dlclose(library);
  return computed;
}

// Each test runs its engine against a workgroup file under the test folder with cheap hashing.
// When it ends, every file it wrote is searched for the passwords and PIDs it used.
class SecurityTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Applied to the fixture's engine before any test body, so every login and account change uses
    // the test's workgroup path and fast hash settings.
    UseEngine(engine_.get());
  }

  // No file the test wrote holds a password or PID it used, as UTF-8 or UTF-16.
  void TearDown() override {
    // The engine is let go before the files are read, so the scan sees what it left on disk.
    engine_.Reset();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = FileBytes(entry.path().string());
      for (const std::string& secret : secrets_) {
        std::string wide;
        // Pairs each byte with a zero byte, e.g. "own" becomes o,0,w,0,n,0: UTF-16LE for the ASCII
        // secrets listed below.
        for (const char c : secret) wide += std::string{c, '\0'};
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
        EXPECT_EQ(bytes.find(wide), std::string::npos) << secret << " (UTF-16) in " << entry.path();
      }
    }
    // Only checked when the file exists (BuiltInLoginNeedsNoFile never makes it): finding "Admins"
    // in clear shows that the scan reads real content, so missing secrets mean something.
    if (std::filesystem::exists(Workgroup())) {
      EXPECT_NE(FileBytes(Workgroup()).find("Admins"), std::string::npos) << "the scan sees what is in clear";
    }
    EngineTest::TearDown();
  }

  // Passwords and PIDs the test gives, which its files must not show.
  std::vector<std::string> secrets_{kAlicePassword, kBobPassword, "Looking-Glass", "own", "Db-Secret1", "Db-Next2",
                                    "alicePid1", "bobPid22", "staffPid"};

  // An engine of the fixture's workgroup, with cheap hashes and no delays.
  void UseEngine(dao::DBEngine* engine) {
    // SystemDB is set first, then one hash operation, 8 KiB of hash memory and no login delay. An
    // ASSERT failure here returns only from this helper, not from the test.
    ASSERT_EQ(engine->put_SystemDB(OwnedBstr(Workgroup()).get()), S_OK);
    for (const auto& [option, value] : {std::pair{engine::kOptionHashOperations, 1L},
                                        std::pair{engine::kOptionHashMemoryKiB, 8L},
                                        std::pair{engine::kOptionLoginDelay, 0L}})
      ASSERT_EQ(engine->SetDataAccessOption(option, OwnedVariant::I4(value).get()), S_OK);
  }

  std::string Workgroup() const { return PathOf("workgroup/System.mdw"); }

  // A user or group made by CreateUser or CreateGroup of parent and appended
  // to collection: the answer of Append.
  template <class Parent>
  HRESULT AddUser(Parent* parent, dao::Users* users, const std::string& name, const std::string& pid,
                  const std::string& password) {
    // Parent may be a Workspace or a Group (AccountsSurviveANewEngine adds bob through Staff).
    // When CreateUser gives no object, E_FAIL is returned and Append is never called.
    ComPtr<dao::User> user;
    EXPECT_EQ(parent->CreateUser(OwnedVariant::Text(name).get(), OwnedVariant::Text(pid).get(),
                                 OwnedVariant::Text(password).get(), user.Out()),
              S_OK);
    return user ? users->Append(user.get()) : E_FAIL;
  }
  // Parent may be a Workspace or a User: MakeAccounts puts alice into Staff by appending a group
  // made on her.
  template <class Parent>
  HRESULT AddGroup(Parent* parent, dao::Groups* groups, const std::string& name, const std::string& pid) {
    ComPtr<dao::Group> group;
    EXPECT_EQ(parent->CreateGroup(OwnedVariant::Text(name).get(), OwnedVariant::Text(pid).get(), group.Out()), S_OK);
    return group ? groups->Append(group.get()) : E_FAIL;
  }
  ComPtr<dao::Users> Users(dao::Workspace* workspace) {
    ComPtr<dao::Users> users;
    EXPECT_EQ(workspace->get_Users(users.Out()), S_OK);
    return users;
  }
  ComPtr<dao::Groups> Groups(dao::Workspace* workspace) {
    ComPtr<dao::Groups> groups;
    EXPECT_EQ(workspace->get_Groups(groups.Out()), S_OK);
    return groups;
  }
  // Name lookup here ignores case: AccountsSurviveANewEngine finds "ALICE". On failure the EXPECT
  // records it and the pointer comes back empty.
  ComPtr<dao::User> UserOf(dao::Workspace* workspace, const std::string& name) {
    ComPtr<dao::User> user;
    EXPECT_EQ(Users(workspace)->get_Item(OwnedVariant::Text(name).get(), user.Out()), S_OK) << name;
    return user;
  }
  ComPtr<dao::Group> GroupOf(dao::Workspace* workspace, const std::string& name) {
    ComPtr<dao::Group> group;
    EXPECT_EQ(Groups(workspace)->get_Item(OwnedVariant::Text(name).get(), group.Out()), S_OK) << name;
    return group;
  }
  template <class Collection>
  std::vector<std::string> Names(Collection* collection) {
    std::vector<std::string> names;
    SHORT count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    for (SHORT i = 0; i < count; ++i) {
      ComPtr<std::remove_pointer_t<decltype(ElementOf(collection))>> item;
      EXPECT_EQ(collection->get_Item(OwnedVariant::I2(i).get(), item.Out()), S_OK);
      OwnedBstr name;
      EXPECT_EQ(item->get_Name(name.Out()), S_OK);
      names.push_back(Utf8FromBstr(name.get()));
    }
    return names;
  }
  // Declared only to be named inside decltype in Names; never called for a value.
  static dao::User* ElementOf(dao::Users*) { return nullptr; }
  static dao::Group* ElementOf(dao::Groups*) { return nullptr; }

  // A workspace named "W" logged in as user. On failure the EXPECT records it and the result is
  // empty.
  ComPtr<dao::Workspace> LoggedIn(const std::string& user, const std::string& password) {
    ComPtr<dao::Workspace> workspace;
    EXPECT_EQ(engine_->CreateWorkspace(OwnedBstr("W").get(), OwnedBstr(user).get(), OwnedBstr(password).get(),
                                       workspace.Out()),
              S_OK)
        << user;
    return workspace;
  }

  // alice (a member of Staff, not of Admins) and bob, made by admin.
  void MakeAccounts() {
    // Made through the default workspace, which is admin's. The same Staff name and PID are given
    // twice: once to create the group, once to add alice to it from her side.
    ComPtr<dao::Workspace> ws = DefaultWorkspace();
    ASSERT_EQ(AddUser(ws.get(), Users(ws.get()).get(), "alice", "alicePid1", kAlicePassword), S_OK);
    ASSERT_EQ(AddUser(ws.get(), Users(ws.get()).get(), "bob", "bobPid22", kBobPassword), S_OK);
    ASSERT_EQ(AddGroup(ws.get(), Groups(ws.get()).get(), "Staff", "staffPid"), S_OK);
    ComPtr<dao::User> alice = UserOf(ws.get(), "alice");
    ComPtr<dao::Groups> aliceGroups;
    ASSERT_EQ(alice->get_Groups(aliceGroups.Out()), S_OK);
    ASSERT_EQ(AddGroup(alice.get(), aliceGroups.get(), "Staff", "staffPid"), S_OK);
  }

  // Both appear in secrets_, so neither may show up in any file the test leaves.
  static constexpr const char* kAlicePassword = "Wonder-land1";
  static constexpr const char* kBobPassword = "Builder#77";


  HRESULT Login(const std::string& user, const std::string& password, dao::DBEngine* engine = nullptr) {
    ComPtr<dao::Workspace> workspace;
    // engine defaults to the fixture's. The workspace is released on return, so only the HRESULT
    // tells the result.
    const HRESULT hr = (engine ? engine : engine_.get())
                           ->CreateWorkspace(OwnedBstr("Login").get(), OwnedBstr(user).get(),
                                             OwnedBstr(password).get(), workspace.Out());
    // A success must come with a workspace and a failure without one.
    EXPECT_EQ(SUCCEEDED(hr), workspace.get() != nullptr);
    return hr;
  }
};

// admin with an empty password logs in (any case of the name) without a workgroup file. Wrong
// passwords, unknown names and group names all give 3029, and the file and data folder are never
// created.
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

// A fresh engine, not passed through UseEngine, so SystemDB shows its default:
// data/tempix/System.mdw under the test folder.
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
  // Setting a wrong DefaultPassword succeeds; the 3029 only comes when the default workspace is
  // used to create a database.
  ASSERT_EQ(engine_->put_DefaultPassword(OwnedBstr("wrong").get()), S_OK);
  ComPtr<dao::Database> db;
  EXPECT_EQ(Dao(DefaultWorkspace()->CreateDatabase(OwnedBstr(PathOf("A.mdb")).get(),
                                                   OwnedBstr(dao::dbLangGeneral).get(), omitted_.get(), db.Out())),
            3029u);
  // SetDefaultWorkspace, unlike the property, checks the login at once.
  EXPECT_EQ(Dao(engine_->SetDefaultWorkspace(OwnedBstr("admin").get(), OwnedBstr("wrong").get())), 3029u);
  EXPECT_EQ(engine_->SetDefaultWorkspace(OwnedBstr("admin").get(), OwnedBstr("").get()), S_OK);
  CreateDatabase("A.mdb");
}

// Traced: with the counter at N before, alice's wrong password leaves N+1, so wrongPassword is 1.
// The unknown user leaves N+2, so unknownUser is N+2-N-1 = 1. Both failures do the same hash work.
TEST_F(SecurityTest, FailedLoginsHashAlike) {
  MakeAccounts();
  const long before = HashComputations();
  ASSERT_GE(before, 0);
  EXPECT_EQ(Dao(Login("alice", "wrong")), 3029u);
  const long wrongPassword = HashComputations() - before;
  EXPECT_EQ(Dao(Login("stranger", "wrong")), 3029u);
  const long unknownUser = HashComputations() - before - wrongPassword;
  EXPECT_EQ(wrongPassword, 1);
  EXPECT_EQ(unknownUser, wrongPassword);
}


TEST_F(SecurityTest, AccountsSurviveANewEngine) {
  MakeAccounts();
  // The old engine is dropped before a new one is created and pointed at the same workgroup, so
  // whatever is listed below was read back from the file.
  engine_.Reset();
  ASSERT_EQ(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                             reinterpret_cast<void**>(engine_.Out())),
            S_OK);
  UseEngine(engine_.get());
  ComPtr<dao::Workspace> ws = DefaultWorkspace();
  // Built-in accounts come first, then the ones MakeAccounts made, in the order they were
  // appended.
  EXPECT_EQ(Names(Users(ws.get()).get()), (std::vector<std::string>{"admin", "alice", "bob"}));
  EXPECT_EQ(Names(Groups(ws.get()).get()), (std::vector<std::string>{"Admins", "Users", "Staff"}));
  ComPtr<dao::Groups> aliceGroups;
  ASSERT_EQ(UserOf(ws.get(), "ALICE")->get_Groups(aliceGroups.Out()), S_OK);
  EXPECT_EQ(Names(aliceGroups.get()), std::vector<std::string>{"Staff"});
  ComPtr<dao::Users> staff;
  ASSERT_EQ(GroupOf(ws.get(), "Staff")->get_Users(staff.Out()), S_OK);
  EXPECT_EQ(Names(staff.get()), std::vector<std::string>{"alice"});

  // A membership made from the group's side, and taken away from the user's.
  EXPECT_EQ(AddUser(GroupOf(ws.get(), "Staff").get(), staff.get(), "bob", "", ""), S_OK);
  ComPtr<dao::Users> staffAgain;
  ASSERT_EQ(GroupOf(ws.get(), "Staff")->get_Users(staffAgain.Out()), S_OK);
  EXPECT_EQ(Names(staffAgain.get()), (std::vector<std::string>{"alice", "bob"}));
  // Deleting from alice's held Groups collection removes the membership, and the same collection
  // shows it at once.
  EXPECT_EQ(aliceGroups->Delete(OwnedBstr("Staff").get()), S_OK);
  EXPECT_EQ(Names(aliceGroups.get()), std::vector<std::string>{});

  // Names ignore case but passwords do not: the lowercase first letter is refused, while "Alice"
  // with the right password logs in.
  EXPECT_EQ(Dao(Login("alice", "wonder-land1")), 3029u) << "passwords are case-sensitive";
  EXPECT_EQ(Login("Alice", kAlicePassword), S_OK);
  EXPECT_EQ(Users(ws.get())->Delete(OwnedBstr("bob").get()), S_OK);
  EXPECT_EQ(Dao(Login("bob", kBobPassword)), 3029u);
}

TEST_F(SecurityTest, AccountRules) {
  MakeAccounts();
  ComPtr<dao::Workspace> ws = DefaultWorkspace();
  ComPtr<dao::User> user;
  // Each row is refused either by CreateUser or by Append, whichever fails first. The PID must be
  // 4 to 20 letters and digits; a name already used by any user or group (case ignored) gives
  // 3390; a 15-character password gives 3031; '[' in a name gives 3030.
  const struct {
    const char* name;
    const char* pid;
    const char* password;
    unsigned number;
  } refused[] = {
      {"carol", "abc", "", 3304},                    // a PID of 3 characters
      {"carol", "abcdefghij0123456789x", "", 3304},  // of 21
      {"carol", "abc-1", "", 3304},                  // not letters and digits
      {"ALICE", "carolPid", "", 3390},               // a user's name
      {"staff", "carolPid", "", 3390},               // a group's name
      {"carol", "carolPid", "fifteen-chars!!", 3031},
      {"ca[rol", "carolPid", "", 3030},
  };
  for (const auto& each : refused) {
    ComPtr<dao::User> made;
    HRESULT hr = ws->CreateUser(OwnedVariant::Text(each.name).get(), OwnedVariant::Text(each.pid).get(),
                                OwnedVariant::Text(each.password).get(), made.Out());
    if (SUCCEEDED(hr)) hr = Users(ws.get())->Append(made.get());
    EXPECT_EQ(Dao(hr), each.number) << each.name << " " << each.pid;
  }
  // The built-in admin user and Admins group cannot be deleted: 3032.
  EXPECT_EQ(Dao(Users(ws.get())->Delete(OwnedBstr("admin").get())), 3032u);
  EXPECT_EQ(Dao(Groups(ws.get())->Delete(OwnedBstr("Admins").get())), 3032u);

  ComPtr<dao::User> alice = UserOf(ws.get(), "alice");
  // Writing Password is refused; NewPassword must be given the current password, and a wrong one
  // gives 3031.
  EXPECT_EQ(Dao(alice->put_Password(OwnedBstr("x").get())), 3268u) << "Password changes by NewPassword";
  EXPECT_EQ(Dao(alice->NewPassword(OwnedBstr("guess").get(), OwnedBstr("new").get())), 3031u);
  EXPECT_EQ(alice->NewPassword(OwnedBstr(kAlicePassword).get(), OwnedBstr("Looking-Glass").get()), S_OK);
  EXPECT_EQ(Dao(Login("alice", kAlicePassword)), 3029u);
  EXPECT_EQ(Login("alice", "Looking-Glass"), S_OK);
}

TEST_F(SecurityTest, OnlyAdminsChangeAccounts) {
  MakeAccounts();
  // alice is not in Admins, so each account change below gives 3033.
  ComPtr<dao::Workspace> alice = LoggedIn("alice", kAlicePassword);
  ASSERT_TRUE(alice);
  EXPECT_EQ(Dao(AddUser(alice.get(), Users(alice.get()).get(), "mallory", "malloryPid", "")), 3033u);
  EXPECT_EQ(Dao(AddGroup(alice.get(), Groups(alice.get()).get(), "Crew", "crewPid1")), 3033u);
  EXPECT_EQ(Dao(Users(alice.get())->Delete(OwnedBstr("bob").get())), 3033u);
  // The lambda is called in place to get alice's Groups collection as Append's target, so joining
  // Admins from her own side is tried too.
  EXPECT_EQ(Dao(AddGroup(UserOf(alice.get(), "alice").get(), [&] {
              ComPtr<dao::Groups> groups;
              EXPECT_EQ(UserOf(alice.get(), "alice")->get_Groups(groups.Out()), S_OK);
              return groups;
            }().get(), "Admins", "")),
            3033u) << "no way into Admins";
  EXPECT_EQ(Dao(UserOf(alice.get(), "bob")->NewPassword(OwnedBstr(kBobPassword).get(), OwnedBstr("mine").get())),
            3033u);
  // A non-admin may change only her own password, given the old one; the account list is unchanged
  // afterwards.
  EXPECT_EQ(UserOf(alice.get(), "alice")->NewPassword(OwnedBstr(kAlicePassword).get(), OwnedBstr("own").get()), S_OK);
  EXPECT_EQ(Names(Users(alice.get()).get()), (std::vector<std::string>{"admin", "alice", "bob"}));
}

TEST_F(SecurityTest, DatabasePasswordGuardsOpening) {
  // A null connect string becomes the omitted argument, so the engine gets no connect value at
  // all.
  const auto open = [&](const char* connect) {
    ComPtr<dao::Database> db;
    const HRESULT hr = engine_->OpenDatabase(OwnedBstr(PathOf("Guarded.mdb")).get(), OwnedVariant::Bool(false).get(),
                                             OwnedVariant::Bool(false).get(),
                                             connect ? OwnedVariant::Text(connect).get() : omitted_.get(), db.Out());
    EXPECT_EQ(SUCCEEDED(hr), db.get() != nullptr);
    return hr;
  };
  {
    ComPtr<dao::Database> db = CreateDatabase("Guarded.mdb");
    // The engine's password table is only created once a password is first set.
    EXPECT_EQ(Sqlite3(PathOf("Guarded.mdb"), "SELECT count(*) FROM sqlite_master WHERE name = 'MSysDaoPassword';"),
              "0\n")
        << "a new file has no password table";
    EXPECT_EQ(Dao(db->NewPassword(OwnedBstr("guess").get(), OwnedBstr("Db-Secret1").get())), 3031u);
    // The 21-character new password is refused with the same 3031 as a wrong old one.
    EXPECT_EQ(Dao(db->NewPassword(OwnedBstr("").get(), OwnedBstr("twenty-one-characters").get())), 3031u);
    EXPECT_EQ(db->NewPassword(OwnedBstr("").get(), OwnedBstr("Db-Secret1").get()), S_OK);
  }
  EXPECT_EQ(Dao(open(nullptr)), 3031u);
  // Database passwords are case-sensitive, while the PWD key is not (";pwd=" opens below).
  EXPECT_EQ(Dao(open(";PWD=db-secret1")), 3031u);
  {
    ComPtr<dao::Database> db;
    ASSERT_EQ(engine_->OpenDatabase(OwnedBstr(PathOf("Guarded.mdb")).get(), OwnedVariant::Bool(false).get(),
                                    OwnedVariant::Bool(false).get(), OwnedVariant::Text(";pwd=Db-Secret1").get(),
                                    db.Out()),
              S_OK);
    OwnedBstr connect;
    ASSERT_EQ(db->get_Connect(connect.Out()), S_OK);
    // The connect string the database reports does not repeat the password.
    EXPECT_EQ(Utf8FromBstr(connect.get()).find("Db-Secret1"), std::string::npos);
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
    SHORT count = -1;
    ASSERT_EQ(tables->get_Count(&count), S_OK);
    // The engine's password table is hidden from TableDefs, so the count stays 0.
    EXPECT_EQ(count, 0) << "the password's table is the engine's";
    EXPECT_EQ(db->NewPassword(OwnedBstr("Db-Secret1").get(), OwnedBstr("Db-Next2").get()), S_OK);
  }
  EXPECT_EQ(Dao(open(";PWD=Db-Secret1")), 3031u);
  EXPECT_EQ(open(";PWD=Db-Next2"), S_OK);
  {
    ComPtr<dao::Database> db;
    ASSERT_EQ(engine_->OpenDatabase(OwnedBstr(PathOf("Guarded.mdb")).get(), OwnedVariant::Bool(false).get(),
                                    OwnedVariant::Bool(false).get(), OwnedVariant::Text(";PWD=Db-Next2").get(),
                                    db.Out()),
              S_OK);
    // Setting an empty new password clears it; afterwards any PWD, or none, opens the file.
    EXPECT_EQ(db->NewPassword(OwnedBstr("Db-Next2").get(), OwnedBstr("").get()), S_OK);
  }
  EXPECT_EQ(open(nullptr), S_OK);
  EXPECT_EQ(open(";PWD=anything"), S_OK) << "without a password any opens";
}

TEST_F(SecurityTest, CompactingKeepsOrSetsThePassword) {
  {
    ComPtr<dao::Database> db = CreateDatabase("Source.mdb");
    ASSERT_EQ(db->NewPassword(OwnedBstr("").get(), OwnedBstr("Db-Secret1").get()), S_OK);
  }
  // CompactDatabase's third argument sets the copy's password and the fifth must open the source.
  // A null makes either argument omitted.
  const auto compact = [&](const char* copy, const char* locale, const char* source) {
    const auto text = [&](const char* value) { return value ? OwnedVariant::Text(value) : OwnedVariant::Omitted(); };
    return engine_->CompactDatabase(OwnedBstr(PathOf("Source.mdb")).get(), OwnedBstr(PathOf(copy)).get(),
                                    text(locale).get(), omitted_.get(), text(source).get());
  };
  const auto opens = [&](const char* file, const char* connect) {
    ComPtr<dao::Database> db;
    return engine_->OpenDatabase(OwnedBstr(PathOf(file)).get(), OwnedVariant::Bool(false).get(),
                                 OwnedVariant::Bool(false).get(), OwnedVariant::Text(connect).get(), db.Out());
  };
  // Without the source's password no copy is written at all.
  EXPECT_EQ(Dao(compact("Refused.mdb", nullptr, nullptr)), 3031u);
  EXPECT_EQ(Dao(compact("Refused.mdb", nullptr, ";PWD=guess")), 3031u);
  EXPECT_FALSE(std::filesystem::exists(PathOf("Refused.mdb")));

  // No locale keeps the source password; ";PWD=Db-Next2" replaces it; ";PWD=" leaves the copy
  // without one.
  ASSERT_EQ(compact("Kept.mdb", nullptr, ";PWD=Db-Secret1"), S_OK);
  EXPECT_EQ(Dao(opens("Kept.mdb", "")), 3031u);
  EXPECT_EQ(opens("Kept.mdb", ";PWD=Db-Secret1"), S_OK);
  ASSERT_EQ(compact("Changed.mdb", ";PWD=Db-Next2", ";pwd=Db-Secret1"), S_OK);
  EXPECT_EQ(Dao(opens("Changed.mdb", ";PWD=Db-Secret1")), 3031u);
  EXPECT_EQ(opens("Changed.mdb", ";PWD=Db-Next2"), S_OK);
  ASSERT_EQ(compact("Cleared.mdb", ";PWD=", ";PWD=Db-Secret1"), S_OK);
  EXPECT_EQ(opens("Cleared.mdb", ""), S_OK);

  // A new database takes its password from CreateDatabase's locale, which
  // keeps the rest.
  {
    ComPtr<dao::Database> db;
    // ";pwd=" added to the locale sets the new file's password; the Locale property checked below
    // holds only dbLangGeneral.
    ASSERT_EQ(DefaultWorkspace()->CreateDatabase(OwnedBstr(PathOf("Born.mdb")).get(),
                                                 OwnedBstr(std::string(dao::dbLangGeneral) + ";pwd=Db-Next2").get(),
                                                 omitted_.get(), db.Out()),
              S_OK)
        << LastErrorDescription();
  }
  EXPECT_EQ(Dao(opens("Born.mdb", "")), 3031u);
  ComPtr<dao::Database> born;
  ASSERT_EQ(engine_->OpenDatabase(OwnedBstr(PathOf("Born.mdb")).get(), OwnedVariant::Bool(false).get(),
                                  OwnedVariant::Bool(false).get(), OwnedVariant::Text(";PWD=Db-Next2").get(),
                                  born.Out()),
            S_OK);
  ComPtr<dao::Properties> properties;
  ASSERT_EQ(born->get_Properties(properties.Out()), S_OK);
  ComPtr<dao::Property> locale;
  ASSERT_EQ(properties->get_Item(OwnedVariant::Text("Locale").get(), locale.Out()), S_OK);
  OwnedVariant value;
  ASSERT_EQ(locale->get_Value(value.Out()), S_OK);
  EXPECT_EQ(AsText(value.get()), dao::dbLangGeneral);
}

}  // namespace
}  // namespace enginetest
